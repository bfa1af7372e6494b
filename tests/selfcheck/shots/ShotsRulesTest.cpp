// The rules the picture groups of the screenshot run check by, apart from the screens.
#include "selfcheck/shots/ShotsKeypointRules.h"
#include "selfcheck/shots/ShotsSwitchRules.h"
#include "selfcheck/shots/ShotsTaskRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ShotsTaskRules, TheLongestPromptKeepsTheLowerPieceOnATieAndWalksACycleOnce)
{
    // Three tasks cycling from piece 1: lengths 5, 9, 9, 5, 9, 9, …
    const QList<qsizetype> cycle{5, 9, 9};
    // Pieces count from 1 and the list from 0: piece 2 reads index 1, piece 4 reads (4 - 1) % 3 =
    // 0 and is back at length 5.
    const auto cycled = [&cycle](qint64 piece) { return cycle.at((piece - 1) % cycle.size()); };
    const ShotsTaskRules::Longest best = ShotsTaskRules::longestPrompt(cycled);
    // Pieces 2 and 3 both have length 9, as do later ones, so a longer prompt may replace the best
    // but an equal one may not.
    EXPECT_EQ(best.piece, 2);
    EXPECT_EQ(best.length, 9);

    // Every prompt empty: piece 1 with length 0, never the -1 it starts from.
    const ShotsTaskRules::Longest empty = ShotsTaskRules::longestPrompt([](qint64) { return qsizetype(0); });
    EXPECT_EQ(empty.piece, 1);
    EXPECT_EQ(empty.length, 0);

    // The last index is looked at too.
    const ShotsTaskRules::Longest last =
        ShotsTaskRules::longestPrompt([](qint64 piece) { return qsizetype(piece == 64 ? 3 : 1); });
    // The search covers pieces 1 to 64 with 64 included; stopping one short would give piece 1
    // with length 1.
    EXPECT_EQ(last.piece, 64);
}

TEST(ShotsTaskRules, ThePiecesTablesAreWrittenWholeAndSortedByUse)
{
    const QMap<QString, qint64> uses{{u"work_mail"_s, 8}, {u"article"_s, 4}, {u"sns"_s, -1}};
    // The keys come out in the map's sorted order, not the order written above, and a negative
    // number is printed as it is.
    EXPECT_EQ(ShotsTaskRules::usesText(uses), u"[article: 4, sns: -1, work_mail: 8]"_s);
    EXPECT_EQ(ShotsTaskRules::usesText({}), u"[]"_s);

    const ShotsTaskRules::Pieces expected = ShotsTaskRules::expectedPieces();
    ASSERT_EQ(expected.keys(), (QStringList{u"en"_s, u"ja"_s}));
    EXPECT_EQ(expected.value(u"ja"_s).size(), 7);
    // Both languages must cover the same uses; just the numbers differ.
    EXPECT_EQ(expected.value(u"en"_s).keys(), expected.value(u"ja"_s).keys());
    const QString text = ShotsTaskRules::piecesText(expected);
    EXPECT_TRUE(text.startsWith(u"{en: [article: 6, blog: 6, essay: 6, paper: 6, sns: 14, work_doc: 9, work_mail: 14], "_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"ja: [article: 4, blog: 4, essay: 4, paper: 4, sns: 8, work_doc: 5, work_mail: 8]}"_s))
        << text.toStdString();

    // A missing language or another number is a difference.
    ShotsTaskRules::Pieces onlyJa = expected;
    onlyJa.remove(u"en"_s);
    EXPECT_NE(onlyJa, expected);
    ShotsTaskRules::Pieces other = expected;
    other[u"en"_s][u"sns"_s] = 13;
    EXPECT_NE(other, expected);
}

