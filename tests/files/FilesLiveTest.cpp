// Two documents through the whole flow against the reference engine: planned, confirmed and
// rewritten beside their sources, which stay byte for byte as they were.
#include "engine/LiveEngine.h"

#include "engine/answers/FilesRules.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace {

using namespace Live;

// A file that cannot be opened reads as empty, the same as a file without content.
QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small office document as the engine's own tests make it.
bool writeDocx(const QString& path)
{
    QProcess python;
    // -B keeps Python from writing bytecode into the source tree. After -c, argv[1] is the engine
    // folder put on the import path and argv[2] is the file to write.
    python.start(EngineFixture::realPython(),
                 {u"-B"_s, u"-c"_s,
                  u"import sys\n"
                  "sys.path.insert(0, sys.argv[1])\n"
                  "from tests import docx_fixtures as dx\n"
                  "open(sys.argv[2], 'wb').write(dx.rich_docx())\n"_s,
                  QStringLiteral(KIVO_SOURCE_DIR "/refengine"), path});
    // A failed start, a run over 20 seconds, a non-zero exit code or a missing file all give
    // false.
    return python.waitForFinished(20000) && python.exitCode() == 0 && QFile::exists(path);
}

class FilesLive : public LiveEngine
{
};

TEST_F(FilesLive, TwoDocumentsPlannedConfirmedAndWrittenBesideTheirSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString docx = dir.filePath(u"報告 1.docx"_s);
    const QString txt = dir.filePath(u"memo.txt"_s);
    ASSERT_TRUE(writeDocx(docx));
    {
        // The inner block closes the file, which flushes it, before its bytes are read for the
        // later comparison.
        QFile file(txt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(u"最初の段落です!\n\n次の段落です?\n"_s.toUtf8());
    }
    const QByteArray docxBefore = bytes(docx);
    const QByteArray txtBefore = bytes(txt);

    // Declared before the flow, because the flow's host hands out a pointer into it. Assigning a
    // new status here is how the flow gets to see one.
    std::optional<StatusSnapshot> snapshot = status();
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->files && snapshot->files->enabled) << "the engine offers file rewriting";
    FilesFlow flow;
    flow.host.alive = [] { return true; };
    flow.host.backend = [] { return s_backend; };
    flow.host.status = [&] { return snapshot ? &*snapshot : nullptr; };
    flow.host.working = [] { return false; };
    flow.host.startPending = [] { return false; };
    flow.host.writingLang = [] { return u"ja"_s; };
    flow.host.inputForm = [] { return u"draft"_s; };
    flow.host.appStrings = [] {
        return Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.ja.json"), u"test"_s, u"ja"_s, Strings::required());
    };
    flow.timings.jobPoll = 100ms;
    // The engine takes file jobs once its model is loaded: the warm-up that the rewrite screen
    // sends when it comes into view loads it, with no text rewritten before.
    snapshot = status();
    ASSERT_TRUE(snapshot);
    // Needs an engine that nothing has warmed before, or the warm-up below would prove nothing.
    ASSERT_EQ(snapshot->state, u"idle"_s) << "nothing has loaded the engine yet";
    ASSERT_FALSE(flow.canStart());
    // Both layers must hold a value: *warmed tests whether the inner optional is filled, not what
    // its text says.
    const std::optional<std::optional<QString>> warmed = live(s_backend->warmOnOpen(u"ja"_s));
    ASSERT_TRUE(warmed && *warmed) << "the warm-up was answered";
    ASSERT_TRUE(waitUntil([&] {
        // Fetched anew at each try, since canStart reads this snapshot and would otherwise see
        // idle until the wait ran out.
        snapshot = status();
        return flow.canStart();
    })) << "the engine is ready";

    flow.ask({QUrl::fromLocalFile(docx), QUrl::fromLocalFile(txt)});
    ASSERT_TRUE(flow.planPending());
    ASSERT_TRUE(waitUntil([&] { return flow.plan().has_value(); }, 60s));
    const FilesPlan plan = *flow.plan();
    // The message is built only on failure, so refusal holds a value whenever it is read there.
    ASSERT_FALSE(plan.refusal) << plan.refusal->toStdString();
    ASSERT_EQ(plan.going().size(), 2u);
    EXPECT_EQ(plan.files[0].path, docx);
    EXPECT_EQ(plan.files[1].path, txt);

    flow.start();
    // An end state alone is not enough: the poll task must be gone too, so that the checks below
    // see a flow at rest.
    ASSERT_TRUE(waitUntil([&] { return flow.job() && flow.job()->state != u"running"_s && !flow.hasPollTask(); }, 60s));
    const FilesJob job = *flow.job();
    EXPECT_EQ(job.state, u"done"_s);
    ASSERT_EQ(job.files.size(), 2u);
    const QString suffix = flow.host.strings().t(u"files_out_suffix"_s);
    const QStringList expected = {dir.filePath(u"報告 1"_s + suffix + u".docx"_s), dir.filePath(u"memo"_s + suffix + u".txt"_s)};
    for (int i = 0; i < 2; ++i) {
        const FilesJob::File& row = job.files[size_t(i)];
        EXPECT_EQ(row.state, u"saved"_s) << row.name.toStdString();
        ASSERT_TRUE(row.outPath) << row.name.toStdString();
        EXPECT_EQ(*row.outPath, expected[i]);
        EXPECT_TRUE(QFile::exists(expected[i])) << expected[i].toStdString();
        EXPECT_TRUE(FilesRules::reveals(row, job));
    }
    // A missing output would pass here too, as it reads as empty; the existence check in the loop
    // covers that case.
    EXPECT_NE(bytes(expected[1]), txtBefore) << "the text was rewritten";
    // The sources are untouched.
    EXPECT_EQ(bytes(docx), docxBefore);
    EXPECT_EQ(bytes(txt), txtBefore);
    // Two sources and two outputs; a working file left among them would make five.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    EXPECT_FALSE(flow.keepAwakeActivity);

    flow.close();
    // Closing has to reach the engine as well: its job must go back to idle. A query without an
    // answer is tried again.
    EXPECT_TRUE(waitUntil([&] {
        const auto job = live(s_backend->filesJob());
        return job && job->state == u"idle"_s;
    }));
}

} // namespace
