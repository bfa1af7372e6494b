// The style-training, document and key-point side of the engine client against the live
// reference engine: every kind of answer read by the application's own readers.
#include "engine/LiveEngine.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Live;

namespace {

// A file that cannot be opened gives an empty array, the same value as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dated notes, many enough to pass the training floor when pasted.
QString notes(int count)
{
    // The number closing each line keeps the lines different from one another. A line is 36
    // characters of text plus the bracketed day, so 41 to 43; notes(300) comes to 12,790
    // characters before the newlines, well over the 8000 that the training test checks for.
    QStringList lines;
    for (int n = 0; n < count; ++n)
        lines << u"記録の方法を変えてから二週間がたった。朝の確認にかかる時間は短くなった。(%1日目)"_s.arg(n);
    return lines.join(u'\n');
}

} // namespace

// The helpers here walk a session to the point where a test begins. The ones returning an optional
// stop at the first call that gives no answer, so a test needs a single ASSERT on the result. The
// two that write files put settings or records straight into the engine's state folder, past the
// client, to bring about states that ordinary calls would not produce on demand.
class LiveTrainingSide : public LiveEngine
{
protected:
    // A session of the "work_mail" use on the given route.
    static std::optional<QString> startSession(const QString& route)
    {
        // The order is start, use, route: the later calls need the session id the first one gives.
        // The route named in the answer is compared with the one asked for, so an engine that
        // answers but settles on another route also gives nullopt.
        const std::optional<QString> sid = live(s_backend->onbStart(u"ja"_s));
        if (!sid || !liveVoid(s_backend->onbUse(*sid, u"work_mail"_s)))
            return std::nullopt;
        const std::optional<OnbSession> routed = live(s_backend->onbRoute(*sid, route));
        if (!routed || routed->route != route)
            return std::nullopt;
        return sid;
    }

    // An upload session holding the pasted text.
    static std::optional<QString> uploadSession(const QString& paste)
    {
        const std::optional<QString> sid = startSession(u"upload"_s);
        // The file list is empty and the text goes in as the paste, so no file on disk is
        // involved.
        if (!sid || !live(s_backend->onbImport(*sid, {}, paste)))
            return std::nullopt;
        return sid;
    }

    // The training status once it is one of `states`.
    static std::optional<TrainStatus> waitTraining(const QString& sid, const QStringList& states)
    {
        // The last status polled is returned even when the wait runs out, because the result of
        // waitUntil is not looked at. A value therefore does not prove that one of `states` was
        // reached, and callers must check `state` themselves. A poll without an answer ends the
        // wait at once and comes back as nullopt.
        std::optional<TrainStatus> last;
        waitUntil([&] {
            last = live(s_backend->trainStatus(sid));
            return !last || states.contains(last->state);
        });
        return last;
    }

