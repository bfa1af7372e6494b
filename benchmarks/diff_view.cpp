// The comparison of a long result: a finished 30,000-character Japanese result of 42 parts, each
// part's before and after apart by many small changes (a word replaced, a phrase added, a letter
// dropped, every few characters), shown in the result pane as a person ticks "Show Changes" and
// unticks it. The figure is the GUI thread's longest stall from the tick until the comparison is
// on screen (its runs computed, laid out and painted) and half a second after, read by pings as a
// window manager reads it. The baseline in the same run: the same runs shown as the body showed
// them before, one word-wrapped rich-text label per part in a resizable scroll view.
//
// usage: bench_diff_view [rounds]      (a Release build gives the meaningful figures)
#include "BenchModel.h"

#include "core/TextDiff.h"
#include "window/DiffVavad.h"
#include "window/ResultPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;

namespace {

constexpr int parts = 42;
constexpr int resultChars = 30000;
constexpr int defaultRounds = 3;
constexpr int paneWidth = 460;
constexpr int paneHeight = 640;
// The longest the GUI thread may leave the window without an answer.
constexpr double goalMs = 50;
constexpr auto settle = 500ms;
constexpr auto limit = 60s;

const char16_t* const sentences[] = {
    u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
    u"来週までに修正版をお送りしますので、ご確認をお願いいたします。",
    u"日程が一週間ずれましたので、更新した計画を金曜日にお送りします。",
};

QString before(int part)
{
    QString out;
    for (int n = 0; out.size() < resultChars / parts; ++n)
        out += QString::fromUtf16(sentences[(part + n) % 3]);
    out.truncate(resultChars / parts);
    return out;
}

// The part as the rewrite gave it: a character replaced every 17, a phrase added every 29, a
// character dropped every 23, so each part holds dozens of changes.
QString after(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i % 29 == 11)
            out += u"とても"_s;
        if (i % 23 == 7)
            continue;
        out += i % 17 == 5 ? u'新' : text[i];
    }
    return out;
}

QList<DiffPair> pairs()
{
    QList<DiffPair> out;
    for (int i = 0; i < parts; ++i) {
        const QString part = before(i);
        out.append(DiffPair{part, after(part)});
    }
    return out;
}

AppModel::Done result(const QList<DiffPair>& pairs)
{
    AppModel::Done done;
    QStringList outputs;
    for (const DiffPair& pair : pairs)
        outputs.append(pair.after);
    done.output = outputs.join(u"\n\n"_s);
    done.pairs = pairs;
    return done;
}

// The body as it was: one selectable word-wrapped rich-text label per part in a resizable scroll
// view, which lays every label out again at every layout pass.
class LabelsBody
{
public:
    LabelsBody()
    {
        m_content = new QWidget;
        m_stack = new QVBoxLayout(m_content);
        m_stack->setContentsMargins(0, 0, 0, 0);
        m_stack->setSpacing(14);
        m_stack->addStretch(1);
        m_scroll.setWidgetResizable(true);
        m_scroll.setFrameShape(QFrame::NoFrame);
        m_scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll.setWidget(m_content);
        m_scroll.resize(paneWidth, paneHeight);
    }
    QWidget* widget() { return &m_scroll; }
    void show(const QList<QList<TextDiff::Run>>& runs)
    {
        for (qsizetype i = 0; i < runs.size(); ++i) {
            auto* label = new QLabel(m_content);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            label->setTextFormat(Qt::RichText);
            label->setText(DiffVavad::attributed(runs[i], m_scroll.palette())->toHtml());
            m_stack->insertWidget(int(i), label);
        }
    }

private:
    QScrollArea m_scroll;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_stack = nullptr;
};

struct Figures
{
    std::vector<double> tick;
    std::vector<double> untick;
    std::vector<double> labels;
};

void roundOfPane(const QList<DiffPair>& input, StallMeter& meter, Figures& figures)
{
    std::unique_ptr<AppModel> model = BenchModel::japanese();
    A::setResult(*model, result(input), u"j1"_s);
    ResultPane pane(*model);
    pane.resize(paneWidth, paneHeight);
    pane.show();
    emit model->changed();
    // The finished text is on screen in its fonts before the person ticks the box.
    StallMeter::runUntil([] { return true; }, settle, limit);
    auto* box = pane.findChild<QCheckBox*>(u"diff-show"_s);
    if (!box) {
        std::printf("no comparison checkbox in the pane\n");
        std::exit(1);
    }
    meter.reset();
    box->click();
    if (!StallMeter::runUntil([&] { return model->diffPairRuns().size() == input.size(); }, settle, limit)) {
        std::printf("the comparison did not come\n");
        std::exit(1);
    }
    figures.tick.push_back(meter.longestMs());

    meter.reset();
    box->click();
    StallMeter::runUntil([&] { return !model->showDiff(); }, settle, limit);
    figures.untick.push_back(meter.longestMs());
}

void roundOfLabels(const QList<QList<TextDiff::Run>>& runs, StallMeter& meter, Figures& figures)
{
    LabelsBody body;
    body.widget()->show();
    StallMeter::runUntil([] { return true; }, settle, limit);
    meter.reset();
    body.show(runs);
    StallMeter::runUntil([] { return true; }, settle, limit);
    figures.labels.push_back(meter.longestMs());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = WidgetTiming::rounds(argc, argv, defaultRounds);
    const QList<DiffPair> input = pairs();
    QList<QList<TextDiff::Run>> runs;
    qsizetype changes = 0;
    for (const DiffPair& pair : input) {
        runs.append(TextDiff::runs(pair.before, pair.after));
        changes += std::count_if(runs.back().cbegin(), runs.back().cend(),
                                 [](const TextDiff::Run& run) { return run.op != TextDiff::Op::Equal; });
    }
    qsizetype chars = 0;
    for (const DiffPair& pair : input)
        chars += pair.after.size();

    StallMeter meter;
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so neither always runs on a warmer cache.
        if (round % 2 == 0) {
            roundOfPane(input, meter, figures);
            roundOfLabels(runs, meter, figures);
        } else {
            roundOfLabels(runs, meter, figures);
            roundOfPane(input, meter, figures);
        }
    }
    std::printf("comparison of a %lld-character result in %d parts, %lld changed runs (%.0f a part), %d rounds; "
                "longest GUI-thread stall (ms)\n",
                static_cast<long long>(chars), parts, static_cast<long long>(changes), double(changes) / parts, rounds);
    BenchModel::printHead();
    BenchModel::printStalls("ticked: the comparison shown", figures.tick);
    BenchModel::printStalls("unticked: the result text again", figures.untick);
    BenchModel::printStalls("before: a label per part", figures.labels);
    const double worst = *std::max_element(figures.tick.begin(), figures.tick.end());
    std::printf("  before / now: %.1fx (medians)\n", WidgetTiming::median(figures.labels) / WidgetTiming::median(figures.tick));
    std::printf("  no stall over %.0f ms: %s (slowest %.1f ms)\n", goalMs, worst <= goalMs ? "met" : "NOT met", worst);
    return 0;
}
