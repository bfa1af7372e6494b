// The shipped catalogues of every UI language: every required key has a usable text, every
// placeholder that the application fills is there, and the rules the self-checks put on
// particular texts hold.
#include "core/AppLanguage.h"
#include "core/Plural.h"
#include "core/Strings.h"
#include "core/UserDefaults.h"
#include "training/OnbCopy.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every UI language ships both catalogues.
const QStringList languages = AppLanguage::available();

enum class Catalogue { App, Onb };

QString fileName(Catalogue c, const QString& code)
{
    return (c == Catalogue::App ? u"app_strings."_s : u"onboarding_page."_s) + code + u".json"_s;
}

QString copyPath(Catalogue c, const QString& code)
{
    return QDir(QStringLiteral(KIVO_SOURCE_DIR)).filePath(u"copy/"_s + fileName(c, code));
}

const QStringList& requiredOf(Catalogue c)
{
    return c == Catalogue::App ? Strings::required() : OnbCopy::required();
}

QJsonObject rawFile(Catalogue c, const QString& code)
{
    QFile f(copyPath(c, code));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

Strings catalogue(Catalogue c, const QString& code)
{
    const QString path = copyPath(c, code);
    return Strings(path, path, code, requiredOf(c));
}

// Holds the writing language at Japanese while a test reads texts with "{lang}".
class CopyCatalogue : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::setString(u"rariz.kivo.vavad.writingLanguage"_s, u"ja"_s); }
    void TearDown() override { UserDefaults::remove(u"rariz.kivo.vavad.writingLanguage"_s); }
};

TEST_F(CopyCatalogue, EveryRequiredKeyHasAUsableTextInEveryWrittenLanguage)
{
    for (Catalogue c : {Catalogue::App, Catalogue::Onb}) {
        for (const QString& code : languages) {
            const QJsonObject raw = rawFile(c, code);
            ASSERT_FALSE(raw.isEmpty()) << fileName(c, code).toStdString();
            for (const QString& key : requiredOf(c)) {
                const QJsonValue v = raw.value(key);
                EXPECT_TRUE(v.isString() && !v.toString().trimmed().isEmpty())
                    << fileName(c, code).toStdString() << " has no text for " << key.toStdString();
            }
            const Strings s = catalogue(c, code);
            EXPECT_FALSE(s.readError());
            EXPECT_TRUE(s.missing().isEmpty()) << s.missing().join(u',').toStdString();
        }
    }
}

TEST_F(CopyCatalogue, NoFileHoldsAKeyThatNothingAsksFor)
{
    for (Catalogue c : {Catalogue::App, Catalogue::Onb}) {
        const QSet<QString> wanted(requiredOf(c).begin(), requiredOf(c).end());
        for (const QString& code : languages) {
            for (const QString& key : rawFile(c, code).keys())
                EXPECT_TRUE(wanted.contains(key)) << fileName(c, code).toStdString() << " holds " << key.toStdString();
        }
    }
}

TEST_F(CopyCatalogue, EveryPluralBlockIsWellFormed)
{
    for (Catalogue c : {Catalogue::App, Catalogue::Onb}) {
        for (const QString& code : languages) {
            const QJsonObject raw = rawFile(c, code);
            for (auto it = raw.begin(); it != raw.end(); ++it)
                EXPECT_TRUE(Plural::wellFormed(it.value().toString()))
                    << fileName(c, code).toStdString() << " " << it.key().toStdString();
        }
    }
}

// What the application fills into a text, and which of those values the text must show.
struct Slots
{
    Catalogue catalogue;
    QString key;
    QStringList fills;
    QStringList shows;
};

Slots same(Catalogue c, const QString& key, const QStringList& names)
{
    return {c, key, names, names};
}

