// While file work is under way in any stage, the switches (the tray menu's and the window's), the
// shortcuts and the ordinary rewrite hold still; once nothing is under way they are free again.
#include "selfcheck/account/files/FilesSelftest.h"

#include "desktop/MenuBarController.h"
#include "desktop/Shortcuts.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"
#include "window/InputFormSwitch.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

FilesPlan FilesSelftest::onePlan()
{
    FilesPlan plan;
    plan.files.push_back(FilesPlan::File{u"/x/a.docx"_s, u"a.docx"_s, u".docx"_s, 1200, 1, false, std::nullopt,
                                         std::nullopt});
    plan.totalChars = 1200;
    plan.totalPresses = 1;
    return plan;
}

FilesJob::File FilesSelftest::runningRow()
{
    FilesJob::File row;
    row.path = u"/x/a.docx"_s;
    row.name = u"a.docx"_s;
    row.state = u"running"_s;
    return row;
}

namespace {

// The values of the writing-language and input-form choices of the tray menu.
const QStringList languageAndForm{u"ja"_s, u"en"_s, u"keypoints"_s, u"draft"_s};

// Whether every writing-language and input-form choice of the tray menu, as it would open now,
// and the window's input-form picker can be chosen (`open`) or none of them can.
bool choicesAre(bool open, const QWidget& formSwitch)
{
    MenuBarController* controller = Shortcuts::shared().menuBar();
    if (!controller)
        return false;
    QMenu menu;
    controller->menuNeedsUpdate(&menu);
    QHash<QString, bool> enabled;
    for (const QAction* item : menu.actions()) {
        if (const QMenu* sub = item->menu()) {
            for (const QAction* choice : sub->actions()) {
                const QString value = choice->data().toString();
                if (languageAndForm.contains(value))
                    enabled.insert(value, choice->isEnabled());
            }
        }
    }
    const QWidget* picker = formSwitch.findChild<QWidget*>(u"input-form-picker"_s);
    bool all = picker && picker->isEnabled() == open;
    for (const QString& value : languageAndForm)
        all = all && enabled.contains(value) && enabled.value(value) == open;
    return all;
}

void feedWithStyles(AppModel& app)
{
    app.ingestStatusForSelftest(FilesSelftest::status(FilesSelftest::filesBlock(), u"ready"_s, false, true, u"sample-a"_s));
}

QString keyOrDash(const std::optional<QString>& key)
{
    return key ? *key : u"-"_s;
}

} // namespace

QCoro::Task<void> FilesSelftest::holdTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(sampleText());
    // The input form is offered, so the menu has its choices; the window's switch is never shown.
    const std::optional<bool> savedFormSwitch = app.selftestFormSwitch();
    app.setSelftestFormSwitch(true);
    const InputFormSwitch formSwitch(app);
    feedWithStyles(app);
    check(!files.busy() && !app.working() && app.canSwitchProfile() && app.canRewrite() && !app.lastCompletedOutput()
              && choicesAre(true, formSwitch),
          u"hold: with nothing under way the style can be switched and 書き換える is on (the premise of the next checks)"_s);

    Shortcuts& shortcuts = Shortcuts::shared();
    const QList<FilesScripts::Situation> stages =
        FilesScripts::situations(FilesScripts::SituationSet::Hold, app, files, onePlan(), runningRow());
    for (const FilesScripts::Situation& stage : stages) {
        shortcuts.pasteResult(u"selftest"_s, true);
        const std::optional<QString> k0 = shortcuts.lastHudKey();
        stage.set();
        check(files.busy() && !app.canSwitchProfile() && choicesAre(false, formSwitch),
              u"hold: "_s + stage.label + u": the style, the writing language and the input form are held"_s);
        shortcuts.ingest(sampleText(), u"selftest"_s, false);
        const std::optional<QString> k1 = shortcuts.lastHudKey();
        shortcuts.pasteResult(u"selftest"_s, true);
        const std::optional<QString> k2 = shortcuts.lastHudKey();
        const bool started = app.rewrite(std::nullopt);
        co_await sleep(200);
        const QString busyKey = u"hud_busy"_s;
        check(k0 == u"hud_no_result"_s && k1 == busyKey && k2 == busyKey,
              u"hold: "_s + stage.label + u": the Services item / ⌥C and ⌥V say hud_busy ("_s + keyOrDash(k0)
                  + u", "_s + keyOrDash(k1) + u", "_s + keyOrDash(k2) + u")"_s);
        check(!started && !app.working() && stub.count(u"POST /api/rewrite"_s) == 0 && app.input() == sampleText(),
              u"hold: "_s + stage.label + u": no rewrite starts and the input box is left as it was"_s);
        stage.undo();
    }
    check(!files.busy() && !app.working() && app.canSwitchProfile() && choicesAre(true, formSwitch),
          u"hold: once nothing is under way the choices are free again"_s);

    app.setSelftestFormSwitch(savedFormSwitch);
    feed(app, u"ready"_s, false, filesBlock());
    app.showEmptyForSelftest();
    app.setInput(sampleText());
}
