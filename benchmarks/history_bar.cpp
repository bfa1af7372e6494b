// The history at the engine's cap: the rewrite screen (draft pane, result pane and history bar)
// of a model whose engine answers the newest page of the history, 10 rows of 30,000-character
// drafts and rewrites as the engine keeps them at its cap. The page is read as at the launch,
// then each of the five rows listed is clicked, which puts it back into the panes and reads the
// page again (the row's redo allowance is not known yet). The figure is the GUI thread's longest
// stall from the read or the click until its answer is on screen and half a second after, read
// by pings as a window manager reads it. The rows are written in paragraphs of about 300
// characters, as mails and documents are. The baselines in the same run: the same screen and
// steps with a history of short rows (200 characters), the floor of the window's own work, and
// the toolkit's own plain text editor given a row's draft as the draft pane's editor is; and the
// worst case, rows of one paragraph of 30,000 characters, against that editor given such a draft,
// the floor of any view that shows such a paragraph, since the toolkit lays out a paragraph whole.
//
// usage: bench_history_bar [rounds]      (a Release build gives the meaningful figures)
#include "BenchModel.h"

#include "core/DetachedTask.h"
#include "model/StubEngine.h"
#include "window/RewriteScreen.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;

namespace {

constexpr int stubPort = 18987;
constexpr int pageRows = 10;
constexpr int listedRows = 5;
constexpr int capChars = 30000;
constexpr int shortChars = 200;
constexpr int defaultRounds = 3;
constexpr int windowWidth = 980;
constexpr int windowHeight = 700;
// The longest the GUI thread may leave the window without an answer.
constexpr double goalMs = 16;
constexpr auto settle = 500ms;
constexpr auto limit = 30s;

const char16_t* const sentence = u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。";
// Sentences a paragraph: about 300 characters.
constexpr int paragraphSentences = 8;

enum class Shape { Paragraphs, OneParagraph };

QString text(int chars, int row, Shape shape)
{
    QString out = u"行"_s + QString::number(row) + u"\n"_s;
    for (int n = 1; out.size() < chars; ++n) {
        out += QString::fromUtf16(sentence);
        if (shape == Shape::Paragraphs && n % paragraphSentences == 0)
            out += u'\n';
    }
    out.truncate(chars);
    return out;
}

// The page as the engine sends it: the newest rows, without a redo allowance yet.
QByteArray page(int chars, Shape shape = Shape::Paragraphs)
{
    QJsonArray items;
    for (int n = 0; n < pageRows; ++n) {
        items.append(QJsonObject{{u"at"_s, 1767225600.0 + 60 * n}, {u"input"_s, text(chars, n, shape)},
                                 {u"output"_s, text(chars, n + 100, shape)}, {u"lang"_s, u"ja"_s}, {u"form"_s, u"draft"_s},
                                 {u"id"_s, u"j"_s + QString::number(n)}, {u"warns"_s, QJsonArray()},
                                 {u"regen"_s, 0}, {u"edited"_s, false}, {u"partial"_s, n == 3}});
    }
    const QJsonObject answer{{u"items"_s, items}, {u"redo_pending"_s, false}, {u"account_loading"_s, false}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

struct Figures
{
    std::vector<double> read;
    std::vector<double> restore;

    std::vector<double> all() const
    {
        std::vector<double> out = read;
        out.insert(out.end(), restore.begin(), restore.end());
        return out;
    }
};

void round(const QByteArray& body, StallMeter& meter, Figures& figures)
{
    StubEngine engine(stubPort);
    engine.on(u"/api/history"_s, [body](const StubRequest&) {
        StubResponse response;
        response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
        response.body = body;
        return response;
    });
    std::unique_ptr<AppModel> model = BenchModel::japanese();
    A::useEngine(*model, stubPort);
    RewriteScreen screen(*model);
    screen.resize(windowWidth, windowHeight);
    screen.show();
    StallMeter::runUntil([] { return true; }, settle, limit);

    const auto reads = [&] { return engine.count(u"/api/history"_s); };
    meter.reset();
    DetachedTask::start(u"history read"_s, model->refreshHistory());
    if (!StallMeter::runUntil([&] { return model->history().size() == pageRows; }, settle, limit)) {
        std::printf("the history did not come\n");
        std::exit(1);
    }
    figures.read.push_back(meter.longestMs());

    for (int i = 0; i < listedRows; ++i) {
        auto* row = screen.findChild<QPushButton*>(u"history-row-"_s + QString::number(i));
        if (!row) {
            std::printf("no history row %d on screen\n", i);
            std::exit(1);
        }
        const qsizetype before = reads();
        // A row without a redo allowance is read again; a stopped row is not.
        const bool reread = !model->history().value(i).partial;
        meter.reset();
        row->click();
        if (!StallMeter::runUntil([&] { return !reread || reads() > before; }, settle, limit)) {
            std::printf("no history read after row %d was put back\n", i);
            std::exit(1);
        }
        figures.restore.push_back(meter.longestMs());
    }
}

// The toolkit's editor at the draft pane's size given the draft of a row at the cap.
double editorFloor(const QString& draft, StallMeter& meter)
{
    QPlainTextEdit editor;
    editor.resize(windowWidth / 2, windowHeight - 200);
    editor.show();
    StallMeter::runUntil([] { return true; }, settle, limit);
    meter.reset();
    editor.setPlainText(draft);
    StallMeter::runUntil([] { return true; }, settle, limit);
    return meter.longestMs();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = WidgetTiming::rounds(argc, argv, defaultRounds);
    const QByteArray atCap = page(capChars);
    const QByteArray small = page(shortChars);
    const QByteArray oneParagraph = page(capChars, Shape::OneParagraph);
    StallMeter meter;
    Figures cap;
    Figures floor;
    Figures worst;
    std::vector<double> editor;
    std::vector<double> editorParagraphs;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which goes first, so none always runs on a warmer cache.
        if (r % 2 == 0) {
            round(atCap, meter, cap);
            round(small, meter, floor);
            round(oneParagraph, meter, worst);
            editor.push_back(editorFloor(text(capChars, r, Shape::OneParagraph), meter));
            editorParagraphs.push_back(editorFloor(text(capChars, r, Shape::Paragraphs), meter));
        } else {
            editorParagraphs.push_back(editorFloor(text(capChars, r, Shape::Paragraphs), meter));
            editor.push_back(editorFloor(text(capChars, r, Shape::OneParagraph), meter));
            round(oneParagraph, meter, worst);
            round(small, meter, floor);
            round(atCap, meter, cap);
        }
    }
    std::printf("history page of %d rows of %d + %d characters in paragraphs of about 300 (%.2f MB), %d rounds, the "
                "page read and each of the %d rows put back; longest GUI-thread stall (ms)\n",
                pageRows, capChars, capChars, atCap.size() / 1e6, rounds, listedRows);
    BenchModel::printHead();
    BenchModel::printStalls("at the cap: the page read", cap.read);
    BenchModel::printStalls("at the cap: a row put back", cap.restore);
    BenchModel::printStalls("short rows: the page read", floor.read);
    BenchModel::printStalls("short rows: a row put back", floor.restore);
    BenchModel::printStalls("toolkit editor given a draft", editorParagraphs);
    BenchModel::printStalls("one paragraph: the page read", worst.read);
    BenchModel::printStalls("one paragraph: a row put back", worst.restore);
    BenchModel::printStalls("toolkit editor given one paragraph", editor);
    const std::vector<double> all = cap.all();
    const double slowest = *std::max_element(all.begin(), all.end());
    std::printf("  at the cap / short rows: %.1fx (medians of all steps)\n",
                WidgetTiming::median(all) / WidgetTiming::median(floor.all()));
    std::printf("  one paragraph put back / the toolkit editor: %.1fx (medians)\n",
                WidgetTiming::median(worst.restore) / WidgetTiming::median(editor));
    std::printf("  no stall over %.0f ms: %s (slowest %.1f ms)\n", goalMs, slowest <= goalMs ? "met" : "NOT met", slowest);
    return 0;
}