QList<Slots> slotTable()
{
    const auto app = Catalogue::App;
    const auto onb = Catalogue::Onb;
    QList<Slots> t{
        same(app, u"status_ready_pattern"_s, {u"date"_s}),
        same(app, u"status_error_engine_file_missing_pattern"_s, {u"path"_s}),
        same(app, u"input_count_pattern"_s, {u"n"_s}),
        same(app, u"input_count_pattern_words"_s, {u"n"_s}),
        same(app, u"regen_note_pattern"_s, {u"n"_s}),
        same(app, u"took_pattern"_s, {u"sec"_s}),
        same(app, u"hud_started_pattern"_s, {u"n"_s}),
        same(app, u"hud_started_pattern_words"_s, {u"n"_s}),
        same(app, u"progress_chunks_pattern"_s, {u"i"_s, u"n"_s}),
        same(app, u"progress_chunks_eta_pattern"_s, {u"i"_s, u"n"_s, u"min"_s}),
        same(app, u"onb_resume_notice"_s, {u"chars"_s}),
        same(app, u"onb_resume_notice_words"_s, {u"chars"_s}),
        same(app, u"selection_used_pattern"_s, {u"used"_s, u"in"_s, u"chars"_s}),
        same(app, u"selection_used_pattern_words"_s, {u"used"_s, u"in"_s, u"chars"_s}),
        same(app, u"redo_left_pattern"_s, {u"n"_s}),
        same(app, u"redo_left_pattern_points"_s, {u"n"_s}),
        same(app, u"split_note_pattern"_s, {u"min"_s}),
        same(app, u"split_confirm_body_pattern"_s, {u"min"_s}),
        same(app, u"split_stopped_pattern"_s, {u"i"_s, u"n"_s}),
        same(app, u"split_stop_wait_pattern"_s, {u"minutes"_s}),
        same(app, u"redo_part_row_pattern"_s, {u"i"_s, u"head"_s}),
        same(app, u"redo_part_left_pattern"_s, {u"n"_s}),
        same(app, u"redo_revert_part_pattern"_s, {u"i"_s}),
        same(app, u"redo_revert_run_pattern"_s, {u"i"_s, u"from"_s, u"to"_s}),
        {app, u"training_running"_s, {u"minutes"_s}, {}},
        {app, u"training_running_note"_s, {u"minutes"_s}, {}},
        same(app, u"files_confirm_body"_s, {u"files"_s, u"chars"_s, u"presses"_s}),
        same(app, u"files_confirm_body_words"_s, {u"files"_s, u"chars"_s, u"presses"_s}),
        same(app, u"files_confirm_row_pattern"_s, {u"chars"_s, u"presses"_s}),
        same(app, u"files_confirm_row_pattern_words"_s, {u"chars"_s, u"presses"_s}),
        same(app, u"files_state_running"_s, {u"piece"_s, u"pieces"_s, u"part"_s, u"parts"_s}),
        same(app, u"files_state_running_parts"_s, {u"part"_s, u"parts"_s}),
        same(app, u"files_done_summary"_s, {u"total"_s, u"saved"_s}),
        same(app, u"files_done_summary_partial"_s, {u"total"_s, u"saved"_s, u"partial"_s}),
        same(app, u"files_pdf_cut"_s, {u"pages"_s}),
        same(app, u"files_kept_paragraphs"_s, {u"paragraphs"_s}),
        same(app, u"files_out_encoding"_s, {u"encoding"_s}),
        // The notice names the paste key.
        same(app, u"hud_done_auto"_s, {u"key"_s}),

        same(onb, u"task_h1_pattern"_s, {u"idx"_s}),
        same(onb, u"task_lead_pattern"_s, {u"goal"_s, u"min"_s}),
        same(onb, u"task_lead_pattern_words"_s, {u"goal"_s, u"min"_s}),
        same(onb, u"scene_pattern"_s, {u"scene"_s}),
        same(onb, u"use_len_suffix"_s, {u"len"_s}),
        same(onb, u"use_len_suffix_words"_s, {u"len"_s}),
        same(onb, u"count_pattern"_s, {u"chars"_s}),
        same(onb, u"count_pattern_words"_s, {u"chars"_s}),
        same(onb, u"count_remaining_pattern"_s, {u"remaining"_s}),
        same(onb, u"count_remaining_pattern_words"_s, {u"remaining"_s}),
        same(onb, u"milestone_pattern"_s, {u"chars"_s, u"remaining"_s}),
        same(onb, u"milestone_pattern_words"_s, {u"chars"_s, u"remaining"_s}),
        same(onb, u"status_chars_pattern"_s, {u"chars"_s, u"target"_s}),
        same(onb, u"status_chars_pattern_words"_s, {u"chars"_s, u"target"_s}),
        same(onb, u"status_pieces_pattern"_s, {u"pieces"_s}),
        same(onb, u"status_minutes_pattern"_s, {u"minutes"_s}),
        same(onb, u"done_lead_pattern"_s, {u"chars"_s, u"pieces"_s, u"minutes"_s}),
        same(onb, u"done_lead_pattern_words"_s, {u"chars"_s, u"pieces"_s, u"minutes"_s}),
        same(onb, u"route_write_desc"_s, {u"target"_s, u"pieces"_s}),
        same(onb, u"route_write_desc_words"_s, {u"target"_s, u"pieces"_s}),
        {onb, u"upload_file_pattern"_s, {u"units"_s, u"chars"_s}, {u"units"_s}},
        {onb, u"upload_file_pattern_words"_s, {u"units"_s, u"chars"_s}, {u"units"_s}},
        same(onb, u"upload_sender_pattern"_s, {u"addr"_s, u"n"_s}),
        same(onb, u"upload_count_pattern"_s, {u"chars"_s}),
        same(onb, u"upload_count_pattern_words"_s, {u"chars"_s}),
        same(onb, u"upload_ex_over_cap_pattern"_s, {u"n"_s, u"cap"_s}),
        same(onb, u"upload_ex_over_cap_pattern_words"_s, {u"n"_s, u"cap"_s}),
        same(onb, u"upload_boiler_pattern"_s, {u"n"_s, u"chars"_s}),
        same(onb, u"upload_boiler_pattern_words"_s, {u"n"_s, u"chars"_s}),
        same(onb, u"upload_boiler_lines_pattern"_s, {u"n"_s}),
        same(onb, u"upload_note_mbox_capped_pattern"_s, {u"n"_s}),
        same(onb, u"upload_masked_pattern"_s, {u"n"_s}),
        same(onb, u"upload_masked_count_pattern"_s, {u"n"_s}),
        same(onb, u"upload_masked_more_pattern"_s, {u"n"_s}),
        same(onb, u"upload_words_count_pattern"_s, {u"n"_s}),
        same(onb, u"onb_use_line_pattern"_s, {u"use"_s}),
        same(onb, u"guide_progress_upload_pattern"_s, {u"chars"_s, u"need"_s}),
        same(onb, u"guide_progress_upload_pattern_words"_s, {u"chars"_s, u"need"_s}),
    };
    for (const char16_t* reason : {u"short_or_long", u"not_ja", u"list", u"url_symbols", u"twin", u"register",
                                   u"ai_like", u"near_dup", u"over_budget", u"not_lang"})
        t.append(same(app, u"selection_drop_"_s + QString::fromUtf16(reason) + u"_pattern"_s, {u"n"_s}));
    for (const char16_t* reason : {u"short", u"not_ja", u"not_lang", u"dup", u"sender"})
        t.append({onb, u"upload_ex_"_s + QString::fromUtf16(reason) + u"_pattern"_s, {u"n"_s, u"cap"_s}, {u"n"_s}});
    return t;
}

