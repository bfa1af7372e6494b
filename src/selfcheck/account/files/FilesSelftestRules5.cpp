// Round five of the rules: a row's own reason against the job's, the save note in every UI
// language, which runs count as the person's app, and the test build's engine sweep.
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/FileKeys.h"
#include "core/Strings.h"
#include "engine/Backend.h"
#include "engine/answers/FilesRules.h"
#include "engine/answers/StatusSnapshot.h"
#include "selfcheck/account/AccountSelftest.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/account/files/FilesRows.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Reasons = QList<std::optional<QString>>;

// Differs from files_error_failed on purpose. A row with files_error_failed therefore has a reason
// of its own in the jobs below, although that key can be a whole job's reason elsewhere.
const QString jobReason = u"status_error_generic"_s;
const QString stateVariable = u"KIVO_VAVAD_STATE_DIR"_s;
// A marker value: ownState() plants it and afterwards compares, to see whether the variable was
// replaced or left alone.
const QString sharedState = u"/the/shared/app/state"_s;

// Absent reasons are written out too, so the printed list has one entry for each row and can be
// read by index against the expected one.
QStringList reasonTexts(const Reasons& reasons)
{
    QStringList written;
    for (const std::optional<QString>& reason : reasons)
        written.append(CheckText::optionalText(reason));
    return written;
}

// The state-line key and the reason under each row of a job.
std::pair<QStringList, Reasons> rowsOf(const FilesJob& job)
{
    // Keys and reasons are gathered in one pass, so index n in either list belongs to row n of the
    // job.
    QStringList keys;
    Reasons reasons;
    for (const FilesJob::File& row : job.files) {
        keys.append(FilesRules::stateLine(row, job).key);
        reasons.append(FilesRules::rowReason(row, job));
    }
    return {keys, reasons};
}

void ownReasons()
{
    // Row 0 carries the job's own reason and the others carry a different one or none. Failed and
    // partial rows are mixed, because a reason of its own must show under both.
    const FilesJob ended(u"error"_s, jobReason,
                         {filesRow(u"/x/a.pdf"_s, u"failed"_s, std::nullopt, jobReason),
                          filesRow(u"/x/b.pdf"_s, u"failed"_s, std::nullopt, u"files_error_save_failed"_s),
                          filesRow(u"/x/c.docx"_s, u"failed"_s, std::nullopt, u"files_error_failed"_s),
                          filesRow(u"/x/d.docx"_s, u"partial"_s, u"/x/d-out.docx"_s, u"files_error_failed"_s),
                          filesRow(u"/x/e.docx"_s, u"partial"_s, u"/x/e-out.docx"_s),
                          filesRow(u"/x/f.docx"_s, u"failed"_s, std::nullopt, u"files_error_save_failed"_s)},
                         false);
    const auto [keys, reasons] = rowsOf(ended);
    // Five keys for six rows: the comparison below drops row 0 with mid(1), since that row shares
    // the job's reason and is not what this check is about. Its reason is still compared in the
    // next check.
    const QStringList expectedKeys{u"files_state_failed"_s, u"files_state_failed"_s, u"files_state_partial"_s,
                                   u"files_state_partial"_s, u"files_state_failed"_s};
    FilesSelftest::check(keys.mid(1) == expectedKeys,
                         u"own reason: a row with its own reason says failed ("_s + CheckText::list(keys) + u")"_s);
    // Row 0 gives none because its reason is the job's. Rows 2 and 3 show files_error_failed,
    // since the job ended with status_error_generic; row 4 was given no reason and gets none from
    // the job.
    const Reasons expectedReasons{std::nullopt,           u"files_error_save_failed"_s, u"files_error_failed"_s,
                                  u"files_error_failed"_s, std::nullopt,               u"files_error_save_failed"_s};
    FilesSelftest::check(reasons == expectedReasons,
                         u"own reason: the row's own reason is under it, the job's is not ("_s
                             + CheckText::plainList(reasonTexts(reasons)) + u")"_s);

    // A stopped job with no reason. Rows 1 and 3 both carry a reason, but only row 1 has state
    // failed; row 3 was stopped, and its reason must stay hidden.
    const FilesJob stopped(u"stopped"_s, std::nullopt,
                           {filesRow(u"/x/a.docx"_s, u"stopped"_s),
                            filesRow(u"/x/b.pdf"_s, u"failed"_s, std::nullopt, u"files_error_save_failed"_s),
                            filesRow(u"/x/c.pdf"_s, u"failed"_s),
                            filesRow(u"/x/d.docx"_s, u"stopped"_s, std::nullopt, u"files_error_failed"_s)},
                           false);
    const auto [stopKeys, stopReasons] = rowsOf(stopped);
    // Only the keys of rows 1 and 3 are compared, the two with a reason, while the reasons are
    // compared for all four. Row 2 failed without a reason and must show none instead of a made-up
    // one.
    FilesSelftest::check(stopKeys[1] == u"files_state_failed"_s && stopKeys[3] == u"files_state_stopped"_s
                             && stopReasons == Reasons{std::nullopt, u"files_error_save_failed"_s, std::nullopt,
                                                       std::nullopt},
                         u"own reason, a stop: a stop's failed save says failed, its reason ("_s
                             + CheckText::list(stopKeys) + u")"_s);

    // The job has no files, and the two loose rows are judged against it all the same: the answer
    // comes from the row and from the job's own state and reason, not from finding the row in its
    // list.
    const FilesJob emptyStop(u"stopped"_s, std::nullopt, {}, false);
    const FilesJob::File g = filesRow(u"/x/g"_s, u"failed"_s);
    const FilesJob::File h = filesRow(u"/x/h"_s, u"failed"_s, std::nullopt, jobReason);
    // Only whether there is a reason is tested here. Row h carries status_error_generic, which
    // would be held back under the job that ended with it, but a stopped job without a reason says
    // it nowhere else.
    FilesSelftest::check(!FilesRules::rowReason(ended.files[0], ended) && FilesRules::rowReason(ended.files[1], ended)
                             && !FilesRules::rowReason(g, stopped) && FilesRules::rowReason(h, emptyStop),
                         u"own reason: the job's reason is not the row's own only while the job ended with it"_s);
    // The list says a job's reason at its end only when the job failed: under a stop that carries
    // the same reason, the row still says it.
    const FilesJob stopWithReason(u"stopped"_s, jobReason, {}, false);
    // Compared as an optional, so an absent reason fails here and is not taken for an empty text.
    // Matching reasons alone don't hide the row's; the job must also have failed.
    FilesSelftest::check(FilesRules::rowReason(h, stopWithReason) == jobReason,
                         u"own reason: a stopped job with the row's reason leaves it under the row"_s);
}