    // The engine's test settings, read by it at every request.
    static void setScenario(const QString& scenario)
    {
        // QSaveFile does not create folders, so the state folder is made first. It writes to a
        // temporary file and puts it in place on commit(), so the engine, which reads the settings
        // at every request, meets either the old file or the new one and not half of one. A failed
        // ASSERT in this void helper returns from the helper only; the calling test runs on with
        // the failure recorded.
        QDir().mkpath(engineStateDir());
        QSaveFile file(QDir(engineStateDir()).filePath(u"refengine-test.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{u"scenario"_s, scenario}}).toJson());
        ASSERT_TRUE(file.commit());
    }

    // A finished run's record as the engine keeps it, replaced whole.
    static void writeFailedRecord(const QString& sid, const QString& note)
    {
        // The run is dated as begun a minute ago and updated just now. No "retry" member is
        // written, so whatever the status says about retrying is worked out by the engine from the
        // rest. The "train" folder must exist already, as nothing here creates it; the one caller
        // writes after a training of the same session has finished.
        const double now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject record{{u"state"_s, u"failed"_s}, {u"stage"_s, u"learn"_s}, {u"started"_s, now - 60},
                                 {u"updated"_s, now},        {u"note"_s, note},         {u"pid"_s, 0},
                                 {u"sid"_s, sid}};
        QSaveFile file(QDir(engineStateDir()).filePath(u"train/"_s + sid + u".json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(record).toJson());
        ASSERT_TRUE(file.commit());
    }
};

// One pass over answers that need no training: the task list, a session before and after its first
// piece, the key-point schema and assembly, the guide, a file plan and the status of an unknown
// session.
TEST_F(LiveTrainingSide, SessionPieceSchemaGuideAndPlanRead)
{
    Backend& backend = *s_backend;
    for (const QString& lang : {u"ja"_s, u"en"_s}) {
        const std::optional<QJsonObject> tasks = live(backend.onbTasks(lang));
        ASSERT_TRUE(tasks.has_value()) << lang.toStdString();
        EXPECT_FALSE(tasks->isEmpty()) << lang.toStdString();
    }

    const std::optional<QString> sid = live(backend.onbStart(u"ja"_s));
    ASSERT_TRUE(sid.has_value());
    ASSERT_FALSE(sid->isEmpty());
    // Read before any piece is sent, so the zero here and the one further down show that the count
    // comes from the piece.
    const std::optional<OnbSession> fresh = live(backend.onbSession(*sid));
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->sid, *sid);
    EXPECT_EQ(fresh->lang, u"ja"_s);
    EXPECT_EQ(fresh->pieces, 0);

    // The length asked of draft() is the length the engine must count: 240 characters in the
    // piece's answer and again in the session. The target has to stay above it, since reaching the
    // target starts a training.
    const QString piece = draft(240);
    const std::optional<OnbPieceResult> written =
        live(backend.onbPiece(*sid, u"t1"_s, 1, std::nullopt, piece, 42));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->n, 1);
    EXPECT_EQ(written->chars, 240);
    EXPECT_GT(written->target, written->chars);
    // The session is read again because the piece's answer carries only its own counts. The route
    // now reads "write" although this test never called onbRoute.
    const std::optional<OnbSession> session = live(backend.onbSession(*sid));
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->pieces, 1);
    EXPECT_EQ(session->chars, 240);
    EXPECT_EQ(session->route, u"write"_s);

    // Two layers of optional keep two failures apart: the outer one is empty when the call gave no
    // answer, the inner one when an answer came but could not be read as a schema. The key-point
    // and guide calls below follow the same pattern, so both layers are asserted before anything
    // is dereferenced.
    const std::optional<std::optional<KPSchema>> schema = live(backend.kpSchema(std::nullopt));
    ASSERT_TRUE(schema.has_value());
    ASSERT_TRUE(schema->has_value()) << "the key-point schema did not read";
    ASSERT_FALSE((*schema)->fields.empty());
    // Each field gets the same phrase, so the test holds whatever fields the schema lists: the
    // phrase must turn up in the assembled text.
    QMap<QString, QString> values;
    for (const KPField& field : (*schema)->fields)
        values.insert(field.id, u"会議の日程を来週の火曜日に変更したい"_s);
    const std::optional<std::optional<KPAssembled>> assembled = live(backend.kpAssemble((*schema)->use, values));
    ASSERT_TRUE(assembled.has_value());
    ASSERT_TRUE(assembled->has_value()) << "the assembled key points did not read";
    EXPECT_TRUE((*assembled)->text.contains(u"会議の日程を来週の火曜日に変更したい"_s)) << (*assembled)->text.toStdString();
    EXPECT_GT((*assembled)->chars, 0);

    const std::optional<std::optional<GuideInfo>> guide = live(backend.guide(false));
    ASSERT_TRUE(guide.has_value());
    ASSERT_TRUE(guide->has_value()) << "the guide did not read";
    EXPECT_TRUE((*guide)->signedIn);

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"note.txt"_s);
    {
        // The inner block closes the file, and so flushes it, before the engine is asked to plan
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(draft(300).toUtf8());
    }
    const std::optional<FilesPlan> plan = live(backend.filesPlan({path}, u"ja"_s, u"plan-1"_s));
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->files.size(), 1u);
    EXPECT_EQ(plan->files[0].path, path);
    EXPECT_EQ(plan->files[0].ext, u".txt"_s);
    EXPECT_GT(plan->files[0].chars, 0);
    // The text streamed after an expectation is evaluated only when it fails, which here means the
    // error is present, so the dereference is sound.
    EXPECT_FALSE(plan->files[0].error.has_value()) << plan->files[0].error->toStdString();
    EXPECT_GE(plan->totalChars, plan->files[0].chars);
    // The plan has been answered by now; cancelling it by the same id still gives 200.
    EXPECT_EQ(live(backend.filesPlanCancel(u"plan-1"_s)), 200);

    // A session the engine never made has no training: read as "none", not as a refusal.
    const std::optional<TrainStatus> unknown = live(backend.trainStatus(u"onb-nothing"_s));
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->state, u"none"_s);
    EXPECT_EQ(unknown->sid, u"onb-nothing"_s);
}

