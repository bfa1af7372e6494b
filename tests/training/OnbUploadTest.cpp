// The upload route and masking against a stub engine: imports, removals, senders, the start
// rules, stale answers, the start's answers, and the masking calls.
#include "training/SessionTestSupport.h"

#include <QFileInfo>
#include <QMutex>

#include <functional>

using namespace Qt::StringLiterals;
using namespace TrainingTest;
using Phase = Onboarding::Phase;

namespace {

QJsonObject importBlock(qint64 units, qint64 counted, const QJsonArray& senders = {})
{
    return QJsonObject{{u"units"_s, units}, {u"counted_chars"_s, counted}, {u"min_any"_s, 100}, {u"senders"_s, senders}};
}

QJsonObject uploadSession(qint64 units, qint64 counted, const QJsonObject& extra = {})
{
    return sessionAnswer(u"u"_s, u"blog"_s, 0, 0, u"upload"_s, importBlock(units, counted), extra);
}

class Upload : public SessionFixture
{
};

TEST_F(Upload, ImportsRemovalsAndSendersSendWhatTheScreenHolds)
{
    StubEngine stub(47701, [](const StubRequest& r) {
        if (r.path == u"/api/onb/import"_s && r.jsonBody().contains(u"paste"_s)
            && r.jsonBody().value(u"paste"_s).toString().startsWith(u"refuse"_s))
            return json(400, R"({"error": "upload_unreadable"})");
        return json(200, uploadSession(2, 40));
    });
    Onboarding& onb = make(&stub.backend());
    adopt(uploadSession(1, 20, QJsonObject{{u"files"_s, QJsonArray{QJsonObject{{u"n"_s, 1}}}}}));
    LogTail log;

    // Only file URLs go; a drop of nothing else sends nothing.
    onb.addFiles({QUrl(u"https://example.invalid/x"_s)});
    EXPECT_FALSE(onb.importing());
    onb.addFiles({QUrl::fromLocalFile(u"/tmp/a.txt"_s), QUrl(u"https://example.invalid/x"_s),
                  QUrl::fromLocalFile(u"/tmp/mail"_s)});
    EXPECT_TRUE(onb.importing());
    onb.removeFile(1); // a second import while one runs is ignored
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(stub.requests(u"/api/onb/import"_s).size(), 1);
    EXPECT_EQ(stub.requests(u"/api/onb/import"_s)[0].jsonBody().value(u"paths"_s).toArray(),
              (QJsonArray{u"/tmp/a.txt"_s, u"/tmp/mail"_s}));
    EXPECT_TRUE(stub.requests(u"/api/onb/import/remove"_s).isEmpty());
    EXPECT_EQ(onb.upload().counted, 40);
    EXPECT_EQ(log.starting(u"onb: import "_s), QStringList{u"onb: import add 2 file(s) -> units=2 counted=40"_s});

    onb.removeFile(1);
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(stub.requests(u"/api/onb/import/remove"_s)[0].jsonBody().value(u"n"_s).toInt(), 1);

    // Senders: the picked ones, one changed, sorted.
    adopt(sessionAnswer(u"u"_s, u"blog"_s, 0, 0, u"upload"_s,
                        importBlock(1, 20, QJsonArray{QJsonObject{{u"addr"_s, u"c@x"_s}, {u"picked"_s, true}},
                                                      QJsonObject{{u"addr"_s, u"a@x"_s}, {u"picked"_s, true}},
                                                      QJsonObject{{u"addr"_s, u"b@x"_s}, {u"picked"_s, false}}})));
    onb.setSender(u"b@x"_s, true);
    ASSERT_TRUE(waitSettled());
    onb.setSender(u"c@x"_s, false);
    ASSERT_TRUE(waitSettled());
    const QList<StubRequest> senders = stub.requests(u"/api/onb/import/senders"_s);
    ASSERT_EQ(senders.size(), 2);
    EXPECT_EQ(senders[0].jsonBody().value(u"pick"_s).toArray(), (QJsonArray{u"a@x"_s, u"b@x"_s, u"c@x"_s}));
    // The second change starts from the engine's answer, which picked none.
    EXPECT_EQ(senders[1].jsonBody().value(u"pick"_s).toArray(), QJsonArray());

    // A refused paste stays in the box and its draft; a taken one empties both.
    onb.setPasteText(u"\n  refuse me  \n"_s);
    OnbStore::setPasteDraft(onb.pasteText(), u"u"_s);
    onb.addPaste();
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(onb.refusalKey(), u"upload_unreadable"_s);
    EXPECT_EQ(onb.pasteText(), u"\n  refuse me  \n"_s);
    EXPECT_TRUE(OnbStore::pasteDraft(u"u"_s));
    onb.setPasteText(u"\n  pasted words  \n"_s);
    onb.addPaste();
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(stub.requests(u"/api/onb/import"_s).last().jsonBody().value(u"paste"_s).toString(), u"pasted words"_s);
    EXPECT_EQ(onb.pasteText(), QString());
    EXPECT_FALSE(OnbStore::pasteDraft(u"u"_s));
    EXPECT_EQ(log.starting(u"onb: import paste"_s).last(), u"onb: import paste 12 chars -> units=2 counted=40"_s);
    // Blank boxes send nothing.
    onb.setPasteText(u" \n "_s);
    onb.addPaste();
    EXPECT_FALSE(onb.importing());
}

TEST_F(Upload, AnEntryAlreadyListedIsNotSentAgainUntilItsRowIsRemoved)
{
    // The engine's list: a row per path taken, named after its last piece; removals drop rows.
    QMutex guard;
    QJsonArray rows;
    qint64 next = 1;
    StubEngine stub(47709, [&](const StubRequest& r) {
        QMutexLocker lock(&guard);
        if (r.path == u"/api/onb/import"_s) {
            for (const QJsonValue& path : r.jsonBody().value(u"paths"_s).toArray())
                rows.append(QJsonObject{{u"n"_s, next++}, {u"name"_s, QFileInfo(path.toString()).fileName()}});
        } else if (r.path == u"/api/onb/import/remove"_s) {
            for (qsizetype i = rows.size() - 1; i >= 0; --i) {
                if (rows[i].toObject().value(u"n"_s).toInteger() == r.jsonBody().value(u"n"_s).toInteger())
                    rows.removeAt(i);
            }
        }
        return json(200, uploadSession(rows.size(), 20 * rows.size(), QJsonObject{{u"files"_s, rows}}));
    });
    Onboarding& onb = make(&stub.backend());
    adopt(uploadSession(0, 0));
    const QString old = u"/tmp/letters/old"_s;
    const auto sent = [&] {
        QStringList out;
        for (const StubRequest& r : stub.requests(u"/api/onb/import"_s))
            out << QString::fromUtf8(QJsonDocument(r.jsonBody().value(u"paths"_s).toArray()).toJson(QJsonDocument::Compact));
        return out.join(u' ');
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        QString sent;   // every import's paths so far
    };
    const QList<Step> steps{
        {"a folder and the same folder again in one choice",
         [&] { onb.addFiles({QUrl::fromLocalFile(old), QUrl::fromLocalFile(old + u'/')}); },
         uR"(["/tmp/letters/old"])"_s},
        {"the folder listed, chosen again", [&] { onb.addFiles({QUrl::fromLocalFile(old + u'/')}); },
         uR"(["/tmp/letters/old"])"_s},
        {"another folder of the same name", [&] { onb.addFiles({QUrl::fromLocalFile(u"/tmp/other/old"_s)}); },
         uR"(["/tmp/letters/old"] ["/tmp/other/old"])"_s},
        {"the folder listed beside a new file", [&] { onb.addFiles({QUrl::fromLocalFile(old), QUrl::fromLocalFile(u"/tmp/a.txt"_s)}); },
         uR"(["/tmp/letters/old"] ["/tmp/other/old"] ["/tmp/a.txt"])"_s},
        {"both rows of that name removed, the folder chosen again",
         [&] {
             onb.removeFile(1);
             ASSERT_TRUE(waitSettled());
             onb.removeFile(2);
             ASSERT_TRUE(waitSettled());
             onb.addFiles({QUrl::fromLocalFile(old)});
         },
         uR"(["/tmp/letters/old"] ["/tmp/other/old"] ["/tmp/a.txt"] ["/tmp/letters/old"])"_s},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_TRUE(waitSettled());
        EXPECT_EQ(sent().toStdString(), step.sent.toStdString());
    }
    EXPECT_EQ(onb.upload().files.size(), 2u) << "the list holds the folder and the file once each";
}

TEST_F(Upload, TheStartOpensAtTheFloorAndStaysClosedUntilMoreIsAdded)
{
    Onboarding& onb = make(nullptr);
    struct Row {
        const char* name;
        qint64 counted;
        std::optional<qint64> fired;
        const char* failure; // the watched run's failure key, or none
        bool storedOffered;
        bool useStored;
        bool runUsedStored;
        bool open;
    };
    const QList<Row> rows{
        {"one below the floor", 99, {}, nullptr, false, false, false, false},
        {"at the floor", 100, {}, nullptr, false, false, false, true},
        {"failed at 900, nothing added", 900, 900, "upload_too_little", false, false, false, false},
        {"failed at 900, one more", 901, 900, "upload_too_little", false, false, false, true},
        {"stored texts chosen anew", 900, 900, "upload_too_little", true, true, false, true},
        {"stored texts chosen again", 900, 900, "upload_too_little", true, true, true, false},
        {"failed for another reason", 900, 900, "training_purged", false, false, false, true},
    };
    for (const Row& row : rows) {
        QJsonObject extra{{u"stored_texts"_s, row.storedOffered}};
        if (row.fired)
            extra.insert(u"fired_counted"_s, *row.fired);
        adopt(uploadSession(1, row.counted, extra));
        onb.setUseStored(row.useStored);
        if (row.failure) {
            TrainStatus failed = TrainStatus::none(u"u"_s);
            failed.state = u"failed"_s;
            failed.errorKey = QString::fromLatin1(row.failure);
            failed.usedStored = row.runUsedStored;
            monitor->ingestForSelftest(failed);
        } else {
            monitor->forgetAll();
        }
        EXPECT_EQ(onb.canStartUpload(), row.open) << row.name;
        // The floor line names the same floor the start is judged by.
        EXPECT_EQ(onb.upload().minAny, 100) << row.name;
    }
    onb.host.appStrings = [] {
        return Strings(QHash<QString, QString>{{u"upload_floor_note"_s, u"at least {min_any}"_s}}, u"test"_s, u"en"_s,
                       QStringList{u"upload_floor_note"_s}, std::nullopt);
    };
    EXPECT_EQ(onb.floorLine(u"upload_floor_note"_s, {}), u"at least 100"_s);
}

TEST_F(Upload, TheStartTakesEveryAnswer)
{
    QString next;
    StubEngine stub(47702, [&next](const StubRequest& r) {
        if (r.path == u"/api/train"_s) {
            if (next == u"consent"_s)
                return json(403, R"({"error": "policy_consent_required"})");
            if (next == u"busy"_s)
                return json(409, R"({"error": "train_running"})");
            if (next == u"stored"_s)
                return json(400, R"({"error": "no_stored_texts"})");
            return json(200, R"({"ok": true})");
        }
        return json(200, R"({"signed_in": true})");
    });
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    const auto start = [&](const QString& answer) {
        next = answer;
        adopt(uploadSession(1, 200, QJsonObject{{u"stored_texts"_s, true}}));
        onb.setUseStored(true);
        onb.reallyStartUpload();
        EXPECT_TRUE(onb.sending());
        EXPECT_TRUE(waitSettled());
    };
    start(u"consent"_s);
    EXPECT_TRUE(onb.consentRefused());
    EXPECT_EQ(onb.refusalKey(), std::nullopt);
    EXPECT_EQ(onb.phase(), Phase::Upload);
    EXPECT_EQ(stub.requests(u"/api/train"_s)[0].jsonBody().value(u"use_stored"_s), QJsonValue(true));

    start(u"stored"_s);
    EXPECT_EQ(onb.refusalKey(), u"no_stored_texts"_s);
    EXPECT_FALSE(onb.useStored());
    EXPECT_FALSE(onb.consentRefused());

    start(u"busy"_s);
    EXPECT_EQ(onb.phase(), Phase::Done);
    EXPECT_EQ(monitor->sid(), u"u"_s);
    EXPECT_FALSE(onb.useStored());
    EXPECT_EQ(log.starting(u"onb: upload train refused "_s),
              (QStringList{u"onb: upload train refused 403 policy_consent_required"_s,
                           u"onb: upload train refused 400 no_stored_texts"_s}));
    EXPECT_EQ(log.starting(u"onb: upload training started at counted=200, watching"_s).size(), 1);
}

TEST_F(Upload, AnswersForASessionNoLongerOnScreenAreDropped)
{
    Gate gate;
    StubEngine stub(47703, [gate](const StubRequest&) {
        gate.wait();
        return json(200, uploadSession(9, 900));
    });
    Onboarding& onb = make(&stub.backend());
    adopt(uploadSession(1, 20));
    LogTail log;
    onb.addFiles({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
    onb.forgetSession();
    EXPECT_FALSE(onb.importing());
    gate.open();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return !log.starting(u"onb: an answer for a session that is no longer on screen is dropped"_s).isEmpty();
    }));
    EXPECT_EQ(onb.sid(), std::nullopt);
    EXPECT_EQ(onb.upload().counted, 0);
    EXPECT_TRUE(log.starting(u"onb: import "_s).isEmpty());
}

