// The history at the engine's cap: the rewrite screen (draft pane, result pane and history bar)
// of a model whose engine answers the newest page of the history, 10 rows of 30,000-character
// drafts and rewrites as the engine keeps them at its cap. The page is read as at the launch,
// then each of the five rows listed is clicked, which puts it back into the panes and reads the
// page again (the row's redo allowance is not known yet). The figure is the GUI thread's longest
// stall from the read or the click until its answer is on screen and half a second after, read
// by pings as a window manager reads it. The baselines in the same run: the same screen and steps
// with a history of short rows (200 characters), the floor of the window's own work, and the
// toolkit's own plain text editor given a row's draft (one paragraph of 30,000 characters) as the
// draft pane's editor is, the floor of any view that shows such a paragraph.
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

QString text(int chars, int row)
{
    QString out = u"行"_s + QString::number(row) + u"\n"_s;
    while (out.size() < chars)
        out += QString::fromUtf16(sentence);
    out.truncate(chars);
    return out;
}

// The page as the engine sends it: the newest rows, without a redo allowance yet.
QByteArray page(int chars)
{
    QJsonArray items;
    for (int n = 0; n < pageRows; ++n) {
        items.append(QJsonObject{{u"at"_s, 1767225600.0 + 60 * n}, {u"input"_s, text(chars, n)},
                                 {u"output"_s, text(chars, n + 100)}, {u"lang"_s, u"ja"_s}, {u"form"_s, u"draft"_s},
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
    StallMeter meter;
    Figures cap;
    Figures floor;
    std::vector<double> editor;
    for (int r = 0; r < rounds; ++r) {
        editor.push_back(editorFloor(text(capChars, r), meter));
        // Alternate which goes first, so neither always runs on a warmer cache.
        if (r % 2 == 0) {
            round(atCap, meter, cap);
            round(small, meter, floor);
        } else {
            round(small, meter, floor);
            round(atCap, meter, cap);
        }
    }
    std::printf("history page of %d rows of %d + %d characters (%.2f MB), %d rounds, the page read and each of the "
                "%d rows put back; longest GUI-thread stall (ms)\n",
                pageRows, capChars, capChars, atCap.size() / 1e6, rounds, listedRows);
    BenchModel::printHead();
    BenchModel::printStalls("at the cap: the page read", cap.read);
    BenchModel::printStalls("at the cap: a row put back", cap.restore);
    BenchModel::printStalls("short rows: the page read", floor.read);
    BenchModel::printStalls("short rows: a row put back", floor.restore);
    BenchModel::printStalls("toolkit editor given a draft", editor);
    const std::vector<double> all = cap.all();
    const double worst = *std::max_element(all.begin(), all.end());
    std::printf("  at the cap / short rows: %.1fx (medians of all steps)\n",
                WidgetTiming::median(all) / WidgetTiming::median(floor.all()));
    std::printf("  no stall over %.0f ms: %s (slowest %.1f ms)\n", goalMs, worst <= goalMs ? "met" : "NOT met", worst);
    return 0;
}
