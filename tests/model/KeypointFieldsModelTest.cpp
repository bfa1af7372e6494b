// The key-point model against an in-process engine: the schema it follows, one assembly per
// burst of typing, the account's kept values (merge, saves, 503 retry, 409 forget), moving
// between the fields and free writing, and late answers after the account changed.
#include "model/KeypointFieldsTestEngine.h"

#include "core/UserDefaults.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace KeypointTesting;
using Mode = KeypointFieldsModel::Mode;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// The store's waits, short: the rules under test are the order and the count, not the length.
void fastStore(KeypointFieldsModel& kp)
{
    kp.timings.saveDelay = 30ms;
    kp.timings.saveRetry = 60ms;
}

} // namespace

TEST(KeypointSchema, FollowsTheEngineAndAsksOnlyWhenSomethingChanged)
{
    Fields f;
    LogTail log;
    f.styleUse.reset();
    EXPECT_EQ(f.kp.shownUse(), u"general"_s);

    ASSERT_TRUE(f.showSchema());
    EXPECT_EQ(f.kp.shownUse(), u"work_mail"_s);
    EXPECT_EQ(log.starting(u"keypoints: fields for "_s),
              QStringList{u"keypoints: fields for work_mail (3), the style's use work_mail"_s});
    // The first request named no use: none was wanted.
    EXPECT_TRUE(f.engine.requests(schemaPath)[0].rawQuery.isEmpty());

    // The style's use is shown: status reads ask nothing more.
    f.styleUse = u"work_mail"_s;
    for (int i = 0; i < 3; ++i)
        f.kp.statusChanged();
    EXPECT_EQ(f.engine.count(schemaPath), 1);

    // A use chosen in the menu asks with force; the same schema again logs nothing and assembles
    // nothing.
    f.serveSchema(schemaOf(u"blog"_s, {u"title"_s, u"theme"_s}));
    f.kp.setUseChoice(u"blog"_s);
    ASSERT_TRUE(waitUntil([&] { return f.kp.shownUse() == u"blog"_s && !f.kp.assemblePending(); }));
    EXPECT_EQ(f.engine.requests(schemaPath).last().query.value(u"use"_s), u"blog"_s);
    const qsizetype assemblies = f.engine.count(assemblePath);
    f.kp.refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return f.engine.count(schemaPath) == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !f.kp.assemblePending(); }));
    EXPECT_EQ(log.starting(u"keypoints: fields for "_s).size(), 2);
    EXPECT_FALSE(f.kp.assemblePending());
    EXPECT_EQ(f.engine.count(assemblePath), assemblies);

    // A refusal drops the fields; so does a local engine.
    f.engine.answer(schemaPath, 404, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    f.kp.refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return !f.kp.schema(); }));
    f.engine.answer(schemaPath, 200, schemaOf(u"blog"_s, {u"title"_s}));
    ASSERT_TRUE(f.showSchema());
    f.cloud = false;
    f.kp.statusChanged();
    EXPECT_FALSE(f.kp.schema());
    const qsizetype asked = f.engine.count(schemaPath);
    f.kp.scheduleAssemble();
    EXPECT_FALSE(f.kp.assemblePending());
    runTask(f.kp.readStored());
    EXPECT_EQ(f.engine.count(valuesPath), 0);
    EXPECT_EQ(f.engine.count(schemaPath), asked);
}