void copyRows()
{
    const QString retired = u"files_shutdown_saving"_s;
    // pending() must be empty as a whole, so any key left waiting there fails this check too,
    // whatever its name. The retired key is then looked for in both lists that could still ask for
    // it.
    FilesSelftest::check(FileKeys::pending().isEmpty() && !Strings::required().contains(retired)
                             && !FileKeys::all().contains(retired),
                         u"words: files_shutdown_saving is not the Mac's"_s);

    const QString key = u"files_confirm_note_save"_s;
    QStringList bad;
    for (const QString& code : AppLanguage::available()) {
        const Strings strings = Strings::load(u"app_strings"_s, Strings::required(), code);
        const QString text = strings.t(key);
        // A text may be found and still be listed as borrowed, in which case this language doesn't
        // count as having its own. That is why a non-empty answer from t() is not enough.
        const bool own = strings.values().contains(key) && !strings.borrowed().contains(key);
        if (!own || text.isEmpty() || text.contains(u'{') || text.contains(u'〔'))
            bad.append(code + u':' + key);
    }
    // The languages that failed are gathered and reported together, so one run names them all. The
    // number in the words comes from the list itself and follows when a language is added.
    FilesSelftest::check(bad.isEmpty(), u"words: the changed save note in all "_s
                                            + QString::number(AppLanguage::available().size()) + u" languages ("_s
                                            + CheckText::list(bad) + u")"_s);
}

void personsAppRows()
{
    // The first four fields are the arguments of AppPaths::personsApp(), in its order, and the
    // last is the answer wanted. Two neighbouring bools are easily swapped in a new row without
    // the compiler noticing.
    struct Row
    {
        QString folder;
        bool mock;
        bool selftest;
        std::optional<QString> supportOverride;
        bool expected;
    };
    const QString persons = AppPaths::personsFolderName.toString();
    // The first row is the plain case. The second shows that an override with no text counts as no
    // override. Each later row changes one thing, mock, selftest, override or folder, and that one
    // change must be enough to turn the answer to false.
    const QList<Row> rows{{persons, false, false, std::nullopt, true},
                          {persons, false, false, QString(), true},
                          {persons, true, false, std::nullopt, false},
                          {persons, false, true, std::nullopt, false},
                          {persons, false, false, u"/tmp/x"_s, false},
                          {AppPaths::testBuildFolderName.toString(), false, false, std::nullopt, false},
                          {u"rariz.kivo.vavad.labtest"_s, false, false, std::nullopt, false}};
    QStringList other;
    for (const Row& row : rows) {
        // A failing row is reported by its folder, which the first five rows share; to find which
        // one it was, count the entries and try the flags.
        if (AppPaths::personsApp(row.folder, row.mock, row.selftest, row.supportOverride) != row.expected)
            other.append(row.folder);
    }
    FilesSelftest::check(other.isEmpty(), u"test build: the person's app only as the person runs it ("_s
                                              + CheckText::list(other) + u")"_s);

    // The table above passes its inputs in; this asks about the running process. The answer is fed
    // straight into keychainService(), so the two rules are checked together as a start would use
    // them.
    const bool runIsPersons = AppPaths::isPersonsApp();
    FilesSelftest::check(!runIsPersons
                             && AppPaths::keychainService(runIsPersons, std::nullopt)
                                 == AppPaths::testKeychainService.toString(),
                         u"test build: this selftest run gets the test name whatever the build"_s);
}