// The write route from its first piece to the finished style: a piece refused for its length,
// pieces up to the target, the training that this sets off, and the places where the new style
// must then show.
TEST_F(LiveTrainingSide, WriteRouteWalkEndsInATrainedStyle)
{
    Backend& backend = *s_backend;
    const std::optional<QString> sid = startSession(u"write"_s);
    ASSERT_TRUE(sid.has_value());

    const std::optional<APIError> tooShort = refused(backend.onbPiece(*sid, u"t0"_s, 0, std::nullopt, u"短すぎる。"_s, 2));
    ASSERT_TRUE(tooShort.has_value());
    EXPECT_EQ(tooShort->code, 400);
    EXPECT_EQ(tooShort->key, u"input_too_short"_s);

    // Pieces until the target: the engine starts the training by itself.
    const QString piece = u"今日は朝から会議が続き、昼過ぎにようやく資料の見直しに取りかかった。"_s.repeated(8);
    std::optional<OnbPieceResult> result;
    int n = 0;
    // `result` is empty on the first pass, so at least one piece is sent. The loop ends on the
    // session's running total, not on the size of the last piece.
    while (!result || result->chars < result->target) {
        ASSERT_LT(n, 40) << "the target was never reached";
        // ++n numbers the tasks t1, t2 and so on, and the answer must count along. The refused t0
        // was not stored, or the first accepted piece would read as 2.
        result = live(backend.onbPiece(*sid, u"t%1"_s.arg(++n), 0, std::nullopt, piece, 30));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->n, n);
    }
    // This and the refused second start below must run while the training is still going, so
    // nothing slow belongs between the loop and them.
    const std::optional<TrainStatus> running = live(backend.trainStatus(*sid));
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->state, u"running"_s);
    EXPECT_FALSE(running->isFinished());

    const std::optional<APIError> busy = refused(backend.train(*sid, false, false));
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->code, 409);

    // "failed" is waited for as well, so a failed run ends the wait promptly and its error key
    // appears in the message.
    const std::optional<TrainStatus> done = waitTraining(*sid, {u"done"_s, u"failed"_s});
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->state, u"done"_s) << done->errorKey.value_or(QString()).toStdString();
    EXPECT_TRUE(done->isFinished());
    ASSERT_TRUE(done->selection.has_value());
    // Each accepted piece is one unit of the training material, so the number used equals the
    // number sent.
    EXPECT_EQ(done->selection->unitsUsed, n);

    const auto after = status();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(std::any_of(after->profiles.begin(), after->profiles.end(),
                            [&](const ProfileRef& ref) { return ref.sid == u"work-mail-1"_s; }))
        << "the trained style is not among the status's styles";
    const std::optional<std::optional<GuideInfo>> guide = live(backend.guide(true));
    ASSERT_TRUE(guide.has_value() && guide->has_value());
    EXPECT_TRUE((*guide)->hasVavad);
    ASSERT_TRUE((*guide)->train.has_value());
    EXPECT_EQ((*guide)->train->done, 1);
    ASSERT_TRUE((*guide)->train->styles.has_value());
    EXPECT_TRUE((*guide)->train->styles->has(u"work_mail"_s, u"ja"_s));
}

