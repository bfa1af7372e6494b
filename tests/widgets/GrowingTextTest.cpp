#include "widgets/GrowingText.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int width = 424;
constexpr int height = 520;

// One paragraph of about `chars` characters made of the sentence repeated.
QString paragraph(const QString& sentence, int chars)
{
    QString out;
    while (out.size() < chars)
        out += sentence;
    out.truncate(chars);
    return out;
}

// A line's text and where its first and last visible characters are drawn.
struct Line
{
    QString text;
    qreal start;
    qreal end;
    // Shaping a line without what follows it may round a glyph's place differently.
    bool operator==(const Line& other) const
    {
        return text == other.text && std::abs(start - other.start) < 0.5 && std::abs(end - other.end) < 0.5;
    }
};

// Every line the view shows, in order, as the reader sees it.
std::vector<Line> lines(GrowingText& view)
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(view.document()->documentLayout());
    std::vector<Line> out;
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            // Trailing spaces take no room but at the end of a block, where nothing shows them.
            const int shown = int(text.trimmed().size());
            out.push_back({text, line.cursorToX(line.textStart()), line.cursorToX(line.textStart() + shown)});
        }
    }
    return out;
}

// A view shown at the pane's size.
struct Shown
{
    Shown()
    {
        view.resize(width, height);
        view.show();
        QApplication::processEvents();
    }
    // Feeds the text in parts of `part` characters, as a running job does, the events of each
    // part (a scroll bar coming) taken before the next.
    void grow(const QString& text, int part)
    {
        for (int end = part; end < text.size() + part; end += part) {
            view.setText(text.left(end));
            QApplication::processEvents();
        }
    }
    GrowingText view;
};

TEST(GrowingText, ALongParagraphGrownPartByPartShowsTheSameLinesAsTheWholeText)
{
    const QString rtl = paragraph(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, the plan moves. "_s, 20000);
    const std::vector<std::pair<const char*, QString>> rows{
        {"Japanese", paragraph(u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。"_s, 20000)},
        {"English", paragraph(u"The schedule moved by a week, and I will send the updated plan on Friday. "_s, 20000)},
        {"Thai", paragraph(u"การประชุมครั้งนี้เลื่อนออกไปหนึ่งสัปดาห์และจะส่งแผนใหม่ในวันศุกร์"_s, 20000)},
        {"hard line breaks", paragraph(u"A short line\u2028"_s, 20000)},
        {"right to left", rtl},
        {"paragraphs after a long one", paragraph(u"Long words everywhere "_s, 12000) + u"\nshort\n\nend"_s},
    };
    for (const auto& [name, text] : rows) {
        Shown grown;
        grown.grow(text, 1500);
        Shown whole;
        whole.view.setText(text);
        QApplication::processEvents();
        EXPECT_EQ(grown.view.text(), text) << name;
        EXPECT_TRUE(lines(grown.view) == lines(whole.view)) << name << ": a line moved";
    }
    // The grown paragraph was cut, or the check above shows nothing.
    Shown grown;
    grown.grow(rows[0].second, 1500);
    EXPECT_GT(grown.view.document()->blockCount(), 3);
    EXPECT_LT(grown.view.document()->lastBlock().length(), 4500) << "a new part lays out the whole paragraph";
}

TEST(GrowingText, CopyingAcrossTheCutsGivesTheTextAsItIs)
{
    Shown shown;
    const QString text = paragraph(u"The schedule moved by a week, and the plan follows on Friday. "_s, 15000) + u"\nnext"_s;
    shown.grow(text, 1000);
    ASSERT_GT(shown.view.document()->blockCount(), 3);

    shown.view.selectAll();
    shown.view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    // A selection from inside one block to inside another.
    QTextCursor part(shown.view.document());
    part.setPosition(100);
    part.setPosition(shown.view.document()->characterCount() - 200, QTextCursor::KeepAnchor);
    shown.view.setTextCursor(part);
    shown.view.copy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(text.mid(100, 50)));
    EXPECT_TRUE(text.contains(copied)) << "a cut's break was copied";
}

TEST(GrowingText, SelectionAndTheLineAtTheTopStayWhileTheTextGrowsAndIsCut)
{
    Shown shown;
    const QString text = paragraph(u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。"_s, 30000);
    shown.grow(text.left(6000), 1500);
    // The reader scrolls up into the last block and selects a few characters there.
    QScrollBar* bar = shown.view.verticalScrollBar();
    bar->setValue(bar->maximum() - 3);
    QApplication::processEvents();
    const int top = shown.view.cursorForPosition(QPoint(1, 1)).position();
    QTextCursor selection(shown.view.document());
    selection.setPosition(top + 2);
    selection.setPosition(top + 9, QTextCursor::KeepAnchor);
    shown.view.setTextCursor(selection);
    const QString selected = shown.view.textCursor().selectedText();
    const QString topText = shown.view.document()->toPlainText().mid(top, 20);

    const int blocks = shown.view.document()->blockCount();
    for (int end = 7500; end <= text.size(); end += 1500)
        shown.view.setText(text.left(end));
    QApplication::processEvents();
    ASSERT_GT(shown.view.document()->blockCount(), blocks) << "nothing was cut";
    EXPECT_EQ(shown.view.textCursor().selectedText(), selected);
    const int topNow = shown.view.cursorForPosition(QPoint(1, 1)).position();
    EXPECT_EQ(shown.view.document()->toPlainText().mid(topNow, 20), topText) << "the view jumped";
}

TEST(GrowingText, ANewWidthJoinsTheCutsAndKeepsTheSelection)
{
    Shown shown;
    const QString text = paragraph(u"The schedule moved by a week, and the plan follows on Friday. "_s, 12000);
    shown.grow(text, 1500);
    ASSERT_GT(shown.view.document()->blockCount(), 1);
    QTextCursor selection(shown.view.document());
    selection.setPosition(5000);
    selection.setPosition(5040, QTextCursor::KeepAnchor);
    shown.view.setTextCursor(selection);
    const QString selected = shown.view.textCursor().selectedText();

    shown.view.resize(width + 137, height);
    QApplication::processEvents();
    EXPECT_EQ(shown.view.document()->blockCount(), 1);
    EXPECT_EQ(shown.view.textCursor().selectedText(), selected);
    Shown whole;
    whole.view.resize(width + 137, height);
    whole.view.setText(text);
    QApplication::processEvents();
    EXPECT_TRUE(lines(shown.view) == lines(whole.view));

    // It grows on at the new width, cut again where its new lines break.
    const QString more = text + paragraph(u" and then some more words arrive"_s, 6000);
    shown.view.setText(more);
    whole.view.setText(more);
    QApplication::processEvents();
    EXPECT_GT(shown.view.document()->blockCount(), 1);
    EXPECT_TRUE(lines(shown.view) == lines(whole.view));
}

} // namespace

namespace {

TEST(GrowingText, ASecondaryTextIsDrawnInThePlaceholderColourAsThePaletteChanges)
{
    QWidget pane;
    auto* view = new GrowingText(&pane);
    view->setSecondary();
    EXPECT_EQ(view->palette().color(QPalette::Text), view->palette().color(QPalette::PlaceholderText));
    // A theme change reaches the view through its parent's palette.
    QPalette dark = pane.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        dark.setColor(group, QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    pane.setPalette(dark);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(view->palette().color(group, QPalette::Text), QColor(0x8e, 0x8e, 0x93)) << int(group);
    // The pane's background stays the pane's.
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(Qt::transparent));
}

} // namespace