// Empty in two cases: the text is not readable as JSON, or the snapshot refuses the value. Callers
// that allow a refusal must test the result before looking inside.
std::optional<StatusSnapshot> statusOf(const QString& text)
{
    const std::optional<QJsonValue> value = FilesSelftest::json(text);
    return value ? StatusSnapshot::fromJson(*value) : std::nullopt;
}

QString flags(const QList<bool>& values)
{
    QStringList written;
    for (const bool value : values)
        written.append(CheckText::flag(value));
    return CheckText::plainList(written);
}

void sweepRows()
{
    const std::optional<StatusSnapshot> first = statusOf(u"{\"model_ok\": true, \"token_store\": \"test\"}"_s);
    const std::optional<StatusSnapshot> second = statusOf(u"{\"model_ok\": true}"_s);
    const std::optional<StatusSnapshot> third = statusOf(u"{\"model_ok\": true, \"token_store\": 1}"_s);
    // The first status must be read, with its store. For the other two either outcome is accepted,
    // the whole status refused or read without a store; what must not happen is that a number such
    // as 1 turns into a store name.
    FilesSelftest::check(first && first->tokenStore == u"test"_s && (!second || !second->tokenStore)
                             && (!third || !third->tokenStore),
                         u"token_store: read from the status (absent or not a string: none)"_s);

    const QList<std::optional<QString>> notCloud{std::nullopt, u"real"_s, u"file"_s};
    bool usesOthers = true;
    for (const std::optional<QString>& store : notCloud) {
        // Three stores with two engines make six pairs, and one refusal keeps usesOthers false to
        // the end. Mind the argument order: uses() takes the store first, testBuildAccepts() the
        // engine first, and both are optional strings, so a swap would compile.
        for (const std::optional<QString>& engine : {std::optional<QString>(u"local"_s), std::optional<QString>()})
            usesOthers = usesOthers && Backend::uses(store, engine, true, false)
                && FilesSelftest::testBuildAccepts(engine, store);
    }
    // Even the store "real" is accepted here, because the engine is local or not named. The same
    // store with the cloud engine is refused in the next check.
    FilesSelftest::check(usesOthers,
                         u"sweep: a test build uses a server that is not the cloud engine (an older local one too)"_s);

    // The order fixes the meaning of each position in the answer lists below: none, real, test,
    // file, keychain.
    const QList<std::optional<QString>> stores{std::nullopt, u"real"_s, u"test"_s, u"file"_s, u"keychain"_s};
    // The engine stays cloud for the whole series, so only the store, the build and the mock flag
    // decide.
    const auto series = [&](bool testBuild, bool mock) {
        QList<bool> answers;
        for (const std::optional<QString>& store : stores)
            answers.append(Backend::uses(store, u"cloud"_s, testBuild, mock));
        return answers;
    };
    const QList<bool> persons = series(false, false);
    const QList<bool> testBuild = series(true, false);
    const QList<bool> testMock = series(true, true);
    // A test build answers yes at positions 2 and 3, test and file. Mock mode adds only position
    // 0, where no store is named; real and keychain stay refused. The person's app is not held
    // back by the store at all.
    FilesSelftest::check(persons == QList<bool>{true, true, true, true, true}
                             && testBuild == QList<bool>{false, false, true, true, false}
                             && testMock == QList<bool>{true, false, true, true, false},
                         u"token_store: the person's app uses any; a test build file/test only (in --mock none said too) ("_s
                             + flags(testBuild) + u", "_s + flags(testMock) + u")"_s);

    const QString cloud = u"cloud"_s;
    // The ports are out of order on purpose: 8902 comes before 8901, so taking the first usable
    // entry would give a different answer from taking the lowest.
    const QList<Backend::Found> listA{{8899, std::nullopt, cloud},
                                      {8900, u"real"_s, cloud},
                                      {8902, u"file"_s, cloud},
                                      {8901, u"test"_s, cloud}};
    const QList<Backend::Found> listB{{8951, std::nullopt, cloud}, {8952, u"real"_s, cloud}};
    const QList<Backend::Found> listC{{8951, u"real"_s, cloud}};
    // In listA a test build passes over 8899 and 8900 and takes 8901; the person's app takes 8899.
    // The first two entries alone leave a test build nothing. In mock mode 8951 with no store
    // named is taken from listB, while the real one in listC is not.
    FilesSelftest::check(Backend::choose(listA, true, false) == 8901 && Backend::choose(listA, false, false) == 8899
                             && !Backend::choose(listA.mid(0, 2), true, false)
                             && Backend::choose(listB, true, true) == 8951 && !Backend::choose(listC, true, true),
                         u"sweep: a test build takes the lowest server that keeps the sign-in away from the person's, else starts its own"_s);

    // The rule as stated here and the engine client's own choice of a "--port" must agree.
    const QList<int> ports{8899, 8890, 8880, 8918, 8879, 8919, 8951, 8983, 80};
    // With twenty ports from 8899 the real range ends at 8918. Asking for 8880 covers 8880 to 8899
    // and touches it, while 8879 ends at 8898 and is free; 8918 is still inside and 8919 is past
    // it. Port 80 is refused as well, though its range is nowhere near.
    const QList<bool> expected{true, true, true, true, false, false, false, false, true};
    QList<bool> refused;
    bool agrees = true;
    for (const int port : ports) {
        refused.append(FilesSelftest::mockPortRefused(port));
        // resolveMockPort() has no separate sign of refusal: a result other than the port asked
        // for is read as one. The answer must be appended before this line, since last() is the
        // one for this port.
        agrees = agrees && (Backend::resolveMockPort(port, 8899, {}) != port) == refused.last();
    }
    QStringList answers;
    for (const bool no : refused)
        answers.append(no ? u"refused"_s : u"taken"_s);
    FilesSelftest::check(refused == expected && agrees,
                         u"sweep: a --mock port whose 20 ports meet the real range's is refused ("_s
                             + CheckText::plainList(answers) + u")"_s);
}

