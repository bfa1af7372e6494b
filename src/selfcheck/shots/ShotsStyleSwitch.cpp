// The style switch pictures: the switch with two and three styles, while a rewrite runs and in
// the narrow window, under a made-up status pinned into the model, and its entries written to a
// text file beside the pictures. Broken rules count as the run's failures.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/shots/ShotsSwitchRules.h"
#include "selfcheck/shots/ShotsWindow.h"
#include "selfcheck/shared/WaitFor.h"

#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QSaveFile>

using namespace Qt::StringLiterals;
using Rules = ShotsSwitchRules;

namespace {

// Bounds of the wait that closes the group: up to five seconds, looking every 200 milliseconds,
// for the pinned styles to leave the model.
constexpr std::chrono::seconds pollBackLimit{5};
constexpr std::chrono::milliseconds pollBackLook{200};

// Replaces the file whole or leaves the old one; the error's text otherwise.
std::optional<QString> writeAtomically(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and puts it in the target's place only in commit().
    // Returning before that drops the temporary file, so an older listing survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = text.toUtf8();
    // The size compared is that of the UTF-8 bytes, not of the QString, since Japanese text takes
    // more bytes than it has characters. A short write stops here before commit() is tried.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

QCoro::Task<void> ShotsSelftest::vavadSwitchShots(AppModel& app, QMainWindow* window)
{
    // The window could be deleted while the task is suspended in a picture. The QPointer then
    // turns null, which `expect` tests before it looks for widgets.
    QPointer<QMainWindow> main(window);
    // No status counts as zero styles. Leaving here is a recorded failure, and since nothing has
    // been pinned or typed yet there is nothing to undo.
    if (!app.status() || app.status()->profiles.size() < 2) {
        const qsizetype styles = app.status() ? app.status()->profiles.size() : 0;
        failures.append(u"vavad switch: the engine's status lists "_s + QString::number(styles)
                        + u" styles; two are needed to show the switch"_s);
        co_return;
    }
    // A copy, because pinning replaces the status that app.status() returns. Both pins start from
    // this one, so the second does not build on the first.
    const StatusSnapshot base = *app.status();
    const ProfileRef first = base.profiles.at(0);
    const ProfileRef second = base.profiles.at(1);

    // The flag goes up before the made-up status goes in and stays up until the end of the group.
    // `first` is the current style in both pins, wherever sorting puts it in the list.
    const auto pin = [&app, &base, &first](const QList<ProfileRef>& styles) {
        app.statusPinnedForSelftest = true;
        app.ingestStatusForSelftest(Rules::pinned(base, styles, first.sid));
    };
    // What the window shows of the switch, held against what the model says of it.
    const auto expect = [&app, &main](bool shown, bool enabled, const QString& label) {
        // A missing widget, or a window that is gone, reads as not shown and not enabled, so it
        // becomes a failed rule instead of a null access. isVisibleTo asks whether the row would
        // show if the main window did, so the window's own visibility does not decide the result.
        const QWidget* row = main ? main->findChild<QWidget*>(u"vavad-switch-row"_s) : nullptr;
        const QWidget* menu = main ? main->findChild<QComboBox*>(u"vavad-switch"_s) : nullptr;
        const Rules::Side window{row && row->isVisibleTo(main), menu && menu->isEnabled()};
        const Rules::Side model{app.showsVavadSwitch(), app.canSwitchProfile()};
        const Rules::Look look = Rules::look(model, window, app.status() ? app.status()->profiles.size() : 0);
        const bool passed = Rules::passes(look, shown, enabled);
        NativeLog::write(Rules::line(label, look, passed));
        if (!passed)
            failures.append(u"vavad switch: "_s + label);
    };

    app.setInput(Rules::sampleDraft);
    app.showEmptyForSelftest();

    pin({first, second});
    expect(true, true, u"two styles"_s);
    const QString twoShot = u"54-style-switch-two"_s;
    co_await windowShot(main, twoShot);

    // The order given here does not matter, since Rules::pinned sorts the styles by sid.
    pin({Rules::extraStyle(), first, second});
    expect(true, true, u"three styles"_s);
    const QString threeShot = u"55-style-switch-three"_s;
    co_await windowShot(main, threeShot);

    // The listing is written while the three-style pin is in force, so its entries are those of
    // the picture just taken. Without a folder it is skipped, and a failed write is recorded
    // without ending the group.
    if (const std::optional<QString> folder = dir) {
        const QString text = Rules::fileText(
            app.strings().t(u"vavad_switch_label"_s), app.strings().t(u"vavad_switch_help"_s),
            app.status() ? app.status()->profiles : QList<ProfileRef>(), app.currentProfileSid(),
            [&app](const ProfileRef& style) { return app.profileMenuTitle(style); });
        if (const std::optional<QString> error = writeAtomically(QDir(*folder).filePath(Rules::fileName), text))
            failures.append(Rules::fileName + u": "_s + *error);
    }

    // The three styles stay pinned. The switch must still show but be disabled, so a switch that
    // vanished during a rewrite would fail as well.
    app.showRedoingForSelftest();
    expect(true, false, u"while a rewrite runs"_s);
    const QString workingShot = u"56-style-switch-working"_s;
    co_await windowShot(main, workingShot);

    // The running rewrite is ended first so that the narrow picture shows the switch at rest. The
    // content size is put back afterwards for the pictures that follow.
    app.showEmptyForSelftest();
    ShotsWindow::setContentSize(main, ShotsWindow::narrow);
    const QString narrowShot = u"57-style-switch-narrow"_s;
    co_await windowShot(main, narrowShot);
    ShotsWindow::setContentSize(main, ShotsWindow::normal);

    // Noted before the flag drops, as the wait needs the pinned list to compare with. That list
    // contains the made-up extra style, so a status without it differs and ends the wait, as does
    // having no status. The outcome of the wait is not examined, so running out of time adds no
    // failure.
    const QList<ProfileRef> pinnedStyles = app.status() ? app.status()->profiles : QList<ProfileRef>();
    app.statusPinnedForSelftest = false;
    const std::function<bool()> polledBack = [&app, pinnedStyles] {
        return !app.status() || app.status()->profiles != pinnedStyles;
    };
    co_await pollFor(polledBack, pollBackLimit, pollBackLook);
    app.setInput(QString());
}
