// A short deterministic fuzz run over the readers of the endpoint answers (history, account,
// onboarding and uploads, training and guide, key points, file plans and jobs): seeds, byte
// mutations and random JSON built from the readers' own keys. Each input must read without a
// crash and give values within each reader's promises.
#include "engine/answers/AccountInfo.h"
#include "engine/answers/BrowserSignInStatus.h"
#include "engine/answers/FilesInfo.h"
#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/GuideInfo.h"
#include "engine/answers/HistoryItem.h"
#include "engine/answers/KPAssembled.h"
#include "engine/answers/KPSchema.h"
#include "engine/answers/KPStoredValues.h"
#include "engine/answers/OnbPieceResult.h"
#include "engine/answers/OnbSession.h"
#include "engine/answers/TrainStatus.h"

#include "engine/JsonFuzz.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>


using namespace Qt::StringLiterals;

namespace {

// Both numbers are only a base: they pass through JsonFuzz::count, and its result is the number of
// runs.
constexpr int answerMutations = 5000;
constexpr int builtAnswers = 5000;

// Starting points for the mutations, shaped like answers the readers accept in part or in full.
// Several hold values outside the promised ranges on purpose of the checks below, such as
// "max_files": 0, "partial": -2 and ".DOCX", so the readers' corrections are exercised even before
// a byte changes. The short ones at the end give wrong top-level types and empty containers.
const char* const seeds[] = {
    R"({"items": [{"at": 1.5, "input": "a", "warns": ["w"], "lang": "en", "form": "keypoints", "done_parts": 2,
        "redo": {"left": -1, "edited": true, "parts": [{"i": 1}]}}], "redo_pending": true})",
    R"({"session": {"id": "s1", "pieces": [{}, {}], "use": "blog", "route": "upload", "limits": {"min_any": 3}},
        "lang": "en", "unit": "words", "chars": 120, "target": 3850, "stored_texts": 1, "fired_counted": 0,
        "import": {"units": 3, "excluded": {"short": 2}, "senders": [{"addr": "a", "picked": true}],
                   "masked": {"n": 2, "items": [{"w": "K", "k": "company"}, {"w": ""}]}},
        "files": [{"n": 1, "name": "a.txt"}], "mask_words": [{"w": "x"}]})",
    R"({"state": "failed", "retry": true, "elapsed_sec": 9, "sid": "onb-1", "selection": {"units_in": 4,
        "units_used": 3, "dropped": {"register": 7, "short_or_long": 2, "twin": 0}}})",
    R"({"signed_in": true, "has_vavad": true, "uses": {"onb-1": "work_mail"}, "error": "k",
        "train": {"done": 1, "can_start": true, "open": {"id": "j", "sid": "s", "status": "queued"},
                  "styles": {"held": [{"lang": "ja", "use": "blog"}]}},
        "training": {"state": "ready", "candidates": 2, "last": {"status": "done"}}})",
    R"({"use": "work_mail", "labels": false, "fields": [{"id": "party", "name": "n", "hint": "h", "example": "e",
        "multi": true}], "text": "abc", "chars": 3, "values": {"blog": {"a": "x", "b": 1}}, "owner": "A"})",
    R"({"enabled": true, "exts": [".DOCX", "txt"], "max_files": 0, "total_chars": 5, "state": "running",
        "files": [{"path": "/x/a.pdf", "write_paragraphs": 0, "pdf_cut_pages": 3, "state": "partial",
                   "out_path": "/x/b.pdf"}], "partial": -2})",
    R"({"state": "error", "error": "k"})", R"({"item": {"text": "t"}})", "[]", "{}", "null", "\"x\"",
};

