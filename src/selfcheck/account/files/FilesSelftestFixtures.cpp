// The files run's fixtures: the documents, the sample text, the status and the engine's answers.
#include "selfcheck/account/files/FilesSelftest.h"

#include "engine/answers/FilesRules.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <array>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// One row of the four-document plan; an absent "unchanged" is left out of the answer.
struct PlanRow
{
    // Plain UTF-16 pointers instead of QString let the table be constexpr; planJSON makes the
    // strings.
    const char16_t* name;
    const char16_t* ext;
    const char16_t* outExt; // null: JSON null
    int chars;
    int paragraphs;
    int writeParagraphs;
    int presses;
    bool unchanged;
    const char16_t* error; // null: JSON null
};

// The configured first port of the run's engine settings, and the span of ports the real search
// may try from it.
constexpr int firstPort = 8899;
constexpr int searchSpan = 20;

// Rows are paired with the caller's paths by index, so their order has to follow paths(). The
// third row carries the error, which is why the flow expects documents 0, 1 and 3 in the start
// request.
constexpr std::array<PlanRow, 4> planRows{{
    {u"a.docx", u".docx", u".docx", 1200, 9, 6, 1, false, nullptr},
    {u"b.pdf", u".pdf", u".docx", 40000, 80, 70, 2, false, nullptr},
    {u"c.xls", u".xls", nullptr, 0, 0, 0, 0, false, u"files_error_unsupported"},
    {u"d.md", u".md", u".md", 0, 3, 0, 0, true, nullptr},
}};

// Keeps the key in the answer with a JSON null, which is different from leaving the key out as
// "unchanged" is.
QJsonValue textOrNull(const char16_t* text)
{
    return text ? QJsonValue(QString::fromUtf16(text)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QStringList FilesSelftest::paths()
{
    return {u"/x/a.docx"_s, u"/x/b.pdf"_s, u"/x/c.xls"_s, u"/x/d.md"_s};
}

QList<QUrl> FilesSelftest::urls(const QStringList& paths)
{
    // Order and duplicates are kept, so a request body can be compared with the same path list
    // item by item.
    QList<QUrl> found;
    for (const QString& path : paths)
        found.append(QUrl::fromLocalFile(path));
    return found;
}

QString FilesSelftest::sampleText()
{
    // 13 characters six times, 78 in all.
    return u"これは試験のための文です。"_s.repeated(6);
}

QString FilesSelftest::filesBlock()
{
    return u"{\"enabled\": true, \"exts\": [\".docx\", \".txt\", \".md\", \".pdf\"], \"max_files\": 50}"_s;
}

std::optional<QJsonValue> FilesSelftest::json(const QString& text)
{
    // A bare value ("x", 1) is JSON too; wrapping it keeps the reader's document rules out.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson((u'[' + text + u']').toUtf8(), &error);
    // The size test turns away text such as "1, 2", which parses once wrapped but is not one
    // value, and empty text, which wraps to an empty array.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<StatusSnapshot> FilesSelftest::status(const std::optional<QString>& files, const QString& state,
                                                    bool filesJob, bool styles, const QString& profile)
{
    // The text is joined without escaping, so `state` and `profile` must not hold quotes or
    // backslashes.
    QString text = u"{\"state\": \""_s + state
        + u"\", \"stage\": \"ready\", \"model_ok\": true, \"mock\": true, \"queue\": 0, \"error\": null, "
          u"\"engine\": \"cloud\", \"account\": {\"signed_in\": true}, \"files_job\": "_s
        + (filesJob ? u"true"_s : u"false"_s);
    if (styles) {
        if (!profile.isEmpty())
            text += u", \"profile\": \""_s + profile + u'"';
        text += u", \"profiles\": [\"sample-a\", \"sample-b\"]"_s;
    }
    // Pasted in as raw JSON, not as a quoted string. A block that is not valid JSON spoils the
    // whole text, and the result is then none, not a status without files.
    if (files)
        text += u", \"files\": "_s + *files;
    text += u'}';
    const std::optional<QJsonValue> value = json(text);
    return value ? StatusSnapshot::fromJson(*value) : std::nullopt;
}

void FilesSelftest::feed(AppModel& app, const QString& state, bool filesJob, const std::optional<QString>& files)
{
    // A fixture that cannot be read reaches the model as none, the same value the run passes when
    // it cleans up.
    app.ingestStatusForSelftest(status(files, state, filesJob));
}

QJsonObject FilesSelftest::planJSON(const QStringList& paths)
{
    QJsonArray files;
    // Never past the list: fewer paths make a plan of fewer rows, and the checks that need four fail.
    const qsizetype rows = std::min<qsizetype>(paths.size(), qsizetype(planRows.size()));
    for (qsizetype i = 0; i < rows; ++i) {
        const PlanRow& row = planRows[size_t(i)];
        // The path comes from the caller but the name and extensions come from the row, so a
        // different first path would still be named "a.docx".
        QJsonObject file{{u"path"_s, paths[i]},
                         {u"name"_s, QString::fromUtf16(row.name)},
                         {u"ext"_s, QString::fromUtf16(row.ext)},
                         {u"out_ext"_s, textOrNull(row.outExt)},
                         {u"chars"_s, row.chars},
                         {u"paragraphs"_s, row.paragraphs},
                         {u"write_paragraphs"_s, row.writeParagraphs},
                         {u"presses"_s, row.presses},
                         {u"error"_s, textOrNull(row.error)}};
        if (row.unchanged)
            file.insert(u"unchanged"_s, true);
        files.append(file);
    }
    // The totals are fixed and not summed here: 1200 + 40000 characters make 41200, and 1 + 2
    // presses make 3. A change to the rows needs a change here, and a plan cut short by fewer
    // paths still carries the full totals.
    return QJsonObject{{u"files"_s, files}, {u"total_chars"_s, 41200}, {u"total_presses"_s, 3}, {u"est_sec"_s, 600}};
}

QJsonObject FilesSelftest::jobFile(const QString& path, const QString& state, const std::optional<QString>& out)
{
    // The name is taken from the path, unlike in the plan rows. A scenario that needs an error, an
    // unchanged file or several pieces has to alter the returned object.
    return QJsonObject{{u"path"_s, path},
                       {u"name"_s, FilesRules::lastComponent(path)},
                       {u"state"_s, state},
                       {u"piece"_s, 1},
                       {u"pieces"_s, 1},
                       {u"part"_s, 1},
                       {u"parts"_s, 1},
                       {u"out_path"_s, out ? QJsonValue(*out) : QJsonValue(QJsonValue::Null)},
                       {u"unchanged"_s, false},
                       {u"error"_s, QJsonValue(QJsonValue::Null)}};
}

bool FilesSelftest::testBuildAccepts(const std::optional<QString>& engine, const std::optional<QString>& tokenStore)
{
    // An absent engine differs from "cloud" and is accepted. With "cloud", an absent token store
    // equals neither name, so the answer is false.
    return engine != u"cloud"_s || tokenStore == u"file"_s || tokenStore == u"test"_s;
}

bool FilesSelftest::mockPortRefused(int port)
{
    // With the first port 8899 and a span of 20, the ports 8880 to 8918 are refused, while 8879
    // and 8919 pass. The outer limits 1024 and 65500 are themselves accepted.
    return std::abs(port - firstPort) < searchSpan || port < 1024 || port > 65500;
}