// Follows one import through its whole life: the default choice of senders, both ticked, one
// ticked, a row removed, the same row removed again. Each step builds on the state left by the one
// before, so the order matters.
TEST_F(LiveTrainingSide, UploadRowsSendersAndRemovalRead)
{
    Backend& backend = *s_backend;
    QTemporaryDir root;
    // The material lives in the temporary folder, which is deleted with `root`; `root` must
    // therefore outlast the import.
    const QJsonObject material = materialFolder(root.path());
    const QJsonObject paths = material.value(u"paths"_s).toObject();
    ASSERT_FALSE(paths.isEmpty());
    const std::optional<QString> sid = startSession(u"upload"_s);
    ASSERT_TRUE(sid.has_value());

    // The order of handing over fixes the row numbers: txt is 1, md 2, docx 3, eml 4, mbox 5 and
    // pdf 6. The expected rows and the removal of row 4 below rely on it.
    QStringList handed;
    for (const QString& key : {u"txt"_s, u"md"_s, u"docx"_s, u"eml"_s, u"mbox"_s, u"pdf"_s})
        handed << paths.value(key).toString();
    const std::optional<OnbSession> imported = live(backend.onbImport(*sid, handed, std::nullopt), 60s);
    ASSERT_TRUE(imported.has_value());
    ASSERT_TRUE(imported->upload.has_value()) << "an upload session without its block";
    // The mail says Yamada is the user (the mbox is all theirs, Sato's mail is addressed to
    // them): Sato's mail is left out until ticked.
    const std::vector<OnbSender> byDefault{{u"sato@example.com"_s, 1, false}, {u"yamada@example.com"_s, 4, true}};
    EXPECT_TRUE(imported->upload->senders == byDefault);
    EXPECT_EQ(imported->upload->excluded, (QMap<QString, qint64>{{u"sender"_s, 1}}));
    // The list is the whole set of ticked senders, not an addition to it: the later call naming
    // only Yamada unticks Sato again.
    const std::optional<OnbSession> both =
        live(backend.onbImportSenders(*sid, {u"yamada@example.com"_s, u"sato@example.com"_s}));
    ASSERT_TRUE(both.has_value() && both->upload.has_value());
    const OnbUpload& upload = *both->upload;

    // Keeps the parts of a file row that can be known beforehand. The exact length is reduced to
    // whether anything was counted.
    struct Row
    {
        qint64 n;
        QString type;
        bool counted;
        std::optional<QString> error;
        bool operator==(const Row&) const = default;
    };
    // A row's length is in the session's unit (characters here), so the rows add up to the total.
    std::vector<Row> rows;
    qint64 rowUnits = 0;
    for (const OnbFile& file : upload.files) {
        rows.push_back({file.n, file.type, file.units > 0, file.error});
        rowUnits += file.units;
    }
    // The unsupported PDF still gets a row and a number; it carries an error and counts for
    // nothing.
    const std::vector<Row> expected{{1, u"txt"_s, true, std::nullopt},  {2, u"md"_s, true, std::nullopt},
                                    {3, u"docx"_s, true, std::nullopt}, {4, u"eml"_s, true, std::nullopt},
                                    {5, u"mbox"_s, true, std::nullopt}, {6, u"pdf"_s, false, u"unsupported"_s}};
    EXPECT_TRUE(rows == expected);
    EXPECT_EQ(rowUnits, upload.counted);
    EXPECT_TRUE(std::all_of(upload.files.begin(), upload.files.end(),
                            [](const OnbFile& file) { return file.name.has_value(); }));
    // With both senders ticked there are 8 texts. Leaving out Sato's single mail gives 8 - 1 = 7
    // further down.
    EXPECT_EQ(upload.units, 8);
    EXPECT_GT(upload.chars, 0);
    EXPECT_EQ(upload.counted, upload.chars);
    EXPECT_EQ(upload.boilerLines, 1);
    // What that line held, in the session's unit, for the page's line: some, and less than taken.
    ASSERT_TRUE(upload.boilerUnits.has_value());
    EXPECT_GT(*upload.boilerUnits, 0);
    EXPECT_LT(*upload.boilerUnits, upload.counted);
    EXPECT_EQ(upload.minAny, 8000);
    EXPECT_EQ(upload.cap, 200000);
    EXPECT_FALSE(upload.storedTexts);
    const std::vector<OnbSender> senders{{u"sato@example.com"_s, 1, true}, {u"yamada@example.com"_s, 4, true}};
    EXPECT_TRUE(upload.senders == senders);

    // Picking one sender leaves the other's mail out, for the reason "sender".
    const std::optional<OnbSession> picked = live(backend.onbImportSenders(*sid, {u"yamada@example.com"_s}));
    ASSERT_TRUE(picked.has_value() && picked->upload.has_value());
    EXPECT_EQ(picked->upload->excluded, (QMap<QString, qint64>{{u"sender"_s, 1}}));
    EXPECT_EQ(picked->upload->units, 7);
    // An unticked sender stays in the list with `picked` off, so it can be ticked again.
    ASSERT_EQ(picked->upload->senders.size(), 2u);
    EXPECT_FALSE(picked->upload->senders[0].picked);
    EXPECT_TRUE(picked->upload->senders[1].picked);

    // Taking the mail folder's row out takes its texts out; it is gone for a second remove.
    const std::optional<OnbSession> removed = live(backend.onbImportRemove(*sid, 4));
    ASSERT_TRUE(removed.has_value() && removed->upload.has_value());
    std::vector<qint64> left;
    for (const OnbFile& file : removed->upload->files)
        left.push_back(file.n);
    EXPECT_EQ(left, (std::vector<qint64>{1, 2, 3, 5, 6}));
    EXPECT_EQ(removed->upload->units, 5);
    const std::optional<APIError> again = refused(backend.onbImportRemove(*sid, 4));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->code, 404);

    // With material held, the write route is closed to this session.
    const std::optional<APIError> write = refused(backend.onbRoute(*sid, u"write"_s));
    ASSERT_TRUE(write.has_value());
    EXPECT_EQ(write->code, 409);
}

