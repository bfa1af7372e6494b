#pragma once

// A model of its own with the real English catalogue, talking to an in-process engine stub
// whose status, styles and job the test sets.
#include "model/AppModelAccess.h"

#include "core/Strings.h"
#include "engine/stubs/StubRegistry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace WindowTesting {

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;

inline Strings englishCatalogue()
{
    return Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.en.json"), u"test"_s, u"en"_s,
                   Strings::required());
}

inline QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/window");
    QDir().mkpath(folder);
    return folder;
}

inline void picture(QWidget& widget, const QString& name)
{
    widget.grab().save(QDir(outputFolder()).filePath(name + u".png"_s));
}

// The engine as the stub plays it. Result reads walk through `job` one answer at a time and
// then repeat the last one.
struct FakeEngine
{
    QMutex mutex;
    QJsonObject status{{u"state"_s, u"ready"_s}, {u"model_ok"_s, true}, {u"ckpt_date"_s, u"2026-03-14"_s}};
    QList<QJsonObject> job;
    int jobReads = 0;
    int lastServed = std::numeric_limits<int>::max();
    int profileStatus = 200;
    // The answer to a plan request for a long text; none answers a plain "ok".
    std::optional<QJsonObject> plan;
    // The error key a new job is refused with (400, a refusal about the input); none starts it.
    std::optional<QString> rewriteRefusal;
    // A text an AI app left in the inbox; the status says so until it is taken.
    std::optional<QString> inboxText;

    // Result reads go no further than this answer until it is raised.
    void holdAt(int index)
    {
        QMutexLocker lock(&mutex);
        lastServed = index;
    }

    void setStatus(const QJsonObject& fields)
    {
        QMutexLocker lock(&mutex);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            status.insert(it.key(), it.value());
    }

    StubResponse answer(const StubRequest& request)
    {
        QMutexLocker lock(&mutex);
        if (request.path == u"/api/status"_s) {
            QJsonObject answer = status;
            answer.insert(u"inbox"_s, inboxText.has_value());
            return StubResponse::json(200, answer);
        }
        if (request.path == u"/api/inbox/take"_s) {
            const QJsonValue item = inboxText ? QJsonValue(QJsonObject{{u"text"_s, *inboxText}, {u"form"_s, u"draft"_s}})
                                              : QJsonValue();
            inboxText.reset();
            return StubResponse::json(200, {{u"item"_s, item}});
        }
        if (request.path == u"/api/rewrite"_s && rewriteRefusal)
            return StubResponse::json(400, {{u"error"_s, *rewriteRefusal}});
        if (request.path == u"/api/rewrite"_s || request.path == u"/api/redo"_s)
            return StubResponse::json(200, {{u"id"_s, u"job-1"_s}});
        if (request.path == u"/api/result"_s) {
            if (job.isEmpty())
                return StubResponse::json(200, {{u"state"_s, u"running"_s}});
            const QJsonObject next = job.at(qMin(qMin(jobReads, lastServed), int(job.size()) - 1));
            ++jobReads;
            return StubResponse::json(200, next);
        }
        if (request.path == u"/api/rewrite/plan"_s && plan)
            return StubResponse::json(200, *plan);
        if (request.path == u"/api/profile"_s) {
            if (profileStatus != 200)
                return StubResponse::json(profileStatus, {{u"error"_s, u"profile_busy"_s}});
            const QString sid = request.jsonBody().value(u"sid"_s).toString();
            status.insert(u"profile"_s, sid);
            return StubResponse::json(200, {{u"ok"_s, true}});
        }
        return StubResponse::json(200, {{u"ok"_s, true}});
    }
};

// Two styles, the second active.
inline QJsonObject twoStyles()
{
    return {{u"profiles"_s, QJsonArray{QJsonObject{{u"sid"_s, u"letters"_s}, {u"date"_s, u"2026-01-02"_s}},
                                       QJsonObject{{u"sid"_s, u"mail"_s}}}},
            {u"profile"_s, u"mail"_s}};
}

class ModelWithStub : public ::testing::Test
{
protected:
    static constexpr int port = 47631;

    void SetUp() override
    {
        // A request still on the stub's worker thread at the end of a test outlives the fixture:
        // the handler keeps the engine it reads alive.
        stub = std::make_unique<ScopedStub>(port, [state = engineState](const StubRequest& request) {
            return state->answer(request);
        });
        model = A::make(true);
        A::setStrings(*model, englishCatalogue());
        A::fastTimings(*model);
        A::setWritingLangQuietly(*model, u"en"_s);
        A::useEngine(*model, port);
        readStatus();
    }

    void TearDown() override
    {
        A::stop(*model);
        model.reset();
        stub.reset();
    }

    void readStatus() { ASSERT_TRUE(TestSupport::runTask(model->refreshStatusOnce())); }

    QList<StubRequest> requests(const QString& path) const
    {
        QList<StubRequest> out;
        for (const StubRequest& r : stub->requests()) {
            if (r.path == path)
                out.append(r);
        }
        return out;
    }

    std::shared_ptr<FakeEngine> engineState = std::make_shared<FakeEngine>();
    FakeEngine& engine = *engineState;
    std::unique_ptr<ScopedStub> stub;
    std::unique_ptr<AppModel> model;
};

} // namespace WindowTesting
