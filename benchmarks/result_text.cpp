// The running result text growing part by part: 40 parts of 1,500 characters fed to the
// result pane's text view and, in turn, to a selectable word-wrapped label in a scroll view
// replaced whole at each part (how the pane showed it before). Each update is timed from the
// new text to the end of its layout and paint, the work the GUI thread does before it takes
// the next event. The text comes as a paragraph a part and as one paragraph of 60,000 characters,
// which the view cuts at its soft line breaks so that a part lays out only the last of them.
//
// usage: bench_result_text [rounds]      (offscreen; a Release build gives the meaningful figures)
#include "WidgetTiming.h"
#include "widgets/GrowingText.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int parts = 40;
constexpr int partChars = 1500;
constexpr int defaultRounds = 3;
constexpr int paneWidth = 424;
constexpr int paneHeight = 520;
// The longest the GUI thread may be busy with one part.
constexpr double goalMs = 16;

const char16_t* const sentences[] = {
    u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
    u"The schedule moved by a week, and I will send the updated plan on Friday. ",
    u"来週までに修正版をお送りしますので、ご確認をお願いいたします。",
};

// Part i of the text: about partChars characters, then a paragraph break when asked.
QString part(int i, bool paragraphs)
{
    QString out;
    for (int n = 0; out.size() < partChars; ++n)
        out += QString::fromUtf16(sentences[(i + n) % 3]);
    out.truncate(partChars - (paragraphs ? 2 : 0));
    if (paragraphs)
        out += u"\n\n";
    return out;
}

// The view the text was shown in before: a label replaced whole, in a scroll view.
class LabelView
{
public:
    LabelView()
    {
        m_label = new QLabel;
        m_label->setWordWrap(true);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_label);
        column->addStretch(1);
        m_scroll.setWidgetResizable(true);
        m_scroll.setFrameShape(QFrame::NoFrame);
        m_scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll.setWidget(content);
        m_scroll.resize(paneWidth, paneHeight);
    }
    QWidget* widget() { return &m_scroll; }
    void show(const QString& text)
    {
        m_label->setText(text);
        m_scroll.verticalScrollBar()->setValue(m_scroll.verticalScrollBar()->maximum());
    }

private:
    QScrollArea m_scroll;
    QLabel* m_label = nullptr;
};

class TextView
{
public:
    TextView() { m_text.resize(paneWidth, paneHeight); }
    QWidget* widget() { return &m_text; }
    void show(const QString& text)
    {
        m_text.setText(text);
        m_text.scrollToEnd();
    }

private:
    GrowingText m_text;
};

// Milliseconds of each update, in the order of the parts.
std::vector<double> feed(QWidget* view, const std::function<void(const QString&)>& show, bool paragraphs,
                         int count = parts)
{
    view->show();
    QApplication::processEvents();
    std::vector<double> out;
    QString text;
    for (int i = 0; i < count; ++i) {
        text += part(i, paragraphs);
        out.push_back(WidgetTiming::update(*view, [&] { show(text); }));
    }
    view->hide();
    return out;
}

using WidgetTiming::median;

void print(const char* label, const std::vector<double>& ms, int rounds)
{
    double sum = 0;
    for (double value : ms)
        sum += value;
    // The last quarter of the parts of the last round: the longest text.
    const std::vector<double> last(ms.end() - parts / 4, ms.end());
    std::printf("  %-12s %9.2f %9.2f %9.2f %11.2f %9.1f\n", label, *std::min_element(ms.begin(), ms.end()),
                median(ms), *std::max_element(ms.begin(), ms.end()), median(last), sum / rounds);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = WidgetTiming::rounds(argc, argv, defaultRounds);
    // The first text the process lays out in these fonts loads their faces and fills the glyph
    // cache once. In the application the draft has been shown in the same fonts before a result
    // comes, so each view lays out one part untimed first; the figure is printed on its own.
    {
        TextView view;
        const double warm = feed(view.widget(), [&](const QString& t) { view.show(t); }, true, 1).front();
        LabelView other;
        const double warmLabel = feed(other.widget(), [&](const QString& t) { other.show(t); }, true, 1).front();
        std::printf("first text in these fonts (untimed in the figures below): text view %.2f ms, then label %.2f ms\n\n",
                    warm, warmLabel);
    }
    // Each part a paragraph lays out the new part alone: the floor the one paragraph is held to.
    double paragraphsMedian = 0;
    for (const bool paragraphs : {true, false}) {
        std::vector<double> ours;
        std::vector<double> label;
        for (int round = 0; round < rounds; ++round) {
            // Alternate which goes first, so neither always runs on a warmer cache.
            for (int which = 0; which < 2; ++which) {
                if ((round + which) % 2 == 0) {
                    TextView view;
                    const auto run = feed(view.widget(), [&](const QString& t) { view.show(t); }, paragraphs);
                    ours.insert(ours.end(), run.begin(), run.end());
                } else {
                    LabelView view;
                    const auto run = feed(view.widget(), [&](const QString& t) { view.show(t); }, paragraphs);
                    label.insert(label.end(), run.begin(), run.end());
                }
            }
        }
        std::printf("%d parts of %d characters (%d in all), %s, %d rounds; ms per update\n", parts, partChars,
                    parts * partChars, paragraphs ? "each part a paragraph" : "one paragraph", rounds);
        std::printf("  %-12s %9s %9s %9s %11s %9s\n", "view", "min", "median", "max", "last 10 med", "sum/round");
        print("text view", ours, rounds);
        print("label", label, rounds);
        const double worst = *std::max_element(ours.begin(), ours.end());
        std::printf("  label / text view: %.1fx (medians)\n", median(label) / median(ours));
        if (paragraphs)
            paragraphsMedian = median(ours);
        else
            std::printf("  one paragraph / each part a paragraph: %.2fx (medians)\n", median(ours) / paragraphsMedian);
        std::printf("  no update over %.0f ms: %s (slowest %.2f ms)\n\n", goalMs, worst < goalMs ? "met" : "NOT met", worst);
    }
    return 0;
}
