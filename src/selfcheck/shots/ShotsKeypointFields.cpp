// The key-point field pictures, first half: the empty fields, typed values that reach the input
// box by themselves, the assembled preview, and another use picked and left again. Each rule
// writes one check line; the second half follows in ShotsKeypointFree.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "selfcheck/shots/ShotsKeypointFree.h"
#include "selfcheck/shots/ShotsKeypointRules.h"
#include "selfcheck/shots/ShotsWindow.h"

#include <QCoroTimer>
#include <QMainWindow>
#include <QPointer>

using namespace Qt::StringLiterals;
using Rules = ShotsKeypointRules;

namespace {

// Types in the order of the samples. The input box follows later, once the model has assembled the
// fields, so callers wait before they read it.
void typeAll(KeypointFieldsModel& kp, const Rules::Samples& samples)
{
    for (const auto& [field, text] : samples)
        kp.typeForSelftest(field, text);
}

// The schema is absent until it has arrived, so it is tested before its use is compared.
bool schemaOf(const KeypointFieldsModel& kp, const QString& use)
{
    return kp.schema() && kp.schema()->use == use;
}

} // namespace

QCoro::Task<void> ShotsSelftest::keypointFieldShots(AppModel& app, QMainWindow* window)
{
    // The coroutine is suspended many times, and the window could be gone after any of them. The
    // QPointer then turns null instead of dangling.
    QPointer<QMainWindow> main(window);
    KeypointFieldsModel& kp = app.kp();
    const QString party = Rules::sample(Rules::workMail(), u"party"_s);

    app.setSelftestFormSwitch(true);
    app.setSelftestInputForm(u"keypoints"_s);
    kp.clearForSelftest();
    kp.setSelftestMode(KeypointFieldsModel::Mode::Fields);
    app.setInput(QString());
    app.showEmptyForSelftest();

    // Typing and pictures need the schema, so without it the whole group ends here with one FAILED
    // line.
    if (!co_await kp.waitForSchema(Rules::schemaSeconds)) {
        NativeLog::write(u"shots: the fields' schema never came FAILED"_s);
        co_return;
    }
    // A wait of zero hands control to the event loop once, so that updates already queued are
    // handled before the picture.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString emptyShot = u"40-kp-fields-empty"_s;
    co_await windowShot(main, emptyShot);

    typeAll(kp, Rules::workMail());
    // The text alone is not enough: while an assembly is pending, the box may still hold older
    // text.
    const std::function<bool()> partyFirst = [&app, &kp, party] {
        return !kp.assemblePending() && app.input().startsWith(u"- "_s + party);
    };
    const bool typed = co_await Rules::wait(partyFirst);
    NativeLog::write(Rules::checkLine(u"the typed fields reached the input by themselves: "_s, typed));

    ShotsWindow::setContentSize(main, ShotsWindow::narrow);
    const QString narrowShot = u"44-kp-fields-narrow"_s;
    co_await windowShot(main, narrowShot);
    // Checked before the window gets its normal size back, since the narrow width is where labels
    // run short of room.
    checkLabelRoom(main, narrowShot);
    ShotsWindow::setContentSize(main, ShotsWindow::normal);
    kp.setPreviewShown(true);

    NativeLog::write(Rules::previewLine(Rules::preview(app.input(), app.canRewrite())));
    const QString previewShot = u"41-kp-fields-preview"_s;
    co_await windowShot(main, previewShot);

    kp.setUseChoice(u"blog"_s);
    const std::function<bool()> blogSchema = [&kp] { return schemaOf(kp, u"blog"_s); };
    // The new use's schema is awaited first, so that the emptiness checked next belongs to the
    // blog fields.
    co_await Rules::wait(blogSchema);
    const std::function<bool()> emptyInput = [&app, &kp] { return !kp.assemblePending() && app.input().isEmpty(); };
    const bool emptied = co_await Rules::wait(emptyInput);
    NativeLog::write(
        Rules::checkLine(u"another use picked, its empty fields reached the input by themselves: "_s, emptied));
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString blogShot = u"42-kp-fields-blog-menu-use"_s;
    co_await windowShot(main, blogShot);

    typeAll(kp, Rules::blog());
    const QString events = Rules::sample(Rules::blog(), u"events"_s);
    // Only the first line of the events is used, and the closing line break requires it to end
    // there. A title "T" with events "A" and "B" on two lines must start the input with "- 題: T",
    // then "- A" on a line of its own.
    const QString blogHead = u"- 題: "_s + Rules::sample(Rules::blog(), u"title"_s) + u"\n- "_s
        + events.section(u'\n', 0, 0) + u'\n';
    const std::function<bool()> titleFirst = [&app, &kp, blogHead] { return !kp.assemblePending() && app.input().startsWith(blogHead); };
    const bool titled = co_await Rules::wait(titleFirst);
    NativeLog::write(Rules::checkLine(u"the title is the first line with its head (blog): "_s, titled));

    kp.typeForSelftest(u"title"_s, QString());
    kp.typeForSelftest(u"events"_s, QString());
    // Without a choice the style's own use applies again. The mail fields are not typed a second
    // time, so the reused condition partyFirst holds only if the model kept their values.
    kp.setUseChoice(std::nullopt);
    const std::function<bool()> mailSchema = [&kp] { return schemaOf(kp, u"work_mail"_s); };
    co_await Rules::wait(mailSchema);
    const bool back = co_await Rules::wait(partyFirst);
    NativeLog::write(
        Rules::checkLine(u"back to the style's use, what was typed there is the input again: "_s, back));

    // The window is captured as a QPointer by value, so the function stays valid across the
    // suspensions of the second half.
    const ShotsKeypointFree::Shot shot = [main](QString name) { return windowShot(main, std::move(name)); };
    co_await ShotsKeypointFree::run(app, shot);
}
