// Views pictured apart from every window: sized to what they ask for after they settled, shown
// without reaching the screen, and the training card in its fixed column.
#include "selfcheck/shared/OffWindow.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

// With word wrap on, the height depends on the width, which is what the fitting has to take into
// account. The trim drops the blank after the last word.
std::unique_ptr<QLabel> wrappedText(int words)
{
    auto label = std::make_unique<QLabel>(u"word "_s.repeated(words).trimmed());
    label->setWordWrap(true);
    return label;
}

} // namespace

TEST(OffWindow, TheCardIsTheColumnPlusItsInsetAndItsHeightFollowsTheText)
{
    // A text of a few words and one that wraps over many lines, so a fixed height cannot pass
    // both.
    for (const int words : {3, 400}) {
        std::unique_ptr<QLabel> text = wrappedText(words);
        // Measured before the card takes the label over: after the move the pointer is empty.
        const int textHeight = text->heightForWidth(OffWindow::cardWidth);
        const std::unique_ptr<QWidget> card = OffWindow::card(std::move(text));
        OffWindow::fit(card.get());
        // The inset is on both sides, hence twice; the text itself keeps the full column width.
        EXPECT_EQ(card->width(), OffWindow::cardWidth + 2 * OffWindow::cardInset) << words;
        EXPECT_EQ(card->height(), textHeight + 2 * OffWindow::cardInset) << words;
        EXPECT_TRUE(card->testAttribute(Qt::WA_DontShowOnScreen));
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->pos(), QPoint(0, 0));
    }
}

TEST(OffWindow, ThePictureTakesTheSizeTheViewAsksForAfterItSettled)
{
    auto view = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(view.get());
    auto* box = new QWidget;
    box->setFixedSize(200, 100);
    column->addWidget(box);
    // The host owns the view from here on. The raw pointer to the box stays valid as long as the
    // host lives, and the timer is bound to the box as its context.
    const std::unique_ptr<QWidget> host = OffWindow::host(std::move(view));
    // The view grows while it settles, as a late layout does.
    QTimer::singleShot(10, box, [box] { box->setFixedSize(300, 250); });
    // The settling time must be well above the 10 ms of the timer, or the size would be taken
    // before the box has grown.
    ASSERT_TRUE(runTask(OffWindow::settle(host.get(), std::chrono::milliseconds(200))));
    EXPECT_EQ(host->size(), OffWindow::fittingSize(host.get()));
    // At least, not exactly, because the layout may add margins around the box.
    EXPECT_GE(host->width(), 300);
    EXPECT_GE(host->height(), 250);
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(host->testAttribute(Qt::WA_DontShowOnScreen));
}

TEST(OffWindow, AWrappedTextIsFittedToItsWidthRatherThanItsOneLineHint)
{
    auto view = std::make_unique<QWidget>();
    view->setFixedWidth(300);
    auto* column = new QVBoxLayout(view.get());
    // The layout gives the label to the view as its parent, so the unique pointer must let go of
    // it or it would be deleted twice.
    column->addWidget(wrappedText(300).release());
    const std::unique_ptr<QWidget> host = OffWindow::host(std::move(view));
    OffWindow::fit(host.get());
    EXPECT_EQ(host->width(), 300);
    // Hundreds of words in 300 pixels take many lines.
    EXPECT_GT(host->height(), 10 * host->fontMetrics().height());
}

TEST(OffWindow, AListLongerThanItsRoomDrawsItsScrollBar)
{
    auto view = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(view.get());
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    // Room for a few of the 40 rows, so the list has to scroll.
    area->setFixedHeight(120);
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    for (int i = 0; i < 40; ++i)
        list->addWidget(new QLabel(u"row %1"_s.arg(i)));
    area->setWidget(rows);
    column->addWidget(area);
    const std::unique_ptr<QWidget> host = OffWindow::host(std::move(view));
    // The bar appears once the layout has run, so the view is settled and not just fitted.
    ASSERT_TRUE(runTask(OffWindow::settle(host.get(), std::chrono::milliseconds(50))));
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_TRUE(host->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_EQ(host->windowModality(), Qt::NonModal) << "a sheet pictured apart blocks no window";
}