// The count of hidden places is traced through every edit: 5 at first, 4 once the manager's name
// is kept, 5 with a word added, 4 with it removed. Each expectation depends on the edits before
// it.
TEST_F(LiveTrainingSide, MaskingOnALetterReads)
{
    Backend& backend = *s_backend;
    QTemporaryDir root;
    const QJsonObject material = materialFolder(root.path());
    const QString company = material.value(u"company"_s).toString();
    const QString manager = material.value(u"manager"_s).toString();
    ASSERT_FALSE(company.isEmpty());
    const std::optional<QString> sid = uploadSession(material.value(u"letter"_s).toString());
    ASSERT_TRUE(sid.has_value());

    // Folds "no answer" and "no upload block" into one nullopt. The block is returned by value
    // because the session passed in is a temporary that is gone after the statement.
    const auto upload = [&](const std::optional<OnbSession>& session) -> std::optional<OnbUpload> {
        if (!session || !session->upload)
            return std::nullopt;
        return session->upload;
    };
    const std::optional<OnbUpload> first = upload(live(backend.onbSession(*sid)));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->maskedPlaces, 5);
    EXPECT_EQ(first->maskedKept, 0);
    // A masked item is found by word and kind together, as the same word can be hidden both as a
    // company and as a name.
    const auto item = [&](const OnbUpload& block, const QString& word, const QString& kind) {
        const auto it = std::find_if(block.maskedItems.begin(), block.maskedItems.end(),
                                     [&](const OnbMaskedItem& i) { return i.w == word && i.kind == kind; });
        return it == block.maskedItems.end() ? std::nullopt : std::optional<OnbMaskedItem>(*it);
    };
    ASSERT_TRUE(item(*first, company, u"company"_s).has_value()) << "the company was not hidden";
    const std::optional<OnbMaskedItem> person = item(*first, manager, u"name"_s);
    ASSERT_TRUE(person.has_value()) << "the manager's name was not hidden";
    EXPECT_FALSE(person->kept);

    // Keeping a word shows it again: its place leaves the hidden count (5 to 4) and goes to the
    // kept one (0 to 1). The item itself stays in the list, flagged as kept.
    const std::optional<OnbUpload> kept = upload(live(backend.onbMask(*sid, u"keep"_s, manager, person->kind)));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->maskedKept, 1);
    EXPECT_EQ(kept->maskedPlaces, 4);
    EXPECT_TRUE(item(*kept, manager, u"name"_s).value_or(OnbMaskedItem()).kept);

    const QString phrase = u"共有しました"_s;
    // The search finds the phrase once, which matches the single place that adding it as a word
    // then hides, 4 to 5.
    EXPECT_EQ(live(backend.onbMaskFind(*sid, phrase)), 1);
    const std::optional<OnbUpload> added = upload(live(backend.onbMask(*sid, u"word_add"_s, phrase, u"name"_s)));
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->maskedPlaces, 5);
    EXPECT_TRUE(added->maskWords == (std::vector<OnbMaskWord>{{phrase, u"name"_s}}));
    const std::optional<OnbUpload> dropped = upload(live(backend.onbMask(*sid, u"word_remove"_s, phrase, std::nullopt)));
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->maskedPlaces, 4);
    EXPECT_TRUE(dropped->maskWords.empty());
    const std::optional<OnbUpload> unkept = upload(live(backend.onbMask(*sid, u"unkeep"_s, manager, u"name"_s)));
    ASSERT_TRUE(unkept.has_value());
    EXPECT_EQ(unkept->maskedKept, 0);

    // 61 characters is one past the limit, so this meets the boundary itself and not merely some
    // long word.
    const std::optional<APIError> long61 = refused(backend.onbMask(*sid, u"word_add"_s, u"あ"_s.repeated(61), u"name"_s));
    ASSERT_TRUE(long61.has_value()) << "a word over 60 characters was taken";
    EXPECT_EQ(long61->code, 400);
}