TEST(ShotsKeypointRules, ThePreviewCheckWantsTheHeadLinesSevenLinesNoLabelAndTheButton)
{
    const ShotsKeypointRules::Samples& mail = ShotsKeypointRules::workMail();
    QStringList lines;
    // Each line of a value becomes a line of its own with a dash. Of the six fields one has two
    // lines, so the draft has 5 + 2 = 7.
    for (const auto& [field, text] : mail) {
        for (const QString& line : text.split(u'\n'))
            lines.append(u"- "_s + line);
    }
    const QString draft = lines.join(u'\n');
    ASSERT_EQ(lines.size(), 7);

    struct Case
    {
        const char* why;
        QString input;
        bool canRewrite;
        qsizetype lines;
        bool passed;
    };
    QStringList swapped = lines;
    // The first two lines are the party and the writer. The count stays 7, so this case can fail
    // by order alone.
    swapped.swapItemsAt(0, 1);
    // Each failing row breaks as little as possible. The added label line makes 7 + 1 = 8 lines,
    // while the row with a label anywhere swaps the last character for the label and keeps 7
    // lines, so the label alone must fail it. Blank lines are not counted, which lets blocks be
    // set apart.
    const QList<Case> cases{
        {"the assembled draft", draft, true, 7, true},
        {"a blank line between blocks is not a line", lines.mid(0, 3).join(u'\n') + u"\n\n"_s + lines.mid(3).join(u'\n'),
         true, 7, true},
        {"the button is off", draft, false, 7, false},
        {"the party named with a label", draft + u"\n- 相手: 高橋様"_s, true, 8, false},
        {"a label anywhere", draft.left(draft.size() - 1) + u"相手:"_s, true, 7, false},
        {"party and writer swapped", swapped.join(u'\n'), true, 7, false},
        {"one value line missing", lines.mid(0, 6).join(u'\n'), true, 6, false},
    };
    for (const Case& c : cases) {
        const ShotsKeypointRules::Preview preview = ShotsKeypointRules::preview(c.input, c.canRewrite);
        EXPECT_EQ(preview.lines, c.lines) << c.why;
        EXPECT_EQ(preview.passed, c.passed) << c.why;
    }

    // The first line has 2 + 4 characters, the line break is 1, and the second line has 2 + 1, as
    // the flag is one cluster: 10 in all. The string's own size would be 13, since the flag takes
    // four UTF-16 units.
    const ShotsKeypointRules::Preview good = ShotsKeypointRules::preview(u"- 佐藤さん\n- 🇯🇵"_s, true);
    EXPECT_EQ(good.chars, 10) << "characters are grapheme clusters";
    EXPECT_EQ(ShotsKeypointRules::previewLine(good), u"shots: the fields put together 2 lines, 10 chars FAILED (the text or the button)"_s);
    // The values are the line count, the character count and whether the check passed; the failure
    // text appears when the last is false.
    EXPECT_EQ(ShotsKeypointRules::previewLine({7, 120, true}), u"shots: the fields put together 7 lines, 120 chars"_s);
    EXPECT_EQ(ShotsKeypointRules::checkLine(u"x: "_s, true), u"shots: x: true"_s);
    EXPECT_EQ(ShotsKeypointRules::checkLine(u"x: "_s, false), u"shots: x: false FAILED"_s);
}

TEST(ShotsKeypointRules, TheSamplesHaveTheLengthsAndShapesTheStepsNeed)
{
    EXPECT_EQ(ShotsKeypointRules::nameAlone.size(), 4);
    // The longer note has to begin with the bare name, so it can be reached from the name by
    // adding to its end.
    EXPECT_TRUE(ShotsKeypointRules::noteToPerson.startsWith(ShotsKeypointRules::nameAlone));
    EXPECT_EQ(ShotsKeypointRules::noteToPerson.size(), 8);
    const QStringList mailOrder{u"party"_s, u"self"_s, u"subject"_s, u"points"_s, u"numbers"_s, u"request"_s};
    QStringList ids;
    for (const auto& [field, text] : ShotsKeypointRules::workMail()) {
        ids.append(field);
        // The points are the one field with a line break. The seven lines the preview check asks
        // for rest on this.
        EXPECT_EQ(text.count(u'\n'), field == u"points"_s ? 1 : 0) << field.toStdString();
    }
    EXPECT_EQ(ids, mailOrder);
    EXPECT_EQ(ShotsKeypointRules::sample(ShotsKeypointRules::blog(), u"events"_s).count(u'\n'), 1);
    // An unknown field gives an empty text rather than a failure, so a misspelt field name goes
    // unnoticed unless the caller checks.
    EXPECT_TRUE(ShotsKeypointRules::sample(ShotsKeypointRules::blog(), u"nothing"_s).isEmpty());
}

namespace {

// Makes the first style the current one; with an empty list the status has no current style.
StatusSnapshot statusWith(const QList<ProfileRef>& styles)
{
    StatusSnapshot status;
    status.state = u"ready"_s;
    status.profiles = styles;
    if (!styles.isEmpty())
        status.profile = styles.first();
    return status;
}

} // namespace