TEST_F(CopyCatalogue, EveryFilledTextShowsItsValuesAndLeavesNoSlotOpen)
{
    for (const Slots& row : slotTable()) {
        for (const QString& code : languages) {
            const Strings s = catalogue(row.catalogue, code);
            QHash<QString, QString> vars;
            int sample = 7001;
            for (const QString& name : row.fills)
                vars.insert(name, QString::number(sample++));
            const QString filled = s.fill(row.key, vars);
            const std::string where = code.toStdString() + " " + row.key.toStdString() + ": " + filled.toStdString();
            EXPECT_FALSE(filled.contains(u'{') || filled.contains(u'}') || filled.contains(u'〔')) << where;
            for (const QString& name : row.shows)
                EXPECT_TRUE(filled.contains(vars.value(name))) << where << " does not show " << name.toStdString();
        }
    }
}

// Names between a "{" and the next "}", as the copy self-check scans a floor text: a plural
// block there would read as a strange name, so these texts must hold plain placeholders only.
QStringList scannedSlots(const QString& text)
{
    QStringList names;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'{', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) {
            names.append(u"<open>"_s);
            break;
        }
        names.append(text.mid(open + 1, close - open - 1));
        from = close + 1;
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

TEST_F(CopyCatalogue, FloorNotesHoldExactlyTheirPlaceholders)
{
    const QList<std::pair<QString, QStringList>> floors{
        {u"upload_floor_note"_s, {u"min_any"_s}},
        {u"upload_short_note"_s, {u"min_any"_s, u"remaining"_s}},
        {u"upload_too_little"_s, {u"min_any"_s}},
        {u"upload_too_little_plain"_s, {}},
        {u"route_upload_desc_floor"_s, {u"min_any"_s}},
        {u"upload_write_route_closed_note"_s, {u"min_any"_s}},
    };
    for (const QString& code : languages) {
        const QJsonObject raw = rawFile(Catalogue::App, code);
        for (const auto& [key, expected] : floors) {
            for (const QString& candidate : {key, key + u"_words"_s})
                EXPECT_EQ(scannedSlots(raw.value(candidate).toString()).join(u", "_s).toStdString(),
                          expected.join(u", "_s).toStdString())
                    << code.toStdString() << " " << candidate.toStdString();
        }
        EXPECT_TRUE(scannedSlots(raw.value(u"intro_lead_app_upload_only"_s).toString()).isEmpty());
    }
}

