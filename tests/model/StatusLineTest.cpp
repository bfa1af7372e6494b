// The status line's rule order, the error key behind it, the sign-in link, and how every shipped
// catalogue says an estimate under a minute.
#include "model/AppModelAccess.h"

#include "core/AppLanguage.h"
#include "core/Fmt.h"
#include "core/WritingLanguage.h"

#include <QDir>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using S = StatusLineTestAccess;

namespace {

// A small English catalogue that the cases compare against word for word. The pattern naming the
// style's language goes in only on request, so both the line that names the language and the plain
// line used without the pattern can be checked.
Strings catalogue(bool withLangPattern)
{
    // The estimate pattern has an exact zero form: 0 minutes reads "less than a minute", while
    // other counts take the place of "#", so 2 reads "about 2 min".
    QHash<QString, QString> texts = {
        {u"status_starting"_s, u"Starting"_s},
        {u"status_busy"_s, u"Busy"_s},
        {u"status_checking"_s, u"Checking files"_s},
        {u"status_loading_vavad"_s, u"Loading the style"_s},
        {u"status_warming"_s, u"Warming up"_s},
        {u"status_ready_pattern"_s, u"Ready ({date})"_s},
        {u"status_ready"_s, u"Ready"_s},
        {u"status_error_generic"_s, u"Something went wrong"_s},
        {u"status_error_signin"_s, u"Sign in"_s},
        {u"status_error_no_profile"_s, u"No style yet"_s},
        {u"writing_lang_name_en"_s, u"English"_s},
        {u"writing_lang_name_ja"_s, u"Japanese"_s},
        {u"progress_chunks_pattern"_s, u"Part {i} of {n}"_s},
        {u"progress_chunks_eta_pattern"_s,
         u"Part {i} of {n}, {min, plural, =0 {less than a minute} other {about # min}}"_s},
        {u"menu_unload_done"_s, u"Unloaded"_s},
    };
    // Without the flag the key is absent, not empty, and the line falls back to the text of the
    // error key itself.
    if (withLangPattern)
        texts.insert(u"status_error_no_vavad_lang_pattern"_s, u"No {lang} style yet"_s);
    return Strings(texts, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

// Builds a status with a style date in every state. Only the ready line is expected to show it, so
// a test that needs an undated status has to reset the field.
StatusSnapshot state(const QString& name, std::optional<QString> stage = std::nullopt,
                     std::optional<QString> error = std::nullopt)
{
    StatusSnapshot s;
    s.state = name;
    s.stage = std::move(stage);
    s.errorKey = std::move(error);
    s.ckptDate = u"2026-03-14"_s;
    return s;
}

// A job in parts, with the estimate in seconds; nullopt means no estimate is known yet, which is
// not the same as 0 s.
ResultState running(int chunk, int chunks, std::optional<int> eta)
{
    ResultState::Running r;
    r.chunk = chunk;
    r.chunks = chunks;
    r.etaSec = eta;
    return r;
}

// One row holds all the inputs of the status line and both of its results. An empty status stands
// for a model that has heard nothing from the engine.
struct Case
{
    const char* name;
    std::optional<StatusSnapshot> status;
    std::optional<QString> fatal;
    // The word is special to C++ only after a member function's declarator, so it is free to be a
    // field name here.
    std::optional<QString> override;
    ResultState result;
    bool langPattern;
    QString line;
    // The key expected from statusErrorKey(). It is nullopt whenever the shown line is not an
    // error, even if an error lies hidden under an override.
    std::optional<QString> errorKey;
};

} // namespace

// Rows follow the order of the rules: the override first, then the fatal error, then progress when
// there is more than one part, and last the engine's own status. Rows that set two of these at
// once show which one wins.
TEST(StatusLine, FirstRuleThatAppliesGivesTheTextAndTheErrorKey)
{
    const StatusSnapshot ready = state(u"ready"_s);
    // The date goes through the same formatter as the model's, so the row does not depend on how a
    // date is written.
    const QString readyLine = u"Ready ("_s + Fmt::vavadDate(u"2026-03-14"_s) + u")"_s;
    StatusSnapshot undated = ready;
    undated.ckptDate.reset();
    // The expected text follows the writing language stored where the test runs; any value but
    // "en" is taken as Japanese.
    const QString noStyleLine = WritingLanguage::stored() == u"en"_s ? u"No English style yet"_s : u"No Japanese style yet"_s;
    const StatusSnapshot noProfile = state(u"error"_s, std::nullopt, u"status_error_no_profile"_s);
    // In a row, {} is an empty optional or a default result. The estimates show that minutes are
    // cut, not rounded: 125 s gives 2, 60 s gives 1, and 59 s gives 0 and so the zero form. An
    // error without a key takes the generic key.
    const QList<Case> cases = {
        {"override wins over fatal", ready, u"status_error_generic"_s, u"menu_unload_done"_s, {}, false,
         u"Unloaded"_s, std::nullopt},
        {"fatal wins over progress", ready, u"status_error_generic"_s, std::nullopt, running(2, 3, std::nullopt),
         false, u"Something went wrong"_s, u"status_error_generic"_s},
        {"one part shows the state", ready, {}, {}, running(1, 1, 30), false, readyLine, std::nullopt},
        {"parts without estimate", ready, {}, {}, running(2, 3, std::nullopt), false, u"Part 2 of 3"_s, std::nullopt},
        {"estimate 125 s is 2 min", ready, {}, {}, running(1, 3, 125), false, u"Part 1 of 3, about 2 min"_s,
         std::nullopt},
        {"estimate 60 s is 1 min", ready, {}, {}, running(2, 3, 60), false, u"Part 2 of 3, about 1 min"_s,
         std::nullopt},
        {"estimate 59 s is under a minute", ready, {}, {}, running(3, 3, 59), false,
         u"Part 3 of 3, less than a minute"_s, std::nullopt},
        {"no status", std::nullopt, {}, {}, {}, false, u"Starting"_s, std::nullopt},
        {"error without key", state(u"error"_s), {}, {}, {}, false, u"Something went wrong"_s,
         u"status_error_generic"_s},
        {"no style, no pattern", noProfile, {}, {}, {}, false, u"No style yet"_s, u"status_error_no_profile"_s},
        {"no style, with pattern", noProfile, {}, {}, {}, true, noStyleLine,
         u"status_error_no_profile"_s},
        {"busy", state(u"busy"_s), {}, {}, {}, false, u"Busy"_s, std::nullopt},
        {"ready with date", ready, {}, {}, {}, false, readyLine, std::nullopt},
        {"ready without a style's date", undated, {}, {}, {}, false, u"Ready"_s, std::nullopt},
        {"check files", state(u"loading"_s, u"check_files"_s), {}, {}, {}, false, u"Checking files"_s, std::nullopt},
        {"load model", state(u"loading"_s, u"load_model"_s), {}, {}, {}, false, u"Loading the style"_s, std::nullopt},
        {"apply style", state(u"loading"_s, u"apply_vavad"_s), {}, {}, {}, false, u"Loading the style"_s,
         std::nullopt},
        {"warm-up", state(u"loading"_s, u"warmup"_s), {}, {}, {}, false, u"Warming up"_s, std::nullopt},
        {"other stage", state(u"loading"_s, u"download"_s), {}, {}, {}, false, u"Starting"_s, std::nullopt},
        {"loading without stage", state(u"loading"_s), {}, {}, {}, false, u"Starting"_s, std::nullopt},
        {"idle", state(u"idle"_s), {}, {}, {}, false, u"Starting"_s, std::nullopt},
    };
    auto model = A::make(true);
    // The catalogue names the stored writing language in "{lang}"; the model's is the same.
    A::setWritingLangQuietly(*model, WritingLanguage::stored());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One model serves all rows, so every input is set again, the empty ones too; an override
        // left from the first row would otherwise win in all the later ones.
        A::setStrings(*model, catalogue(c.langPattern));
        A::setStatus(*model, c.status);
        S::setFatal(*model, c.fatal);
        S::setOverride(*model, c.override);
        A::setResult(*model, c.result);
        EXPECT_EQ(model->statusLine(), c.line);
        EXPECT_EQ(model->statusErrorKey(), c.errorKey);
    }
}

// Starts from a status for which the link is offered, then changes one condition at a time and
// undoes it before the next, so each refusal has a single cause.
TEST(StatusLine, IsASignInLinkOnlyWhileTheCloudAsksAndTheSheetIsAway)
{
    auto model = A::make(true);
    A::setStrings(*model, catalogue(false));
    StatusSnapshot asks = state(u"error"_s, std::nullopt, u"status_error_signin"_s);
    asks.engine = u"cloud"_s;
    A::setStatus(*model, asks);
    // The presenter has not seen the status: the sheet is not shown, so the line is the way in.
    EXPECT_TRUE(model->statusLineReopensSignIn());

    S::setOverride(*model, u"menu_unload_done"_s);
    EXPECT_FALSE(model->statusLineReopensSignIn());
    // Taken off before the fatal error is set, or the override alone could explain the next false.
    S::setOverride(*model, std::nullopt);
    S::setFatal(*model, u"status_error_generic"_s);
    EXPECT_FALSE(model->statusLineReopensSignIn());
    S::setFatal(*model, std::nullopt);

    // Differs from the first status in the engine alone: the same sign-in error from the local
    // engine offers no link.
    StatusSnapshot local = asks;
    local.engine = u"local"_s;
    A::setStatus(*model, local);
    EXPECT_FALSE(model->statusLineReopensSignIn());
}

// A job in parts with 59 s left, and a long draft planned at 59 s, must not read "0 min" in any UI
// language: the zero form of the minutes says less than a minute, and it differs from a whole
// minute and from no estimate at all.
TEST(StatusLine, AnEstimateUnderAMinuteNeverReadsAsZeroMinutesInAnyLanguage)
{
    auto model = A::make(true);
    // A ready status with neither override nor fatal error lets the rules reach the progress line.
    A::setStatus(*model, state(u"ready"_s));
    for (const QString& code : AppLanguage::available()) {
        SCOPED_TRACE(code.toStdString());
        // Reads the catalogues from the source tree, so a wrong translation fails here under its
        // language code.
        const QString path = QDir(QStringLiteral(KIVO_SOURCE_DIR)).filePath(u"copy/app_strings."_s + code + u".json"_s);
        A::setStrings(*model, Strings(path, path, code, Strings::required()));
        // Both helpers change the shared model before they read it, so each text is taken as a
        // value before the next call.
        const auto line = [&](std::optional<int> eta) {
            A::setResult(*model, running(2, 3, eta));
            return model->statusLine();
        };
        const auto note = [&](int eta) {
            // Removes the running job that line() left behind, so that the note is asked for with
            // only a plan in place.
            A::setResult(*model, {});
            S::setSplitNotePlan(*model, SplitPlan{3, eta, false});
            // A missing note becomes an empty string. It then equals the empty noEstimate of its
            // row and fails that comparison instead of passing unnoticed.
            return model->splitNoteText().value_or(QString());
        };
        const struct
        {
            const char* where;
            QString underAMinute;
            QString oneMinute;
            QString noEstimate;
        } places[] = {
            {"status line", line(59), line(60), line(std::nullopt)},
            {"split note", note(59), note(60), QString()},
        };
        for (const auto& p : places) {
            const std::string shown = std::string(p.where) + ": " + p.underAMinute.toStdString();
            // The job is part 2 of 3 and the plan has 3 parts, so neither number brings in a 0 or
            // a 1: a 0 here points to the minutes, and so does the 1 looked for below.
            EXPECT_FALSE(p.underAMinute.contains(u'0')) << shown;
            // A brace or "#" left in the text means that the plural form was not resolved.
            EXPECT_FALSE(p.underAMinute.contains(u'{') || p.underAMinute.contains(u'#')) << shown;
            EXPECT_NE(p.underAMinute, p.oneMinute) << shown;
            EXPECT_NE(p.underAMinute, p.noEstimate) << shown;
            EXPECT_TRUE(p.oneMinute.contains(u'1')) << p.where << ": " << p.oneMinute.toStdString();
        }
    }
}