TEST(ShotsSwitchRules, ThePinSortsBySidAndKeepsTheFirstSampleCurrent)
{
    // The sids are in the opposite order to the variable names: a has mock-b and sorts after b
    // with mock-a. Input given as {a, b} therefore has to come back as {b, a}.
    const ProfileRef a{u"mock-b"_s, u"2026-11-02"_s};
    const ProfileRef b{u"mock-a"_s, std::nullopt};
    const StatusSnapshot base = statusWith({a, b});

    const StatusSnapshot two = ShotsSwitchRules::pinned(base, {a, b}, a.sid);
    EXPECT_EQ(two.profiles, (QList<ProfileRef>{b, a}));
    ASSERT_TRUE(two.profile);
    // The current style is found by its sid and not by its place: a stays current although it is
    // now second.
    EXPECT_EQ(two.profile->sid, a.sid);
    EXPECT_EQ(two.state, u"ready"_s) << "the rest of the base status stays";

    // The extra style is passed first and ends last, because its sid sorts after both mock ones.
    const StatusSnapshot three = ShotsSwitchRules::pinned(base, {ShotsSwitchRules::extraStyle(), a, b}, a.sid);
    EXPECT_EQ(three.profiles, (QList<ProfileRef>{b, a, ShotsSwitchRules::extraStyle()}));

    // The base status still has a as its current style, so the pin must clear it and not just
    // leave it in place.
    const StatusSnapshot none = ShotsSwitchRules::pinned(base, {b}, a.sid);
    EXPECT_FALSE(none.profile) << "no style with the sid: no current style";
}

TEST(ShotsSwitchRules, TheWindowsSwitchPassesOnlyWhereTheModelSaysTheSame)
{
    using Side = ShotsSwitchRules::Side;
    struct Case
    {
        const char* why;
        // A side is two flags, shown and then enabled: once as the model has them, once as read
        // from the window.
        Side model;
        Side window;
        bool wantShown;
        bool wantEnabled;
        bool passes;
        const char* line;
    };
    // To pass, the window must agree with the model and also with what the step wants. Where the
    // two sides differ, the line adds what the model says; where they agree on the wrong thing, it
    // ends in FAILED alone. A row hidden on both sides has no usable state: the window's {false,
    // true} is printed as enabled=false and does not count as a difference.
    const QList<Case> cases{
        {"shown and usable on both sides", {true, true}, {true, true}, true, true, true,
         "shots: style switch x: shown=true enabled=true styles=2"},
        {"shown, not usable while a rewrite runs", {true, false}, {true, false}, true, false, true,
         "shots: style switch x: shown=true enabled=false styles=2"},
        {"the menu left enabled while the model says no", {true, false}, {true, true}, true, false, false,
         "shots: style switch x: shown=true enabled=true styles=2 (the model says shown=true enabled=false) FAILED"},
        {"the model lets a running rewrite switch, and so does the menu", {true, true}, {true, true}, true, false,
         false, "shots: style switch x: shown=true enabled=true styles=2 FAILED"},
        {"the row hidden although the model shows it", {true, true}, {false, false}, true, true, false,
         "shots: style switch x: shown=false enabled=false styles=2 (the model says shown=true enabled=true) FAILED"},
        {"the row shown although the model hides it", {false, false}, {true, true}, false, false, false,
         "shots: style switch x: shown=true enabled=true styles=2 (the model says shown=false enabled=false) FAILED"},
        {"hidden on both sides, as wanted: usability is not looked at", {false, false}, {false, true}, false, true,
         true, "shots: style switch x: shown=false enabled=false styles=2"},
        {"hidden on both sides where it must show", {false, false}, {false, false}, true, true, false,
         "shots: style switch x: shown=false enabled=false styles=2 FAILED"},
    };
    for (const Case& c : cases) {
        // The last argument is the number of styles, printed as styles=2.
        const ShotsSwitchRules::Look look = ShotsSwitchRules::look(c.model, c.window, 2);
        const bool passed = ShotsSwitchRules::passes(look, c.wantShown, c.wantEnabled);
        EXPECT_EQ(passed, c.passes) << c.why;
        EXPECT_EQ(ShotsSwitchRules::line(u"x"_s, look, passed), QString::fromUtf8(c.line)) << c.why;
    }
}

TEST(ShotsSwitchRules, TheFileListsTheStylesWithTheCurrentOneMarked)
{
    // The text keeps the order of this list; it does no sorting of its own.
    const QList<ProfileRef> styles{{u"mock-a"_s, std::nullopt}, {u"mock-b"_s, u"2026-11-02"_s},
                                   ShotsSwitchRules::extraStyle()};
    const auto title = [](const ProfileRef& style) { return style.menuTitle(); };
    // The title and the hint take a line each, then one line follows per style, with "* " before
    // the current one and two blanks before the others so the names line up.
    EXPECT_EQ(ShotsSwitchRules::fileText(u"Style"_s, u"Pick one"_s, styles, u"mock-b"_s, title),
              u"Style\nPick one\n  mock-a\n* mock-b  2026-11-02\n  onb-earlier.c1  2026-10-24\n"_s);
    // An empty hint still takes its line, so the text is the title followed by two line breaks.
    EXPECT_EQ(ShotsSwitchRules::fileText(u"Style"_s, u""_s, {}, std::nullopt, title), u"Style\n\n"_s);
    // The sample draft repeats its marker sentence, and the count must stay at 3.
    EXPECT_EQ(ShotsSwitchRules::sampleDraft.count(u"Sample output for the screenshot only."_s), 3);
}