TEST(KeypointAssembly, ABurstOfTypingSendsOneAssemblyAfterItsLastChange)
{
    Fields f;
    ASSERT_TRUE(f.showSchema());
    const qsizetype before = f.engine.count(assemblePath);
    QElapsedTimer sinceLast;
    const QStringList typed{u"Ta"_s, u"Tan"_s, u"Tanaka"_s};
    for (const QString& text : typed) {
        f.binding(u"party"_s).set(text);
        sinceLast.start();
        // The loop turns between the keystrokes; nothing is sent yet.
        waitUntil([] { return false; }, 20ms);
        EXPECT_EQ(f.engine.count(assemblePath), before);
    }
    ASSERT_TRUE(waitUntil([&] { return f.engine.count(assemblePath) == before + 1; }));
    // Timers may fire up to 5% early.
    EXPECT_GE(sinceLast.elapsed(), f.kp.timings.assembleDelay.count() * 95 / 100);
    ASSERT_TRUE(waitUntil([&] { return !f.kp.assemblePending(); }));
    const QJsonObject sent = f.engine.requests(assemblePath).last().jsonBody();
    EXPECT_EQ(sent.value(u"use"_s).toString(), u"work_mail"_s);
    EXPECT_EQ(sent.value(u"values"_s).toObject().value(u"party"_s).toString(), u"Tanaka"_s);
    EXPECT_EQ(f.engine.count(assemblePath), before + 1);

    // The draft is mirrored into the box, with the engine's verdict.
    EXPECT_EQ(f.input, u"party=Tanaka"_s);
    EXPECT_EQ(f.kp.assembledError(), u"too_short"_s);
    // The same text again writes nothing, so nothing is assembled.
    f.binding(u"party"_s).set(u"Tanaka"_s);
    EXPECT_FALSE(f.kp.assemblePending());

    // An assembly out when another use is chosen never lands, whichever answer comes first.
    f.engine.hold(assemblePath);
    f.binding(u"subject"_s).set(u"Invoice"_s);
    ASSERT_TRUE(waitUntil([&] { return f.engine.count(assemblePath) == before + 2; }));
    f.serveSchema(schemaOf(u"blog"_s, {u"title"_s}));
    f.kp.setUseChoice(u"blog"_s);
    ASSERT_TRUE(waitUntil([&] { return f.engine.count(assemblePath) == before + 3; }));
    EXPECT_EQ(f.engine.requests(assemblePath).last().jsonBody().value(u"use"_s).toString(), u"blog"_s);
    f.engine.release(assemblePath);
    ASSERT_TRUE(waitUntil([&] { return !f.kp.assemblePending(); }));
    EXPECT_EQ(f.kp.assembled()->text, QString());
    EXPECT_EQ(f.input, QString());
}

