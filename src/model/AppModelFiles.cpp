// What the file-rewriting flow reads of the model.
#include "model/AppModel.h"

#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/Presenter.h"

// Fills the callbacks through which the file flow in m_files reads this model and brings its
// rewrite tab forward. Each one goes through a QPointer when called, so it gives the current
// value, and once the model is gone it falls back to null, false, "ja", an empty form or
// placeholder strings.
void AppModel::wireFiles()
{
    const QPointer<AppModel> self(this);
    FilesHost& host = m_files->host;
    host.alive = [self] { return !self.isNull(); };
    host.backend = [self] { return self ? self->backend() : nullptr; };
    host.status = [self] { return self ? self->status() : nullptr; };
    host.working = [self] { return self && self->working(); };
    host.startPending = [self] { return self && self->startPending(); };
    host.writingLang = [self] { return self ? self->writingLang() : QStringLiteral("ja"); };
    host.inputForm = [self] { return self ? self->inputForm() : QString(); };
    host.appStrings = [self] { return self ? self->strings() : Strings::placeholder(); };
    host.showRewriteTab = [self] {
        if (!self)
            return;
        if (self->tab() != Tab::Rewrite)
            self->setTab(Tab::Rewrite);
        if (self->m_presenter)
            self->m_presenter->showMainWindow();
    };
}