// When a reader starts to use a new key, add it here as well, or the built objects will hardly
// reach the code behind it.
const char* const keys[] = {
    "items", "redo_pending", "account_loading", "at", "input", "output", "warns", "regen", "edited", "lang", "id",
    "redo", "left", "parts", "i", "form", "partial", "done_parts", "parts_total", "error", "stop", "signed_in",
    "email", "state", "session", "sid", "use", "pieces", "chars", "target", "started", "route", "limits", "min_any",
    "unit", "import", "units", "counted_chars", "min_full", "cap", "boiler_lines", "boiler_units", "excluded", "mbox_capped",
    "senders", "addr", "n", "picked", "stored_texts", "masked", "kept", "more", "mask_words", "w", "k", "files",
    "name", "type", "fired_counted", "stage", "elapsed_sec", "log_tail", "selection", "retry", "use_stored",
    "units_in", "units_used", "chars_used", "dropped", "short_or_long", "register", "has_vavad", "train", "training",
    "uses", "done", "open", "can_start", "blocked_by", "styles", "held", "status", "running", "candidates", "last",
    "current_use", "labels", "fields", "label", "multi", "hint", "example", "text", "lines", "blocks", "values",
    "owner", "enabled", "exts", "max_files", "path", "ext", "presses", "unchanged", "write_paragraphs",
    "pdf_cut_pages", "total_chars", "total_presses", "total_files", "done_files", "piece", "part", "out_path",
    // Values the readers compare against, so that built strings meet them too.
    "upload", "write", "failed", "company", "keypoints", "en", "ja", "/x/a.docx", ".PDF", "partial", "saved",
};

// An empty text is neither language, so a reader that leaves lang unset fails this check; it has
// to fall back to one of the two or refuse the input.
bool isLang(const QString& s)
{
    return s == u"ja"_s || s == u"en"_s;
}

// The same rule for the form of a history row: a missing or unknown form may not come through as
// it is.
bool isForm(const QString& s)
{
    return s == u"draft"_s || s == u"keypoints"_s;
}

// Shared by the upload block inside a session and by the block read on its own. A masked item
// without a word, like {"w": ""} in the seeds, must be left out, and an entry that is kept must
// have one of the two kinds, even if the input names none, like {"w": "x"}.
void checkUpload(const OnbUpload& u)
{
    for (const OnbMaskedItem& item : u.maskedItems)
        EXPECT_TRUE(!item.w.isEmpty() && (item.kind == u"name"_s || item.kind == u"company"_s));
    for (const OnbMaskWord& word : u.maskWords)
        EXPECT_TRUE(!word.w.isEmpty() && (word.kind == u"name"_s || word.kind == u"company"_s));
}