TEST(KeypointAssembly, ARefusalAnswersFalseAndLeavesTheDraftAndTheBox)
{
    Fields f;
    ASSERT_TRUE(f.showSchema());
    f.binding(u"party"_s).set(u"Sato"_s);
    ASSERT_TRUE(waitUntil([&] { return f.input == u"party=Sato"_s; }));
    f.engine.answer(assemblePath, 500, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    f.binding(u"party"_s).set(u"Suzuki"_s);
    f.kp.cancelAssembly();
    EXPECT_EQ(runTask(f.kp.putTogether()), false);
    EXPECT_FALSE(f.kp.assemblePending());
    EXPECT_EQ(f.input, u"party=Sato"_s);
    EXPECT_EQ(f.kp.assembled()->text, u"party=Sato"_s);

    // Fields not in use: nothing to do is no failure.
    f.keypointForm = false;
    EXPECT_EQ(runTask(f.kp.putTogether()), true);
}

TEST(KeypointStore, TypingBeforeTheReadIsKeptMergedAndSavedOnce)
{
    Fields f;
    fastStore(f.kp);
    LogTail log;
    {
        QMutexLocker lock(&f.store->mutex);
        f.store->values = QJsonObject{
            {u"work_mail"_s, QJsonObject{{u"party"_s, u"kept party"_s}, {u"subject"_s, u"kept subject"_s}}},
            {u"blog"_s, QJsonObject{{u"title"_s, u"kept title"_s}}}};
        f.store->loading = true;
    }
    ASSERT_TRUE(f.showSchema());
    f.binding(u"party"_s).set(u"typed party"_s);
    f.binding(u"subject"_s).set(u"   "_s);
    waitUntil([&] { return !f.kp.assemblePending(); });
    EXPECT_TRUE(f.saves().isEmpty());

    // The engine still loads the account: nothing is loaded, the next read tries again.
    runTask(f.kp.readStored());
    EXPECT_FALSE(f.kp.storedLoaded());
    EXPECT_TRUE(f.saves().isEmpty());
    {
        QMutexLocker lock(&f.store->mutex);
        f.store->loading = false;
    }
    runTask(f.kp.readStored());
    ASSERT_TRUE(f.kp.storedLoaded());
    EXPECT_EQ(f.kp.storedOwner(), u"acct-1"_s);
    EXPECT_EQ(f.kp.values(u"work_mail"_s).value(u"party"_s), u"typed party"_s);
    EXPECT_EQ(f.kp.values(u"work_mail"_s).value(u"subject"_s), u"kept subject"_s);
    EXPECT_EQ(f.kp.values(u"blog"_s).value(u"title"_s), u"kept title"_s);
    EXPECT_EQ(log.starting(u"keypoints: kept values read"_s),
              QStringList{u"keypoints: kept values read for the account (2 uses)"_s});

    ASSERT_TRUE(waitUntil([&] { return f.saves().size() == 1; }));
    const QJsonObject body = f.saves()[0].jsonBody();
    EXPECT_EQ(body.value(u"owner"_s).toString(), u"acct-1"_s);
    // The request is recorded before the stub's handler stores it.
    EXPECT_TRUE(waitUntil([&] {
        return f.storedValues().value(u"work_mail"_s).toObject().value(u"party"_s).toString() == u"typed party"_s;
    }));
    // The box showed the mirrored draft, so the merged values were assembled.
    ASSERT_TRUE(waitUntil([&] { return f.input.contains(u"kept subject"_s); }));

    // Once per account: later status reads read nothing.
    runTask(f.kp.readStored());
    EXPECT_EQ(f.engine.requests(valuesPath).size() - f.saves().size(), 2);

    // After the history was deleted, typing is saved again without a new read.
    f.kp.storedCleared();
    EXPECT_TRUE(f.kp.valuesByUse().isEmpty());
    f.binding(u"party"_s).set(u"again"_s);
    ASSERT_TRUE(waitUntil([&] { return f.saves().size() == 2; }));
    EXPECT_TRUE(waitUntil([&] {
        return f.storedValues() == QJsonObject{{u"work_mail"_s, QJsonObject{{u"party"_s, u"again"_s}}}};
    })) << QJsonDocument(f.storedValues()).toJson().toStdString();
}

TEST(KeypointStore, ASaveAnswered503GoesAgainUntilTaken)
{
    Fields f;
    fastStore(f.kp);
    ASSERT_TRUE(f.showSchema());
    runTask(f.kp.readStored());
    f.store->loading = true;
    f.binding(u"party"_s).set(u"Kato"_s);
    ASSERT_TRUE(waitUntil([&] { return f.saves().size() >= 3; }));
    EXPECT_TRUE(f.storedValues().isEmpty());
    f.store->loading = false;
    ASSERT_TRUE(waitUntil([&] { return !f.storedValues().isEmpty(); }));
    const qsizetype taken = f.saves().size();
    // Taken: no further retry.
    waitUntil([] { return false; }, f.kp.timings.saveRetry * 3);
    EXPECT_EQ(f.saves().size(), taken);

    // A direct save answers the status; without the read it sends nothing.
    f.store->saveStatus = 500;
    EXPECT_EQ(runTask(f.kp.saveNow()), 500);
    f.kp.forgetAccount();
    EXPECT_EQ(runTask(f.kp.saveNow()), 0);
}

TEST(KeypointStore, ASaveForAnotherOwnerForgetsTheAccountAndTheNextReadLoadsTheNewOne)
{
    Fields f;
    fastStore(f.kp);
    {
        QMutexLocker lock(&f.store->mutex);
        f.store->values = QJsonObject{{u"work_mail"_s, QJsonObject{{u"party"_s, u"first's"_s}}}};
    }
    ASSERT_TRUE(f.showSchema());
    runTask(f.kp.readStored());
    f.kp.setUseChoice(u"blog"_s);
    f.kp.setPreviewShown(true);
    const qint64 epoch = f.kp.storeEpoch();

    // Another account signs in on the engine with values of its own.
    const QJsonObject second{{u"work_mail"_s, QJsonObject{{u"party"_s, u"second's"_s}}}};
    {
        QMutexLocker lock(&f.store->mutex);
        f.store->account = u"acct-2"_s;
        f.store->values = second;
    }
    f.kp.setUseChoice(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return f.kp.shownUse() == u"work_mail"_s && !f.kp.assemblePending(); }));
    f.binding(u"party"_s).set(u"typed under the first"_s);
    ASSERT_TRUE(waitUntil([&] { return !f.kp.storedLoaded(); }));
    EXPECT_EQ(f.saves().last().jsonBody().value(u"owner"_s).toString(), u"acct-1"_s);
    EXPECT_EQ(f.kp.storeEpoch(), epoch + 1);
    EXPECT_TRUE(f.kp.valuesByUse().isEmpty());
    EXPECT_FALSE(f.kp.storedOwner());
    EXPECT_FALSE(f.kp.useChoice());
    EXPECT_FALSE(f.kp.previewShown());
    // The second account's kept values are untouched.
    EXPECT_EQ(f.storedValues(), second);

    runTask(f.kp.readStored());
    EXPECT_EQ(f.kp.storedOwner(), u"acct-2"_s);
    EXPECT_EQ(f.kp.values(u"work_mail"_s).value(u"party"_s), u"second's"_s);
}