TEST_F(Upload, MaskingKeepsAddsAndRemovesOneCallAtATime)
{
    StubEngine stub(47704, [](const StubRequest& r) {
        const QJsonObject body = r.jsonBody();
        const QString op = body.value(u"op"_s).toString();
        if (op == u"find"_s)
            return json(200, R"({"n": 3})");
        // The engine's own limit on an added word.
        if (op == u"word_add"_s && body.value(u"w"_s).toString().size() > 60)
            return json(400, R"({"error": "mask_word_too_long"})");
        const QJsonObject masked{{u"n"_s, op == u"word_add"_s ? 7 : 5}, {u"kept"_s, op == u"keep"_s ? 1 : 0}};
        QJsonObject import = importBlock(1, 200);
        import.insert(u"masked"_s, masked);
        return json(200, sessionAnswer(u"u"_s, u"blog"_s, 0, 0, u"upload"_s, import));
    });
    Onboarding& onb = make(&stub.backend());
    adopt(uploadSession(1, 200));
    LogTail log;

    const OnbMaskedItem item{u"Tanaka"_s, u"person"_s, 2, false};
    onb.keepMasked(item, true);
    onb.keepMasked(item, true); // a second press while the first runs
    EXPECT_FALSE(onb.canStartUpload());
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(stub.requests(u"/api/onb/mask"_s).size(), 1);
    EXPECT_EQ(stub.requests(u"/api/onb/mask"_s)[0].jsonBody(),
              (QJsonObject{{u"sid"_s, u"u"_s}, {u"op"_s, u"keep"_s}, {u"w"_s, u"Tanaka"_s}, {u"k"_s, u"name"_s}}));
    EXPECT_EQ(log.starting(u"onb: mask"_s), QStringList{u"onb: mask keep -> masked=5 kept=1"_s});

    // A word of 60 characters is taken and its field emptied; one of 61 is refused and stays.
    int emptied = 0;
    onb.addMaskWord(QString(61, u'x'), u"company"_s, [&] { ++emptied; });
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(emptied, 0);
    EXPECT_EQ(onb.refusalKey(), u"mask_word_too_long"_s);
    onb.addMaskWord(QString(60, u'x'), u"company"_s, [&] { ++emptied; });
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(onb.upload().maskedPlaces, 7);

    onb.removeMaskWord(OnbMaskWord{u"ACME"_s, u"company"_s});
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(stub.requests(u"/api/onb/mask"_s).last().jsonBody().value(u"op"_s).toString(), u"word_remove"_s);

    // A masking call waits for a running import; the count asks beside anything.
    onb.addFiles({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
    onb.keepMasked(item, false);
    EXPECT_FALSE(onb.maskBusy());
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(TestSupport::runTask(onb.maskedLeft(u"ACME"_s)), std::optional<std::optional<qint64>>(3));
    adopt(sessionAnswer(u"u"_s, u"blog"_s, 0, 0));
    EXPECT_EQ(TestSupport::runTask(onb.maskedLeft(u"ACME"_s)), std::make_optional(std::optional<qint64>()));
}

} // namespace