void ownState()
{
    // A fresh private folder: a fixed name in the shared temporary folder could be planted, or be
    // a link, by another user.
    const QTemporaryDir scratch;
    // Only a path is made here. The folder lies inside scratch, which is removed with its contents
    // when this function ends.
    const QString folder = QDir(scratch.path()).filePath(u"state-own"_s);
    // Each call builds a new environment with the shared state planted, so the three cases can't
    // affect one another.
    const auto environment = [] {
        QProcessEnvironment env;
        env.insert(stateVariable, sharedState);
        return env;
    };
    QProcessEnvironment own = environment();
    QProcessEnvironment notRefused = environment();
    QProcessEnvironment notDevelopment = environment();
    // ownStateEnv() changes the environment it is given and returns the folder it set. The second
    // argument says there was a refusal, the third that it is the development server; both must be
    // true, and the next two calls each turn one of them off.
    const std::optional<QString> made = Backend::ownStateEnv(own, true, true, folder);
    const std::optional<QString> kept = Backend::ownStateEnv(notRefused, false, true, folder);
    const std::optional<QString> left = Backend::ownStateEnv(notDevelopment, true, false, folder);
    // The temporary folder must exist for the path to mean anything, so that is tested first. The
    // two refused cases are checked twice over: nothing returned, and the shared value still in
    // place, so a silent change would be caught.
    FilesSelftest::check(scratch.isValid() && made == folder && own.value(stateVariable) == folder && !kept
                             && notRefused.value(stateVariable) == sharedState && !left
                             && notDevelopment.value(stateVariable) == sharedState,
                         u"sweep: after a refusal the development server's state is its own folder; otherwise it is left as it was"_s);
}

} // namespace

// The groups share only constants and can run in any order. The last check stands here because it
// is one rule with no data to set up.
void FilesSelftest::round5RulesTable()
{
    ownReasons();
    copyRows();
    personsAppRows();
    sweepRows();
    ownState();
    // The same five stores as in sweepRows(), with the same split as a test build outside mock
    // mode: file and test are allowed, while real, keychain and no store named are not. An unknown
    // store therefore counts as the person's sign-in and is left alone.
    FilesSelftest::check(AccountSelftest::liveMayChangeSignIn(u"file"_s)
                             && AccountSelftest::liveMayChangeSignIn(u"test"_s)
                             && !AccountSelftest::liveMayChangeSignIn(u"real"_s)
                             && !AccountSelftest::liveMayChangeSignIn(std::nullopt)
                             && !AccountSelftest::liveMayChangeSignIn(u"keychain"_s),
                         u"live leg: signs out and in only where token_store is file or test"_s);
}