TEST(KeypointStore, AnswersAndSavesFromBeforeTheAccountChangedAreDropped)
{
    Fields f;
    fastStore(f.kp);
    ASSERT_TRUE(f.showSchema());

    // A read begun before the account was forgotten loads nothing.
    {
        QMutexLocker lock(&f.store->mutex);
        f.store->values = QJsonObject{{u"work_mail"_s, QJsonObject{{u"party"_s, u"old account"_s}}}};
    }
    f.engine.hold(valuesPath);
    bool readDone = false;
    QCoro::connect(f.kp.readStored(), &f.kp, [&] { readDone = true; });
    ASSERT_TRUE(waitUntil([&] { return f.engine.count(valuesPath) == 1; }));
    f.kp.forgetAccount();
    f.engine.release(valuesPath);
    ASSERT_TRUE(waitUntil([&] { return readDone; }));
    EXPECT_FALSE(f.kp.storedLoaded());
    EXPECT_TRUE(f.kp.valuesByUse().isEmpty());

    // A save still waiting when the account goes is never sent.
    runTask(f.kp.readStored());
    ASSERT_TRUE(f.kp.storedLoaded());
    f.kp.timings.saveDelay = 200ms;
    f.binding(u"party"_s).set(u"typed"_s);
    f.kp.forgetAccount();
    waitUntil([] { return false; }, 400ms);
    EXPECT_TRUE(f.saves().isEmpty());

    // A 503 answered after the account changed starts no retry.
    runTask(f.kp.readStored());
    f.kp.timings.saveDelay = 30ms;
    f.store->loading = true;
    f.engine.hold(valuesPath);
    f.binding(u"party"_s).set(u"typed again"_s);
    ASSERT_TRUE(waitUntil([&] { return f.saves().size() == 1; }));
    f.kp.forgetAccount();
    f.engine.release(valuesPath);
    waitUntil([] { return false; }, f.kp.timings.saveRetry * 4);
    EXPECT_EQ(f.saves().size(), 1);
}

