// The onboarding task pictures: the warm-up and the longest task of every use in both writing
// languages, and the longest of each in the narrow window, checking the warm-up, the scene chip
// and how many pieces each use takes.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shots/ShotsTaskRules.h"
#include "selfcheck/shots/ShotsWindow.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"

#include <QMainWindow>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The longest warm-up prompt met so far in one language, with its use, so that it can be shown
// again in the narrow window.
struct WarmupRecord
{
    qsizetype length = 0;
    QString use;
};

// The same for the tasks; the piece index is kept too, as it is needed to bring that task back.
struct TaskRecord
{
    qsizetype length = 0;
    qint64 piece = 0;
    QString use;
};

} // namespace

QCoro::Task<void> ShotsSelftest::taskShots(QMainWindow* window)
{
    QPointer<QMainWindow> main(window);
    Onboarding& onb = Onboarding::shared();
    // Filled use by use in both languages and compared with the fixed table only at the end.
    ShotsTaskRules::Pieces pieces;

    const QStringList languages{u"ja"_s, u"en"_s};
    for (const QString& lang : languages) {
        co_await onb.loadTasksForSelftest(lang);
        // A local copy that must outlive the loop: `u` refers into it across the suspended
        // pictures.
        const QList<OnbUse> uses = onb.uses();
        std::optional<WarmupRecord> longestWarmup;
        std::optional<TaskRecord> longestTask;

        for (const OnbUse& use : uses) {
            const QString& u = use.id;
            // Piece 0 is the warm-up. The hook must run before the reads below, which take the use
            // record, task and lead text from the state it sets.
            onb.showWriteForSelftest(u, 0, 0, lang);
            const std::optional<OnbUse> record = onb.useRecord();
            // Without a use record the count is -1, which matches no entry of the expected table
            // and so surfaces as a failure at the end.
            const qint64 count =
                record ? GuideRules::expectedPieces(onb.target(), onb.units().onbWarmupMin, record->len) : -1;
            pieces[lang][u] = count;

            const OnbTask warmup = onb.task(onb.pieces());
            const qint64 least = onb.minimum(warmup);
            const QString lead = onb.leadText();
            // The opening piece must be marked warm, have no lead text and ask for exactly the
            // warm-up minimum. One failure reports all three values, whichever of them is wrong.
            if (!warmup.warm || !lead.isEmpty() || least != onb.units().onbWarmupMin)
                failures.append(u"44-warmup-"_s + lang + u'-' + u + u": warm="_s + CheckText::flag(warmup.warm)
                                + u" lead="_s + lead + u" min="_s + QString::number(least));
            const qsizetype warmupLength = CheckText::graphemes(warmup.prompt);
            NativeLog::write(prefix + u"warmup "_s + lang + u' ' + u + u" prompt="_s
                             + QString::number(warmupLength) + u" min="_s + QString::number(least)
                             + u" pieces="_s + QString::number(count));
            const QString warmupShot = u"44-warmup-"_s + lang + u'-' + u;
            co_await windowShot(main, warmupShot);
            if (!longestWarmup || warmupLength > longestWarmup->length)
                longestWarmup = WarmupRecord{warmupLength, u};

            // The search runs from piece 1, so the warm-up at 0 does not compete. It only reads
            // tasks; the screen changes with the hook call after it.
            const auto promptLength = [&onb](qint64 piece) { return CheckText::graphemes(onb.task(piece).prompt); };
            const ShotsTaskRules::Longest best = ShotsTaskRules::longestPrompt(promptLength);
            onb.showWriteForSelftest(u, 0, best.piece, lang);

            const OnbTask shown = onb.task(onb.pieces());
            const std::optional<QString> chip = onb.sceneChip();
            const QStringList scenes = onb.scenes();
            // A scene without a chip is one failure, a chip with other text than the scene's name
            // another. The index is tested against the list before at(), which requires a valid
            // one.
            if (shown.scene && !chip)
                failures.append(u"45-task-"_s + lang + u'-' + u + u": a task with a scene drew no scene chip"_s);
            if (shown.scene && *shown.scene >= 0 && *shown.scene < scenes.size() && chip
                && *chip != scenes.at(*shown.scene))
                failures.append(u"45-task-"_s + lang + u'-' + u + u": the scene chip is "_s + *chip
                                + u", not the scene's name alone"_s);
            NativeLog::write(prefix + u"task "_s + lang + u' ' + u + u" piece="_s + QString::number(best.piece)
                             + u" prompt="_s + QString::number(best.length) + u" chip="_s + chip.value_or(u"-"_s));
            const QString taskShot = u"45-task-"_s + lang + u'-' + u;
            co_await windowShot(main, taskShot);
            // The first use sets the record and later ones must be strictly longer: with 120, 180
            // and 180 the second use is kept.
            if ((!longestTask && best.length >= 0) || (longestTask && best.length > longestTask->length))
                longestTask = TaskRecord{best.length, best.piece, u};
        }

        // With no uses the language also has no entry in `pieces`, so the table comparison fails
        // too. Skipping ahead here happens before the window is resized, so there is no size to
        // restore.
        if (!longestTask) {
            failures.append(u"45-task-"_s + lang + u": no uses were loaded"_s);
            continue;
        }
        // The loop left the last use on screen, so the longest task has to be set again.
        onb.showWriteForSelftest(longestTask->use, 0, longestTask->piece, lang);
        // Noted before narrowing and restored after both narrow pictures, so the next language
        // starts at the size this one had.
        const QSize noted = ShotsWindow::contentSize(main);
        ShotsWindow::setContentSize(main, ShotsWindow::narrow);
        const QString narrowTask = u"46-task-"_s + lang + u"-longest-narrow"_s;
        co_await windowShot(main, narrowTask);
        if (longestWarmup) {
            onb.showWriteForSelftest(longestWarmup->use, 0, 0, lang);
            const QString narrowWarmup = u"44-warmup-"_s + lang + u"-longest-narrow"_s;
            co_await windowShot(main, narrowWarmup);
        }
        ShotsWindow::setContentSize(main, noted);
    }

    // value() gives an empty map for a language that is absent, logged as "[]", and unlike
    // operator[] adds no key that would alter the comparison below.
    NativeLog::write(prefix + u"pieces ja="_s + ShotsTaskRules::usesText(pieces.value(u"ja"_s)) + u" en="_s
                     + ShotsTaskRules::usesText(pieces.value(u"en"_s)));
    const ShotsTaskRules::Pieces expected = ShotsTaskRules::expectedPieces();
    // The maps must match in languages, uses and counts, so a missing or additional use fails just
    // as a wrong number does. A "ja" blog of 5 instead of 4 gives one failure quoting both whole
    // tables.
    if (pieces != expected)
        failures.append(u"45-task: the uses take "_s + ShotsTaskRules::piecesText(pieces) + u" pieces, not "_s
                        + ShotsTaskRules::piecesText(expected));

    // The tasks are loaded again with no language named, replacing the last one forced by the
    // loop. The screen is then left on the warm-up of "work_doc" in the app's writing language.
    const std::optional<QString> appLanguage;
    co_await onb.loadTasksForSelftest(appLanguage);
    onb.showWriteForSelftest(u"work_doc"_s, 0, 0, AppModel::shared().writingLang());
}