// First the refusals, then a real training on the same session, then records written by hand over
// the one it left.
TEST_F(LiveTrainingSide, TrainingRefusalsInOrderAndRecordsRead)
{
    Backend& backend = *s_backend;
    const std::optional<QString> little = uploadSession(draft(200));
    ASSERT_TRUE(little.has_value());
    struct Case
    {
        bool useStored;
        int code;
        QString key;
    };
    // Both cases use the same session of 200 characters, which is too little either way. Asking
    // for stored texts still reports that there are none, so that check comes before the one on
    // length.
    for (const Case& c : {Case{true, 400, u"no_stored_texts"_s}, Case{false, 400, u"upload_too_little"_s}}) {
        const std::optional<APIError> error = refused(backend.train(*little, c.useStored, false));
        ASSERT_TRUE(error.has_value()) << c.key.toStdString();
        EXPECT_EQ(error->code, c.code) << c.key.toStdString();
        EXPECT_EQ(error->key, c.key);
    }

    const std::optional<QString> enough = uploadSession(notes(300));
    ASSERT_TRUE(enough.has_value());
    // The setting is taken back right after the one call that needs it and before the asserts. A
    // failing ASSERT leaves the test at once, and the scenario would otherwise stay in the file
    // for the requests that follow.
    setScenario(u"no_consent"_s);
    const std::optional<APIError> consent = refused(backend.train(*enough, false, false));
    setScenario(QString());
    ASSERT_TRUE(consent.has_value());
    EXPECT_EQ(consent->code, 403);
    EXPECT_EQ(consent->key, u"policy_consent_required"_s);
    // The refused start leaves no run behind, so the state is "none", yet the status keeps the
    // reason in its error key.
    const std::optional<TrainStatus> blocked = live(backend.trainStatus(*enough));
    ASSERT_TRUE(blocked.has_value());
    EXPECT_EQ(blocked->state, u"none"_s);
    EXPECT_EQ(blocked->errorKey, u"policy_consent_required"_s);

    // The same session can be trained once the scenario is gone: the earlier refusal does not
    // stick to it.
    ASSERT_TRUE(liveVoid(backend.train(*enough, false, false)));
    const std::optional<TrainStatus> done = waitTraining(*enough, {u"done"_s, u"failed"_s});
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->state, u"done"_s);
    const std::optional<OnbSession> session = live(backend.onbSession(*enough));
    ASSERT_TRUE(session.has_value() && session->upload.has_value());
    // A missing count becomes 0 and so fails against 8000, the smallest amount a training takes.
    EXPECT_GE(session->upload->firedCounted.value_or(0), 8000);

    // The record the engine keeps is what the status reads, whoever wrote it.
    struct Written
    {
        QString note;
        bool retry;
    };
    // The note comes back as the error key and also decides `retry`, which the record does not
    // contain: too little material cannot be retried as it stands, while a failed training can.
    for (const Written& w : {Written{u"upload_too_little"_s, false}, Written{u"train_failed"_s, true}}) {
        writeFailedRecord(*enough, w.note);
        const std::optional<TrainStatus> failed = live(backend.trainStatus(*enough));
        ASSERT_TRUE(failed.has_value()) << w.note.toStdString();
        EXPECT_EQ(failed->state, u"failed"_s);
        EXPECT_TRUE(failed->isFinished());
        EXPECT_EQ(failed->errorKey, w.note);
        EXPECT_EQ(failed->retry, w.retry) << w.note.toStdString();
    }
}