TEST(KeypointWay, GoingToFreeWritingKeepsTheUsersOwnText)
{
    struct Case
    {
        const char* name;
        QString draft;      // what the box holds when the switch happens
        QString freeText;   // the user's own text from before the fields
        QString box;        // the box afterwards
        bool converted;
        bool offered;
        QString again;      // the box after fields and free writing once more (the draft taken)
    };
    const Case cases[] = {
        {"draft, no own text", u"party=A"_s, u""_s, u"party=A"_s, true, false, u""_s},
        {"draft and own text", u"party=A"_s, u"mine"_s, u"mine"_s, false, true, u""_s},
        {"no draft, own text", u" \n"_s, u"mine"_s, u"mine"_s, false, false, u"mine"_s},
        {"neither", u""_s, u"\t"_s, u""_s, false, false, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::remove(u"rariz.kivo.vavad.keypointMode"_s);
        Fields f;
        ASSERT_TRUE(f.showSchema());
        // Own text in the box, then the fields: it is kept aside.
        f.kp.showFreeForExternalText();
        f.input = c.freeText;
        f.kp.goFields();
        EXPECT_EQ(f.kp.way(), Mode::Fields);
        f.input = c.draft;
        f.kp.finishGoFree();
        EXPECT_EQ(f.kp.mode(), Mode::Free);
        EXPECT_EQ(f.input, c.box);
        EXPECT_EQ(f.kp.convertedNote(), c.converted);
        EXPECT_EQ(f.kp.replaceOffered(), c.offered);
        if (c.offered) {
            f.kp.replaceWithAssembled();
            EXPECT_EQ(f.input, c.draft);
            EXPECT_TRUE(f.kp.convertedNote());
            EXPECT_FALSE(f.kp.replaceOffered());
        }
        // Back to the fields: the converted draft is not kept as own text, and without values
        // the box is emptied.
        f.kp.goFields();
        EXPECT_TRUE(f.input.isEmpty());
        EXPECT_FALSE(f.kp.assembled());
        f.kp.finishGoFree();
        EXPECT_EQ(f.input, c.again);
    }
}

TEST(KeypointWay, GoingFreeWithAnAssemblyPendingAssemblesAtOnceThenSwitches)
{
    UserDefaults::remove(u"rariz.kivo.vavad.keypointMode"_s);
    Fields f;
    LogTail log;
    ASSERT_TRUE(f.showSchema());
    f.kp.timings.assembleDelay = 10s;
    f.binding(u"party"_s).set(u"Ito"_s);
    ASSERT_TRUE(f.kp.assemblePending());
    f.kp.goFree();
    EXPECT_EQ(f.kp.mode(), Mode::Fields);
    ASSERT_TRUE(waitUntil([&] { return f.kp.mode() == Mode::Free; }, 3s));
    EXPECT_EQ(f.input, u"party=Ito"_s);
    EXPECT_TRUE(f.kp.convertedNote());
    EXPECT_EQ(log.starting(u"keypoints: way"_s), QStringList{u"keypoints: way fields -> free"_s});
    EXPECT_EQ(UserDefaults::string(u"rariz.kivo.vavad.keypointMode"_s), u"free"_s);

    // The way survives a restart; an unknown stored text reads as fields.
    EXPECT_EQ(KeypointFieldsModel().mode(), Mode::Free);
    UserDefaults::setString(u"rariz.kivo.vavad.keypointMode"_s, u"both"_s);
    EXPECT_EQ(KeypointFieldsModel().mode(), Mode::Fields);
    UserDefaults::remove(u"rariz.kivo.vavad.keypointMode"_s);
}

TEST(KeypointWay, SwitchingTheFormToKeyPointsShowsTheUsersDraftAsFreeText)
{
    UserDefaults::remove(u"rariz.kivo.vavad.keypointMode"_s);
    Fields f;
    f.keypointForm = false;
    ASSERT_TRUE(f.showSchema());
    f.input = u"my own draft"_s;
    f.keypointForm = true;
    f.kp.formChanged();
    EXPECT_EQ(f.kp.way(), Mode::Free);
    EXPECT_EQ(f.kp.mode(), Mode::Fields);
    EXPECT_FALSE(f.kp.assemblePending());
    EXPECT_EQ(f.input, u"my own draft"_s);

    // An empty box takes the assembly instead.
    Fields g;
    g.keypointForm = false;
    ASSERT_TRUE(g.showSchema());
    g.keypointForm = true;
    g.kp.formChanged();
    EXPECT_EQ(g.kp.way(), Mode::Fields);
    EXPECT_TRUE(g.kp.assemblePending());
}
