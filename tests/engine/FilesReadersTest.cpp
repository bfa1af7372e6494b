/*
 * Pins down how the answers about files are read from JSON: which odd values fall back on a
 * default, which drop a single row and which make the whole answer unreadable. Most tests parse a
 * literal with JsonFixture and hand it to a fromJson reader, and the rest build a plan or a job
 * directly to check the figures derived from its rows. The number rules tested on FilesRules come
 * back in the row readers, where a boolean can pass as a count but not as a page number. Each test
 * makes its own data, so their order does not matter.
 */
#include "engine/answers/FilesInfo.h"
#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/FilesRules.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

TEST(FilesInfoReader, Table)
{
    struct Case
    {
        const char* json;
        // Empty when the answer is refused, which happens for anything but an object. An empty
        // object is accepted and gives all the defaults.
        std::optional<FilesInfo> expected;
    };
    const QStringList defaults = FilesInfo::defaultExts();
    // An extension is kept, in lower case, only if it is a string with a dot and something after
    // it, so the first case keeps ".docx" and ".md" out of five entries. If none is left, the
    // defaults step in. A readable max_files is raised to at least 1, so 0 and -4 give 1, while
    // "5" and 2.5 are unreadable and give 50.
    const Case cases[] = {
        {R"({"enabled": true, "exts": [".DOCX", "txt", ".", 5, ".Md"], "max_files": 0})",
         FilesInfo{true, {u".docx"_s, u".md"_s}, 1}},
        {R"({"enabled": 1, "exts": [], "max_files": -4})", FilesInfo{true, defaults, 1}},
        {R"({"exts": ["txt", "", 3]})", FilesInfo{false, defaults, 50}},
        {R"({"exts": ".txt", "max_files": "5"})", FilesInfo{false, defaults, 50}},
        {R"({"enabled": "true", "max_files": 2.5})", FilesInfo{false, defaults, 50}},
        {R"({"max_files": true})", FilesInfo{false, defaults, 1}},
        {R"({"max_files": 7})", FilesInfo{false, defaults, 7}},
        {"{}", FilesInfo{false, defaults, 50}},
        {"[]", std::nullopt},
        {"null", std::nullopt},
        {"", std::nullopt},
    };
    // The cases above take the defaults from the code itself, so their actual content and order
    // are fixed here.
    EXPECT_EQ(defaults, (QStringList{u".docx"_s, u".txt"_s, u".md"_s, u".pdf"_s}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(FilesInfo::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

TEST(FilesRulesTest, CountsAndPages)
{
    struct Case
    {
        const char* json;
        // The loosest of the three: true and false read as 1 and 0.
        std::optional<qint64> count;
        // Refuses booleans but still takes zero and negative numbers.
        std::optional<qint64> whole;
        // The strictest: a whole number that is also above zero.
        std::optional<qint64> pages;
    };
    // 3.0 passes as whole, while 1e300 has no fraction but does not fit in 64 bits.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it only survives if the readers
    // take the integer without a detour through double.
    const Case cases[] = {
        {"3", 3, 3, 3},
        {"3.0", 3, 3, 3},
        {"0", 0, 0, std::nullopt},
        {"-2", -2, -2, std::nullopt},
        {"true", 1, std::nullopt, std::nullopt},
        {"false", 0, std::nullopt, std::nullopt},
        {"2.5", std::nullopt, std::nullopt, std::nullopt},
        {"\"3\"", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt, std::nullopt},
        {"9007199254740993", 9007199254740993LL, 9007199254740993LL, 9007199254740993LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonValue v = JsonFixture::parse(c.json);
        EXPECT_EQ(FilesRules::count(v), c.count);
        EXPECT_EQ(FilesRules::whole(v), c.whole);
        EXPECT_EQ(FilesRules::pages(v), c.pages);
    }
}

// Without an array under "files" there is no plan at all, whereas an empty array is a valid plan
// with no rows.
TEST(FilesPlanReader, PlanNeedsAFilesArray)
{
    for (const char* json : {"{}", R"({"files": {}})", R"({"files": null})", "[]", ""}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(FilesPlan::fromJson(JsonFixture::parse(json)).has_value());
    }
    const auto empty = FilesPlan::fromJson(JsonFixture::parse(R"({"files": []})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->files.empty());
}

TEST(FilesPlanReader, RowsAndTotals)
{
    // Eleven entries, of which four have no usable path and are dropped without harming the
    // others. The indexes below count the kept rows, so README is 1 and e.txt is 6.
    const auto plan = FilesPlan::fromJson(JsonFixture::parse(R"({"total_chars": 1200, "total_presses": -1, "files": [
        {"path": "/x/a 2.docx"},
        {"name": "no path"}, {"path": ""}, "row", {"path": 5},
        {"path": "/x/README", "name": "", "ext": "", "chars": -5, "presses": true, "pdf_cut_pages": 3},
        {"path": "/x/plain", "chars": 3.5, "pdf_cut_pages": true},
        {"path": "/x/b.txt", "write_paragraphs": 0, "unchanged": false},
        {"path": "/x/c.txt", "write_paragraphs": 0, "error": "files_error_unsupported", "unchanged": true},
        {"path": "/x/d.txt", "unchanged": 1, "write_paragraphs": 3},
        {"path": "/x/e.txt", "write_paragraphs": false, "error": ""}]})"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->totalChars, 1200);
    EXPECT_EQ(plan->totalPresses, 0);
    ASSERT_EQ(plan->files.size(), 7u);

    const FilesPlan::File& a = plan->files[0];
    // With only a path given, the name is its last part, the extension comes from that name, and
    // the numbers are 0.
    EXPECT_EQ(a, (FilesPlan::File{u"/x/a 2.docx"_s, u"a 2.docx"_s, u".docx"_s, 0, 0, false, std::nullopt, std::nullopt}));
    // An empty name is replaced like a missing one, but an empty "ext" is kept. Chars of -5 are
    // raised to 0, and presses of true count as 1.
    EXPECT_EQ(plan->files[1], (FilesPlan::File{u"/x/README"_s, u"README"_s, QString(), 0, 1, false, std::nullopt, 3}));
    // No "ext" was sent here, and a name without a suffix yields the bare dot.
    EXPECT_EQ(plan->files[2].ext, u"."_s);
    EXPECT_EQ(plan->files[2].chars, 0);
    EXPECT_FALSE(plan->files[2].pdfCutPages);
    // Zero paragraphs to write marks the row as unchanged, even though the answer says
    // "unchanged": false.
    EXPECT_TRUE(plan->files[3].unchanged);
    // An error outweighs both signs: zero paragraphs and "unchanged": true still leave this row
    // not unchanged.
    EXPECT_FALSE(plan->files[4].unchanged);
    EXPECT_EQ(plan->files[4].error, u"files_error_unsupported"_s);
    EXPECT_TRUE(plan->files[5].unchanged);
    // A "write_paragraphs" of false reads as the count 0; an empty error is no error.
    EXPECT_TRUE(plan->files[6].unchanged);
    EXPECT_FALSE(plan->files[6].error);
}

TEST(FilesPlanReader, PdfPagesNeedAPositiveStrictCount)
{
    for (const char* value : {"null", "true", "0", "-1", "2.5", "\"3\""}) {
        SCOPED_TRACE(value);
        const std::string json = std::string(R"({"path": "/a.pdf", "pdf_cut_pages": )") + value + "}";
        // The path is present in each case, so a row comes back and only the page number is
        // missing.
        EXPECT_FALSE(FilesPlan::File::fromJson(JsonFixture::parse(json))->pdfCutPages);
    }
    EXPECT_EQ(FilesPlan::File::fromJson(JsonFixture::parse(R"({"path": "/a.pdf", "pdf_cut_pages": 3})"))->pdfCutPages, 3);
}

TEST(FilesPlanDerived, GoingPdfAndRewritten)
{
    FilesPlan plan;
    plan.files = {
        {u"/a.PDF"_s, u"a.PDF"_s, u".PDF"_s, 10, 2, false, std::nullopt, std::nullopt},
        {u"/b.pdf"_s, u"b.pdf"_s, u".pdf"_s, 10, 1, false, u"files_error_unsupported"_s, std::nullopt},
        {u"/c.txt"_s, u"c.txt"_s, u".txt"_s, 0, 0, true, std::nullopt, std::nullopt},
    };
    // Rows without an error go, including the unchanged c.txt. Only a.PDF is also rewritten, and
    // its upper-case extension still counts as a PDF.
    EXPECT_EQ(plan.going().size(), 2u);
    EXPECT_TRUE(plan.hasPDF());
    EXPECT_EQ(plan.rewritten(), 1);

    plan.files.erase(plan.files.begin());
    EXPECT_FALSE(plan.hasPDF()) << "a PDF row with an error does not go";

    // A refusal that is merely present, whatever its text, stops everything: c.txt is still in the
    // list and has no error, yet nothing goes.
    plan.refusal = QString();
    EXPECT_TRUE(plan.going().empty());
    EXPECT_FALSE(plan.hasPDF());
    EXPECT_EQ(plan.rewritten(), 0);
}

TEST(FilesJobReader, StateIsRequired)
{
    for (const char* json : {"{}", R"({"state": 1})", R"({"state": null})", R"(["running"])", ""}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(FilesJob::fromJson(JsonFixture::parse(json)).has_value());
    }
    // The state has to be a string but is not checked against known names, so an empty one is
    // accepted.
    const auto empty = FilesJob::fromJson(JsonFixture::parse(R"({"state": ""})"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->state, QString());
    EXPECT_FALSE(empty->local);
}

TEST(FilesJobReader, CountsFallBackOnTheRows)
{
    struct Case
    {
        const char* json;
        std::function<void(const FilesJob&)> expect;
    };
    // Three rows survive, as the one with an empty path is dropped; "/c" has no state and still
    // counts.
    const char* rows = R"([{"path": "/a", "state": "partial"}, {"path": "/b", "state": "saved"}, {"path": ""}, {"path": "/c"}])";
    const auto job = [&](const char* rest) { return std::string(R"({"state": "running", "files": )") + rows + rest + "}"; };
    const std::string withoutCounts = job("");
    const std::string partialTrue = job(R"(, "partial": true)");
    const std::string partialNegative = job(R"(, "partial": -2, "done_files": -1, "total_files": 9)");
    const std::string partialFraction = job(R"(, "partial": 1.5, "total_files": "9")");
    // A missing or unreadable total or partial is counted from the rows, giving 3 and 1. A
    // readable one wins, so 9 stands against three rows, and a partial of -2 becomes 0. done_files
    // is not taken from the rows: it is 0 when missing, despite the saved row, and -1 stays -1.
    const struct
    {
        const std::string& json;
        qint64 totalFiles, doneFiles, partial;
    } cases[] = {
        {withoutCounts, 3, 0, 1},
        {partialTrue, 3, 0, 1},
        {partialNegative, 9, -1, 0},
        {partialFraction, 3, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto j = FilesJob::fromJson(JsonFixture::parse(c.json));
        ASSERT_TRUE(j);
        EXPECT_EQ(j->files.size(), 3u);
        EXPECT_EQ(j->totalFiles, c.totalFiles);
        EXPECT_EQ(j->doneFiles, c.doneFiles);
        EXPECT_EQ(j->partial, c.partial);
    }
}

TEST(FilesJobReader, RowDefaults)
{
    // The slash at the end of the path does not hide the name. Negative and fractional counts
    // become 0, true becomes 1, and empty strings for the output path and the error read as
    // absent.
    const auto row = FilesJob::File::fromJson(JsonFixture::parse(
        R"({"path": "/x/y/a.docx/", "out_path": "", "piece": -1, "pieces": 4, "part": true, "parts": 2.5,
            "unchanged": 1, "error": "", "pdf_cut_pages": 2})"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"a.docx"_s);
    EXPECT_EQ(row->state, u"waiting"_s);
    EXPECT_FALSE(row->outPath);
    EXPECT_EQ(row->piece, 0);
    EXPECT_EQ(row->pieces, 4);
    EXPECT_EQ(row->part, 1);
    EXPECT_EQ(row->parts, 0);
    EXPECT_TRUE(row->unchanged);
    EXPECT_FALSE(row->error);
    EXPECT_EQ(row->pdfCutPages, 2);
    // A state is passed on as written, without a change of case.
    EXPECT_EQ(FilesJob::File::fromJson(JsonFixture::parse(R"({"path": "/a", "state": "Running"})"))->state, u"Running"_s);
}

TEST(FilesJobLocal, CountsFromTheRows)
{
    const auto rows = [](std::initializer_list<const char16_t*> states) {
        std::vector<FilesJob::File> out;
        for (const char16_t* s : states) {
            FilesJob::File f;
            f.path = u"/a"_s;
            f.state = QString::fromUtf16(s);
            out.push_back(f);
        }
        return out;
    };
    const FilesJob waiting(u"running"_s, std::nullopt, rows({u"waiting", u"waiting"}), false);
    EXPECT_EQ(waiting.totalFiles, 2);
    EXPECT_EQ(waiting.doneFiles, 0);
    EXPECT_EQ(waiting.partial, 0);
    EXPECT_FALSE(waiting.local);

    // Unlike a job read from JSON, one built from rows works out its done count: saved, partial
    // and failed make 3 of 5. saved() gives 2 with a single row in the state "saved", so it is not
    // a bare count of that state.
    const FilesJob mixed(u"error"_s, u"files_error_lost"_s, rows({u"saved", u"partial", u"failed", u"waiting", u"running"}), true);
    EXPECT_EQ(mixed.totalFiles, 5);
    EXPECT_EQ(mixed.doneFiles, 3);
    EXPECT_EQ(mixed.partial, 1);
    EXPECT_EQ(mixed.saved(), 2);
    EXPECT_TRUE(mixed.local);
    EXPECT_EQ(mixed.error, u"files_error_lost"_s);
}

} // namespace