// Runs a job over three readable documents and one PDF, and checks the outputs, the rows and that
// the sources keep their bytes.
TEST_F(LiveTrainingSide, FileJobWritesOutputsBesideItsSources)
{
    Backend& backend = *s_backend;
    QTemporaryDir root;
    const QJsonObject paths = materialFolder(root.path()).value(u"paths"_s).toObject();
    QStringList documents;
    for (const QString& key : {u"txt"_s, u"md"_s, u"docx"_s, u"pdf"_s})
        documents << paths.value(key).toString();
    // Taken before the refused starts as well, so a source altered by any of the calls below would
    // show at the end.
    QMap<QString, QByteArray> before;
    for (const QString& path : documents)
        before.insert(path, fileBytes(path));

    // A suffix that could leave the folder is refused before anything is written.
    for (const QString& suffix : {u"/x"_s, u".."_s, u"a\\b"_s}) {
        const std::optional<APIError> error = refused(backend.filesStart(documents, u"ja"_s, suffix, std::nullopt));
        ASSERT_TRUE(error.has_value()) << suffix.toStdString();
        EXPECT_EQ(error->code, 400) << suffix.toStdString();
    }

    ASSERT_TRUE(liveVoid(backend.filesStart(documents, u"ja"_s, u"_out"_s, u"_out_partial"_s)));
    std::optional<FilesJob> job;
    // The wait also ends when a poll gives no answer, and then waitUntil still returns true; that
    // is why `job` is asserted separately afterwards.
    ASSERT_TRUE(waitUntil([&] {
        job = live(backend.filesJob());
        return !job || job->state != u"running"_s;
    }, 30s));
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->state, u"done"_s) << job->error.value_or(QString()).toStdString();
    EXPECT_FALSE(job->local);
    EXPECT_EQ(job->totalFiles, 4);
    ASSERT_EQ(job->files.size(), 4u);
    // One file that fails does not fail the job: its state is "done" with 3 of 4 saved.
    EXPECT_EQ(job->saved(), 3);
    // Rows come in the order in which the documents were handed over, so the first three are the
    // readable ones and index 3 is the PDF.
    for (std::size_t i = 0; i < 3; ++i) {
        const FilesJob::File& row = job->files[i];
        EXPECT_EQ(row.path, documents[qsizetype(i)]);
        EXPECT_EQ(row.state, u"saved"_s) << row.name.toStdString();
        ASSERT_TRUE(row.outPath.has_value()) << row.name.toStdString();
        const QFileInfo out(*row.outPath);
        EXPECT_TRUE(out.isFile()) << row.outPath->toStdString();
        EXPECT_EQ(out.absolutePath(), QFileInfo(row.path).absolutePath());
        // completeBaseName() is the name up to its last dot, so for "note_out.txt" it is
        // "note_out": the suffix goes before the extension.
        EXPECT_TRUE(out.completeBaseName().endsWith(u"_out"_s)) << row.outPath->toStdString();
    }
    EXPECT_EQ(job->files[3].state, u"failed"_s);
    EXPECT_EQ(job->files[3].error, u"files_error_unsupported"_s);
    EXPECT_FALSE(job->files[3].outPath.has_value());
    for (const QString& path : documents)
        EXPECT_EQ(fileBytes(path), before.value(path)) << "the source changed: " << path.toStdString();

    // Clearing drops the finished job, and the next read gives an idle one without rows.
    ASSERT_TRUE(liveVoid(backend.filesClear()));
    const std::optional<FilesJob> idle = live(backend.filesJob());
    ASSERT_TRUE(idle.has_value());
    EXPECT_EQ(idle->state, u"idle"_s);
    EXPECT_TRUE(idle->files.empty());
}

