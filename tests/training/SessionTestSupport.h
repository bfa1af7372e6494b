#pragma once
// A session model on a stub engine, with a tasks answer whose write route is open or closed,
// session answers built as the engine writes them, and a gate that holds an answer back until
// the test lets it go.

#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <QJsonArray>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <memory>

namespace TrainingTest {

// Small limits so that pieces are short: warm-up 10, tasks 20, target 50, upload floor 100.
inline QJsonObject tasksAnswer(bool writeRoute)
{
    const QJsonObject units{{u"lang"_s, u"ja"_s},
                            {u"unit"_s, u"chars"_s},
                            {u"rewrite"_s, QJsonObject{{u"min"_s, 10}, {u"max"_s, 30000}}},
                            {u"onb"_s, QJsonObject{{u"target"_s, 50}, {u"piece_min"_s, 10}, {u"warmup_min"_s, 10},
                                                   {u"task_min"_s, 20}}},
                            {u"upload"_s, QJsonObject{{u"min_any"_s, 100}, {u"min_full"_s, 100}, {u"cap"_s, 200000},
                                                      {u"write_route"_s, writeRoute}}}};
    const QJsonObject first{{u"prompt"_s, u"first"_s},
                            {u"scene"_s, 0},
                            {u"alts"_s, QJsonArray{QJsonObject{{u"prompt"_s, u"first, alt one"_s}},
                                                   QJsonObject{{u"prompt"_s, u"first, alt two"_s}}}}};
    return QJsonObject{{u"uses"_s, QJsonArray{QJsonObject{{u"id"_s, u"blog"_s}, {u"label"_s, u"Blog"_s}}}},
                       {u"scenes"_s, QJsonArray{u"a scene"_s}},
                       {u"warmup"_s, QJsonObject{{u"prompt"_s, u"warm up"_s}, {u"material"_s, u"some material"_s}}},
                       {u"tasks"_s, QJsonArray{first, QJsonObject{{u"prompt"_s, u"second"_s}}}},
                       {u"units"_s, units}};
}

// A session answer; `import` is the upload block of the route "upload".
inline QJsonObject sessionAnswer(const QString& sid, const QString& use, qint64 pieces, qint64 chars,
                                 const std::optional<QString>& route = std::nullopt,
                                 const QJsonObject& import = {}, const QJsonObject& extra = {})
{
    QJsonObject o{{u"sid"_s, sid}, {u"use"_s, use},       {u"pieces"_s, pieces},
                  {u"chars"_s, chars}, {u"target"_s, 50}, {u"lang"_s, u"ja"_s}};
    if (route)
        o.insert(u"route"_s, *route);
    if (!import.isEmpty())
        o.insert(u"import"_s, import);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

inline OnbSession session(const QJsonObject& answer)
{
    return *OnbSession::fromJson(answer);
}

// Holds the stub's answer of one request until `open()`; never longer than the limit, so a
// failing test cannot hang. A handle to state it shares with its copies: the stub's answer
// captures it by value, so a worker still on its way out of `wait()` when the test has returned
// touches what its own copy keeps alive.
class Gate
{
public:
    void wait() const { m_open->tryAcquire(1, 10000); }
    void open() const { m_open->release(1); }

private:
    std::shared_ptr<QSemaphore> m_open = std::make_shared<QSemaphore>();
};

class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override
    {
        model.reset();
        finish();
    }

    Onboarding& make(Backend* backend, bool writeRoute = true)
    {
        model = OnboardingTestAccess::make(*monitor);
        model->host = hostFor(backend);
        OnboardingTestAccess::setData(*model, tasksAnswer(writeRoute), u"ja"_s);
        return *model;
    }

    void adopt(const QJsonObject& answer) { OnboardingTestAccess::adopt(*model, session(answer)); }

    bool settled() const { return !model->sending() && !model->importing() && !model->maskBusy(); }
    bool waitSettled() { return TestSupport::waitUntil([&] { return settled(); }); }

    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
};

} // namespace TrainingTest