TEST_F(CopyCatalogue, PartialFileMarkIsSafeInAFileNameAndDiffersFromTheWholeOne)
{
    for (const QString& code : languages) {
        const Strings s = catalogue(Catalogue::App, code);
        const QString partial = s.t(u"files_out_suffix_partial"_s);
        const QString whole = s.t(u"files_out_suffix"_s);
        const std::string where = code.toStdString() + ": " + partial.toStdString();
        EXPECT_NE(partial, whole) << where;
        for (QChar bad : u"/\\:*?\"<>|"_s)
            EXPECT_FALSE(partial.contains(bad)) << where;
        for (const QString& mark : {partial, whole}) {
            EXPECT_FALSE(mark.isEmpty());
            EXPECT_EQ(mark, mark.trimmed()) << where;
            EXPECT_FALSE(mark.endsWith(u'.')) << where;
        }
    }
}

TEST_F(CopyCatalogue, NotWritingLanguageReasonNamesTheLanguage)
{
    for (const QString& code : languages) {
        const Strings s = catalogue(Catalogue::App, code);
        EXPECT_TRUE(s.values().value(u"files_error_not_writing_lang"_s).contains(u"{lang}"_s)) << code.toStdString();
        const QString reason = s.t(u"files_error_not_writing_lang"_s);
        EXPECT_TRUE(reason.contains(s.t(u"writing_lang_name_ja"_s))) << reason.toStdString();
    }
}

TEST_F(CopyCatalogue, EnglishPageCountTakesThePluralForm)
{
    const Strings en = catalogue(Catalogue::App, u"en"_s);
    EXPECT_FALSE(en.fill(u"files_pdf_cut"_s, {{u"pages"_s, u"1"_s}}).contains(u"1 pages"_s));
    EXPECT_TRUE(en.fill(u"files_pdf_cut"_s, {{u"pages"_s, u"400"_s}}).contains(u"400 pages"_s));
    EXPECT_TRUE(en.fill(u"files_kept_paragraphs"_s, {{u"paragraphs"_s, u"1"_s}}).contains(u"1 paragraph was"_s));
    EXPECT_TRUE(en.fill(u"files_kept_paragraphs"_s, {{u"paragraphs"_s, u"3"_s}}).contains(u"3 paragraphs were"_s));
}

TEST_F(CopyCatalogue, NotesQuoteTheButtonsTheyNameExactly)
{
    // Note key, then the buttons (or tabs) whose label the note quotes.
    const QList<std::pair<QString, QStringList>> pairs{
        {u"ax_permission_body"_s, {u"ax_permission_open"_s}},
        {u"signin_lead"_s, {u"signin_browser_button"_s}},
        {u"kp_replace_note"_s, {u"kp_replace_button"_s}},
        {u"ai_connect_claude_hint"_s, {u"ai_connect_claude_button"_s}},
        {u"ai_connect_intro"_s, {u"rewrite_button"_s}},
        {u"status_error_no_profile"_s, {u"tab_onboarding"_s}},
        {u"status_error_no_vavad_lang_pattern"_s, {u"tab_onboarding"_s}},
    };
    for (const QString& code : languages) {
        const Strings s = catalogue(Catalogue::App, code);
        for (const auto& [note, buttons] : pairs) {
            const QString text = s.t(note).replace(QChar(0x00A0), u' ');
            for (const QString& button : buttons)
                EXPECT_TRUE(text.contains(s.t(button)))
                    << code.toStdString() << " " << note.toStdString() << " does not quote " << s.t(button).toStdString();
        }
    }
}