// Gives the same value to each reader, whatever answer it resembles, so readers also meet answers
// meant for others. An empty optional is a correct refusal and passes; the checks apply only to
// what a reader returns. Calls cast to void have no promise checked here beyond returning
// normally.
void readEverything(const QJsonValue& v)
{
    if (const auto row = HistoryItem::fromJson(v)) {
        EXPECT_TRUE(isLang(row->lang) && isForm(row->form));
        // The emptiness test comes first in these conditions, so an absent optional is never
        // dereferenced.
        EXPECT_TRUE(!row->doneParts || *row->doneParts >= 0);
        // An error in a history row is either absent or has text, unlike BrowserSignInStatus,
        // which keeps an empty one.
        EXPECT_TRUE(!row->error || !row->error->isEmpty());
        for (const RedoPart& p : row->redoParts)
            EXPECT_GE(p.i, 1);
    }
    if (const auto info = AccountInfo::fromJson(v)) {
        EXPECT_TRUE(v.isObject());
    }
    (void)BrowserSignInStatus::fromJson(v);

    // A session without an id is refused as a whole, so later calls can rely on sid.
    if (const auto s = OnbSession::fromJson(v)) {
        EXPECT_FALSE(s->sid.isEmpty());
        EXPECT_TRUE(isLang(s->lang));
        // Holds in both directions: the upload route always brings an upload block, even if the
        // input has none, and any other route never has one.
        EXPECT_EQ(s->upload.has_value(), s->route == u"upload"_s);
        if (s->upload)
            checkUpload(*s->upload);
    }
    // This reader returns a plain value and not an optional, so its promises must hold for null,
    // arrays and text too.
    checkUpload(OnbUpload::fromJson(v));
    (void)OnbPieceResult::fromJson(v);

    if (const auto t = TrainStatus::fromJson(v)) {
        // Retry may be set only together with the failed state. The seed has both; a mutation that
        // changes only the state has to lose the retry flag.
        EXPECT_TRUE(!t->retry || t->state == u"failed"_s);
        if (t->selection) {
            EXPECT_TRUE(t->selection->unitsIn >= 0 && t->selection->unitsUsed >= 0);
            // Reasons with a count of zero are left out of the list, so the seed's "twin": 0 must
            // not appear.
            for (const TrainSelection::Drop& d : t->selection->dropped)
                EXPECT_GT(d.n, 0);
        }
    }
    // The lookup runs for crashes alone; its answer depends on the input, so there is nothing
    // fixed to expect.
    if (const auto g = GuideInfo::fromJson(v)) {
        if (g->train && g->train->styles)
            (void)g->train->styles->has(u"blog"_s, u"ja"_s);
    }

    // A schema that would end up with no usable field has to be refused, not returned empty.
    if (const auto schema = KPSchema::fromJson(v)) {
        EXPECT_FALSE(schema->fields.empty());
        for (const KPField& f : schema->fields)
            EXPECT_FALSE(f.id.isEmpty());
    }
    (void)KPAssembled::fromJson(v);
    // A use none of whose fields can be read must be missing from values, not present with an
    // empty entry.
    if (const auto stored = KPStoredValues::fromJson(v)) {
        for (const auto& fields : stored->values)
            EXPECT_FALSE(fields.isEmpty());
    }

    // The limit is at least one file even when the input says 0, as the seed does.
    if (const auto files = FilesInfo::fromJson(v)) {
        EXPECT_GE(files->maxFiles, 1);
        EXPECT_FALSE(files->exts.isEmpty());
        // An extension is a dot and at least one more character, in lower case. From the seed,
        // ".DOCX" and "txt" may therefore not come through unchanged.
        for (const QString& ext : files->exts)
            EXPECT_TRUE(ext.startsWith(u'.') && ext.size() >= 2 && ext == ext.toLower());
    }
    if (const auto plan = FilesPlan::fromJson(v)) {
        EXPECT_TRUE(plan->totalChars >= 0 && plan->totalPresses >= 0);
        for (const FilesPlan::File& f : plan->files) {
            EXPECT_TRUE(!f.path.isEmpty() && !f.name.isEmpty() && f.chars >= 0 && f.presses >= 0);
            // A file is either unchanged or in error, never both, so code that shows a plan needs
            // no order between the two.
            EXPECT_FALSE(f.unchanged && f.error);
            // Zero cut pages is reported as absent, so a present number means that something was
            // cut.
            EXPECT_TRUE(!f.pdfCutPages || *f.pdfCutPages > 0);
        }
        // The files counted as rewritten are at most those that are going, whatever the flags in
        // the input say.
        EXPECT_LE(plan->rewritten(), static_cast<qint64>(plan->going().size()));
    }
    // The seed's "partial": -2 must not come out negative, and saved() cannot exceed the number of
    // files that were read.
    if (const auto job = FilesJob::fromJson(v)) {
        EXPECT_GE(job->partial, 0);
        for (const FilesJob::File& f : job->files)
            EXPECT_TRUE(!f.path.isEmpty() && f.piece >= 0 && f.parts >= 0);
        EXPECT_LE(job->saved(), static_cast<qint64>(job->files.size()));
    }
}

} // namespace

TEST(EndpointReaderFuzz, MutatedAnswers)
{
    // The constant seed makes each run draw the same inputs, so a failing one comes up again in
    // the next run. Changing the seeds or the keys can change what is drawn.
    JsonFuzz fuzz(20261216, seeds, keys);
    // The mutated input is bytes, so it goes through JsonFuzz::readAnswer first, and
    // readEverything is its callback for the values.
    fuzz.mutatedAnswers(JsonFuzz::count(answerMutations), [](const QByteArray& bytes) { JsonFuzz::readAnswer(bytes, readEverything); });
}

TEST(EndpointReaderFuzz, BuiltAnswers)
{
    JsonFuzz fuzz(5, seeds, keys);
    const int runs = JsonFuzz::count(builtAnswers);
    for (int n = 0; n < runs; ++n) {
        const QJsonValue v = fuzz.value(0);
        // The value is read bare first, because the wrapped forms below always have an object at
        // the top and would not show the readers another type there.
        readEverything(v);
        // Nested where the readers look for blocks: a session wrapper, an import block, a row.
        readEverything(QJsonObject{{u"session"_s, v}, {u"import"_s, v}, {u"sid"_s, u"s"_s}, {u"route"_s, u"upload"_s}});
        // Here the value is one row of files and of items at once. The fixed state matters:
        // FilesJob refuses an object without a state text, and its rows would then go unread.
        readEverything(QJsonObject{{u"files"_s, QJsonArray{v}}, {u"state"_s, u"running"_s}, {u"items"_s, QJsonArray{v}}});
    }
}