// The owner read with the values has to be handed back when saving; that is how the engine tells
// whose values they are.
TEST_F(LiveTrainingSide, KeyPointValuesBelongToTheirAccount)
{
    Backend& backend = *s_backend;
    // Nothing may have been stored for this account before the test, since the first read expects
    // no values.
    const std::optional<std::optional<KPStoredValues>> empty = live(backend.kpValuesPage());
    ASSERT_TRUE(empty.has_value() && empty->has_value());
    EXPECT_TRUE((*empty)->values.isEmpty());
    EXPECT_FALSE((*empty)->accountLoading);
    ASSERT_TRUE((*empty)->owner.has_value()) << "the values name no owner";
    const QString owner = *(*empty)->owner;

    // The outer key is the use, the inner one the field of that use.
    const KPValues values{{u"work_mail"_s, {{u"party"_s, u"山田様"_s}, {u"subject"_s, u"勉強会のご案内"_s}}},
                          {u"blog"_s, {{u"title"_s, u"雨の日の散歩"_s}}}};
    EXPECT_EQ(live(backend.kpValuesSave(values, owner)), 200);
    const std::optional<std::optional<KPStoredValues>> stored = live(backend.kpValuesPage());
    ASSERT_TRUE(stored.has_value() && stored->has_value());
    EXPECT_EQ((*stored)->values, values);
    EXPECT_EQ((*stored)->owner, owner);

    // Values typed under another account never land in this one's store.
    for (const std::optional<QString>& other : {std::optional<QString>(u"someone-else"_s), std::optional<QString>()}) {
        EXPECT_EQ(live(backend.kpValuesSave(KPValues{}, other)), 409) << other.value_or(u"(none)"_s).toStdString();
    }
    const std::optional<std::optional<KPStoredValues>> still = live(backend.kpValuesPage());
    ASSERT_TRUE(still.has_value() && still->has_value());
    EXPECT_EQ((*still)->values, values);

    // A blog title is its own line; only party and self filled is too short.
    const std::optional<std::optional<KPAssembled>> blog =
        live(backend.kpAssemble(u"blog"_s, {{u"title"_s, u"雨の日の散歩"_s}, {u"events"_s, u"駅まで歩いた\n傘を忘れた"_s}}));
    ASSERT_TRUE(blog.has_value() && blog->has_value());
    EXPECT_EQ((*blog)->text, u"- 題: 雨の日の散歩\n- 駅まで歩いた\n- 傘を忘れた"_s);
    const std::optional<std::optional<KPAssembled>> thin =
        live(backend.kpAssemble(u"work_mail"_s, {{u"party"_s, u"山田様"_s}, {u"self"_s, u"佐藤"_s}}));
    // Too little content is not a refused call: the answer reads normally and gives the reason in
    // its `error`.
    ASSERT_TRUE(thin.has_value() && thin->has_value());
    EXPECT_EQ((*thin)->error, u"too_short"_s);
}
