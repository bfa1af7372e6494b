// A short deterministic fuzz run over every engine-answer reader of the client core: seeds, byte
// mutations and random JSON built from the readers' own keys. Each input must read without a
// crash and give values within each reader's promises.
#include "EngineTestSupport.h"
#include "JsonFuzz.h"

#include "engine/answers/JobResult.h"
#include "engine/answers/ProfileRef.h"
#include "engine/answers/RedoPart.h"
#include "engine/answers/RedoRange.h"
#include "engine/answers/SplitPlan.h"
#include "engine/answers/StatusSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// These are default run counts. Each test passes its own through JsonFuzz::count, which prefers a
// readable number from the environment, so a longer run needs no rebuild.
constexpr int byteMutations = 6000;
constexpr int builtValues = 6000;
constexpr int queryValues = 3000;

// The seeds mix accepted shapes with near misses: a 7 among the pairs, a part with left -1, an
// eta_sec of 0, and bare arrays, strings and null. Mutation thus starts close to the edges the
// readers must handle.
const char* const seeds[] = {
    R"({"state": "running", "eta_sec": 0, "done_parts": 2, "parts_total": 5, "resumable": true, "parts": 5})",
    R"({"state": "done", "output": "x", "pairs": [{"in": "a", "out": "b"}, 7], "warns": ["w"], "took_sec": 1.5,
        "redo": {"root": "r", "left": 1, "edited": true, "parts": [{"i": 2, "left": -1, "reverts": [2, 3]}]}})",
    R"({"state": "error", "stop": "wait", "wait_min": 12, "error": "status_error_network", "progress": {"chunk": 1}})",
    R"({"parts": 3, "eta_sec": 1800, "confirm": true, "limit": 2500})",
    R"({"state": "ready", "model_ok": true, "profile": {"sid": "default", "date": "2026-09-22"}, "profiles": ["a"],
        "styles": {"ja": {"sid": "s"}}, "account": {"signed_in": true}, "engine": "cloud", "form": "keypoints",
        "kp_use": "mail", "files": {"enabled": true, "exts": [".txt"], "max_files": 3}, "port": 8899, "queue": 1,
        "units": {"unit": "chars", "upload": {"write_route": true}}, "token_store": "file"})",
    "[2, 3]", R"({"i": 1, "left": 2, "head": "h", "edited": 1})", "\"default\"", "null", "[]", "{}",
};

// Random objects draw on these names so that they get past the key lookups. A field that a reader
// newly looks up needs its name here for built values to exercise it on purpose.
const char* const keys[] = {
    "state", "output", "partial", "progress", "chunk", "chunks", "pairs", "in", "out", "warns", "regen", "took_sec",
    "error", "redo", "root", "left", "parts", "edited", "profile_changed", "form", "input_prose", "eta_sec",
    "done_parts", "parts_total", "resumable", "stop", "wait_min", "i", "head", "reverts", "confirm", "model_ok",
    "stage", "ckpt_date", "port", "mock", "queue", "profile", "profiles", "engine", "account", "signed_in", "lang",
    "styles", "units", "form_switch", "inbox", "kp_use", "files", "files_job", "token_store", "sid", "date",
};

// Hands one value to every reader, whatever its shape. An empty optional counts as a proper
// refusal; only a returned value has to keep the reader's promises.
void readEverything(const QJsonValue& v)
{
    const auto range = RedoRange::fromJson(v);
    // Ranges count from 1 and may hold a single part: 3 to 3 passes, 3 to 2 fails.
    EXPECT_TRUE(!range || (range->from >= 1 && range->to >= range->from));
    const auto part = RedoPart::fromJson(v);
    EXPECT_TRUE(!part || (part->i >= 1 && part->left >= 0));
    for (const RedoPart& p : RedoPart::list(v))
        EXPECT_TRUE(p.i >= 1 && p.left >= 0);
    const auto plan = SplitPlan::fromJson(v);
    EXPECT_TRUE(!plan || (plan->parts >= 1 && plan->etaSec >= 0));
    const auto ref = ProfileRef::fromJson(v);
    EXPECT_TRUE(!ref || !ref->sid.isEmpty());

    const JobResult job = JobResult::fromJson(v);
    EXPECT_TRUE(job.form == u"draft"_s || job.form == u"keypoints"_s);
    // An estimate that is present is at least 1, so the first seed's eta_sec of 0 must not come
    // through as 0. SplitPlan above does allow 0.
    EXPECT_TRUE(!job.etaSec || *job.etaSec >= 1);
    EXPECT_TRUE(!job.waitMin || *job.waitMin >= 1);
    EXPECT_TRUE(!job.stop || !job.stop->isEmpty());
    // The flag needs both conditions. The second seed has a redo root but is "done", so it must
    // read as not redoing.
    EXPECT_EQ(job.redoing, job.state == u"running"_s && job.redoRoot.has_value());
    for (const RedoPart& p : job.redoParts)
        EXPECT_TRUE(p.i >= 1 && p.left >= 0);

    // This holds one way only: a snapshot implies an object with model_ok, while an object with
    // that key may still be refused.
    if (const auto s = StatusSnapshot::fromJson(v)) {
        EXPECT_TRUE(v.isObject() && v.toObject().contains(u"model_ok"_s));
        EXPECT_TRUE(!s->kpUse || !s->kpUse->isEmpty());
        EXPECT_TRUE(!s->form || *s->form == u"draft"_s || *s->form == u"keypoints"_s);
        for (const ProfileRef& p : s->profiles)
            EXPECT_FALSE(p.sid.isEmpty());
        (void)s->asksForSignIn();
    }
}