// Where a line of the text ends when it is wrapped at the width.
QList<int> lineEnds(const QString& text, int width)
{
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    QList<int> ends;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ends.append(line.textStart() + line.textLength());
    }
    layout.endLayout();
    return ends;
}

TEST_F(CopyCatalogue, TheProductNameIsNeverWrappedInTwo)
{
    // The name, whichever space it is written with.
    const QRegularExpression name(u"KIVO[ \u00a0]Vavad"_s);
    // The window's title and the AI app's extension description are read by other programs.
    const QStringList plain{u"app_title"_s, u"ai_connect_mcpb_description"_s};
    constexpr int narrowest = 40;
    constexpr int widest = 640;
    constexpr int step = 7;
    for (Catalogue c : {Catalogue::App, Catalogue::Onb}) {
        for (const QString& code : languages) {
            const Strings s = catalogue(c, code);
            for (auto it = s.values().begin(); it != s.values().end(); ++it) {
                if (plain.contains(it.key()))
                    continue;
                const QString where = fileName(c, code) + u" "_s + it.key();
                // Laid out at every width, no line ends inside the name.
                for (auto found = name.globalMatch(it.value()); found.hasNext();) {
                    const QRegularExpressionMatch match = found.next();
                    std::optional<int> split;
                    for (int width = narrowest; width <= widest && !split; width += step) {
                        for (int end : lineEnds(it.value(), width)) {
                            if (end > match.capturedStart() && end < match.capturedEnd())
                                split = width;
                        }
                    }
                    EXPECT_FALSE(split) << where.toStdString() << " splits the name at " << split.value_or(0) << " px";
                }
            }
        }
    }
    for (const QString& code : languages) {
        for (const QString& key : plain)
            EXPECT_TRUE(catalogue(Catalogue::App, code).t(key).contains(u"KIVO Vavad"_s)) << code.toStdString();
    }
}

TEST_F(CopyCatalogue, FrenchGuillemetsHoldTheirWordsWithNoBreakSpaces)
{
    // A plain space lets a line end between « and its first word, leaving the mark alone.
    const QRegularExpression loose(u"«(?!\u00a0)|(?<!\u00a0)»"_s);
    for (Catalogue c : {Catalogue::App, Catalogue::Onb}) {
        const QJsonObject raw = rawFile(c, u"fr"_s);
        for (auto it = raw.begin(); it != raw.end(); ++it)
            EXPECT_FALSE(loose.match(it.value().toString()).hasMatch())
                << fileName(c, u"fr"_s).toStdString() << " " << it.key().toStdString();
    }
}

TEST_F(CopyCatalogue, TheTwoInputFormsEachHaveTheirOwnTitleAndLine)
{
    for (const QString& code : languages) {
        const Strings s = catalogue(Catalogue::App, code);
        QSet<QString> texts;
        for (const char16_t* key : {u"input_form_choice_points", u"input_form_hint_points", u"input_form_choice_draft",
                                    u"input_form_hint_draft"})
            texts.insert(s.t(QString::fromUtf16(key)));
        EXPECT_EQ(texts.size(), 4) << code.toStdString();
    }
}

TEST_F(CopyCatalogue, OnboardingTextsDoNotNameTheWritingLanguage)
{
    // The style-training catalogue has no "writing_lang_name_" texts, so "{lang}" there would
    // show a bare language code.
    for (const QString& code : languages) {
        const QJsonObject raw = rawFile(Catalogue::Onb, code);
        for (auto it = raw.begin(); it != raw.end(); ++it)
            EXPECT_FALSE(it.value().toString().contains(u"{lang}"_s)) << code.toStdString() << " " << it.key().toStdString();
    }
}

} // namespace
