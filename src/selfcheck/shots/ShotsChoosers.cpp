// The two choosers at their opening size over a folder of documents: their Size and Type columns
// whole, and the files chooser's folder box whole beside its title, which is long in German.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "core/Strings.h"
#include "engine/answers/FilesInfo.h"
#include "files/FilesPickFilter.h"
#include "model/AppModel.h"
#include "onboarding/OpenPanel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/WaitFor.h"
#include "training/Onboarding.h"
#include "widgets/ChooserLayout.h"
#include "window/FilesOpenPanel.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QMainWindow>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using CheckText::flag;

// With a look every 100 ms, a folder gets about 50 looks before it is given up.
constexpr std::chrono::seconds listLimit = 5s;
constexpr std::chrono::milliseconds look = 100ms;

// A folder in the run's home with documents of the kinds both choosers offer, and one folder.
QString documentsFolder()
{
    const QDir home = QDir::home();
    home.mkpath(u"Dokumente/Archiv"_s);
    const QDir folder(home.filePath(u"Dokumente"_s));
    for (const QString& name : {u"Quartalsbericht 2024.docx"_s, u"Notizen.txt"_s, u"Gliederung.md"_s,
                                u"Vortrag.pdf"_s, u"Gesendet.mbox"_s}) {
        // Opening for writing empties a file left by an earlier run, so each document is one byte
        // long however often the shots are taken.
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
    return folder.path();
}

// The chooser shown over `folder`, once its entries are listed and its columns fitted.
QCoro::Task<bool> listed(QFileDialog* chooser, QString folder)
{
    chooser->setDirectory(folder);
    chooser->show();
    // The choosers delete themselves on closing, which can happen during a wait. The guarded
    // pointer then turns null and the condition stays false instead of reading a deleted dialog.
    const QPointer<QFileDialog> watched(chooser);
    const std::function<bool()> ready = [watched, folder] {
        const auto* files = watched ? watched->findChild<QFileSystemModel*>() : nullptr;
        // QFileSystemModel fills in the background, so its rows come in after the dialog is shown.
        // The folder holds five documents and one subfolder; three rows are enough, which leaves
        // room for entries a chooser filters out.
        return files && files->rowCount(files->index(folder)) >= 3;
    };
    const bool shown = co_await pollFor(ready, listLimit, look);
    // Waited for after a failed listing as well, since the picture is taken either way.
    co_await QCoro::sleepFor(ShotsSelftest::settleBeforeShot);
    co_return shown;
}

// An empty list means the rule holds. Otherwise the reasons go on the log line and into the
// failures, joined by "; ".
void logRule(const QString& rule, const QStringList& cuts)
{
    const bool whole = cuts.isEmpty();
    NativeLog::write(ShotsSelftest::prefix + rule + u": "_s + flag(whole)
                     + (whole ? QString() : u" FAILED "_s + cuts.join(u"; "_s)));
    if (!whole)
        ShotsSelftest::failures.append(rule + u": "_s + cuts.join(u"; "_s));
}

} // namespace

// The first chooser is closed before the second is made, so the two never stand over each other in
// a picture.
QCoro::Task<void> ShotsSelftest::chooserShots(AppModel& app, QMainWindow* window)
{
    const QString folder = documentsFolder();

    auto* upload = new OpenPanel(Onboarding::shared().copy().t(u"upload_formats"_s), window);
    // Closing deletes the dialog, so reject() has to stay the last use of it; the picture and the
    // column check come before.
    upload->setAttribute(Qt::WA_DeleteOnClose);
    upload->setWindowFlag(Qt::Window);
    const bool uploadListed = co_await listed(upload, folder);
    save(upload->grab(), u"c1-upload-chooser"_s);
    QStringList uploadCuts = ChooserLayout::cutColumns(*upload);
    // A folder that was not listed must break the rule by itself, because columns without entries
    // could look whole. It goes first as the likely cause of any cuts after it.
    if (!uploadListed)
        uploadCuts.prepend(u"the folder was not listed"_s);
    logRule(u"the upload chooser shows its Size and Type columns whole (c1)"_s, uploadCuts);
    upload->reject();

    auto* files = new FilesOpenPanel(FilesPickFilter(FilesInfo::defaultExts()),
                                     app.strings().t(u"files_pick_title"_s), window);
    files->setAttribute(Qt::WA_DeleteOnClose);
    const bool filesListed = co_await listed(files, folder);
    save(files->grab(), u"c2-files-chooser"_s);
    // This chooser has two things to keep whole. Both lists are joined, so one rule fails for
    // either and names each.
    QStringList filesCuts = ChooserLayout::cutColumns(*files) + ChooserLayout::squeezedFolderBox(*files);
    if (!filesListed)
        filesCuts.prepend(u"the folder was not listed"_s);
    logRule(u"the files chooser shows its Size and Type columns and its folder box whole (c2)"_s, filesCuts);
    files->reject();
}