void readBytes(const QByteArray& bytes)
{
    JsonFuzz::readAnswer(bytes, readEverything);
    (void)JobResult::fromJson(std::nullopt);
}

} // namespace

TEST(ReaderFuzz, MutatedAnswers)
{
    // A fixed seed repeats the same inputs, so a failure can be reproduced. Each fuzzing test has
    // its own seed.
    JsonFuzz fuzz(20260922, seeds, keys);
    fuzz.mutatedAnswers(JsonFuzz::count(byteMutations), readBytes);
}

TEST(ReaderFuzz, BuiltAnswers)
{
    JsonFuzz fuzz(7, seeds, keys);
    const int runs = JsonFuzz::count(builtValues);
    for (int n = 0; n < runs; ++n) {
        const QJsonValue v = fuzz.value();
        // The value is read directly first, then as bytes. QJsonDocument takes only an array or
        // object at the top, so the value is wrapped and the brackets cut off again: 7 becomes
        // [7], then 7.
        readEverything(v);
        // Through the wire form too: what the engine would send for it.
        readBytes(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    }
}

TEST(ReaderFuzz, QueryValuesAlwaysEncodeToValidUtf8)
{
    JsonFuzz fuzz(11, seeds, keys);
    const int runs = JsonFuzz::count(queryValues);
    for (int n = 0; n < runs; ++n) {
        const QString raw = fuzz.text();
        const QString encoded = Backend::encodeQueryValue(raw);
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            const QChar c = encoded[i];
            // A pair is checked as a whole. The extra step passes its low half, which the next
            // round would otherwise report as lone.
            if (c.isHighSurrogate()) {
                ASSERT_TRUE(i + 1 < encoded.size() && encoded[i + 1].isLowSurrogate());
                ++i;
                continue;
            }
            ASSERT_FALSE(c.isLowSurrogate());
            // Separators such as & and = must therefore arrive escaped, since they are neither
            // letters, digits nor marks.
            EXPECT_TRUE(c.isLetterOrNumber() || c.isMark() || c == u'%');
        }
        // Decoding gives the value back with every lone surrogate as U+FFFD.
        QString expected;
        // Builds the expected text unit by unit: a proper pair is kept, and a high half followed
        // by a plain A becomes U+FFFD and A.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i].isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
                expected += raw.mid(i, 2);
                ++i;
            } else {
                expected += raw[i].isSurrogate() ? QChar(QChar::ReplacementCharacter) : raw[i];
            }
        }
        EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toUtf8()), expected);
    }
}

TEST(ReaderFuzz, LongRunsTakeTheirCountAndSeedFromTheEnvironment)
{
    // The test overwrites variables that the other tests read, so the present values are saved
    // first.
    const QByteArray count = qgetenv(JsonFuzz::countVariable);
    const QByteArray seed = qgetenv(JsonFuzz::seedVariable);
    qunsetenv(JsonFuzz::countVariable);
    qunsetenv(JsonFuzz::seedVariable);
    EXPECT_EQ(JsonFuzz::count(6000), 6000);
    EXPECT_EQ(JsonFuzz::seedOf(7u), 7u);
    qputenv(JsonFuzz::countVariable, "250000");
    qputenv(JsonFuzz::seedVariable, "4242");
    EXPECT_EQ(JsonFuzz::count(6000), 250000);
    EXPECT_EQ(JsonFuzz::seedOf(7u), 4242u);
    // Text that is no number falls back to the caller's default, just like an unset variable.
    qputenv(JsonFuzz::countVariable, "many");
    qputenv(JsonFuzz::seedVariable, "-");
    EXPECT_EQ(JsonFuzz::count(6000), 6000);
    EXPECT_EQ(JsonFuzz::seedOf(7u), 7u);
    // A null value means the variable was unset, which differs from set but empty. The checks
    // above are EXPECT, not ASSERT, so a failed one still reaches this restore.
    for (const auto& [name, value] : {std::pair{JsonFuzz::countVariable, count}, std::pair{JsonFuzz::seedVariable, seed}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}
