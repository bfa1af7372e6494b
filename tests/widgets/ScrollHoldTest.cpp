// A scroll area's page held while rows go at its end: what the view shows stays where it stands,
// and the room kept below is let go as the person scrolls back up or the view changes height.
#include "widgets/ScrollHold.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int rowCount = 30;
constexpr int rowHeight = 40;

// A page of rows in a view a third of its height, scrolled to its end.
struct ScrolledPage
{
    ScrolledPage()
    {
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setAlignment(Qt::AlignTop);
        for (int i = 0; i < rowCount; ++i) {
            auto* row = new QLabel(QString::number(i));
            row->setFixedHeight(rowHeight);
            column->addWidget(row);
            rows.append(row);
        }
        area.setWidget(page);
        area.resize(300, rowCount * rowHeight / 3);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        settle();
        bar()->setValue(bar()->maximum());
    }

    QScrollBar* bar() const { return area.verticalScrollBar(); }
    int onScreen(int row) const { return rows[row]->mapTo(area.viewport(), QPoint(0, 0)).y(); }
    void removeLast()
    {
        delete rows.takeLast();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QScrollArea area;
    QList<QLabel*> rows;
};

} // namespace

TEST(ScrollHold, RowsAboveOneRemovedAtTheEndStayWhereTheyStand)
{
    ScrolledPage page;
    ScrollHold hold(&page.area);
    QList<int> before;
    for (int i = 0; i < rowCount; ++i)
        before.append(page.onScreen(i));
    hold.hold();
    // The last row removed, then the one that stood above it.
    for (int removed = 1; removed <= 2; ++removed) {
        page.removeLast();
        for (int i = 0; i < page.rows.size(); ++i)
            EXPECT_EQ(page.onScreen(i), before[i]) << "row " << i << " moved after " << removed << " removed";
    }
}

TEST(ScrollHold, TheRoomKeptIsLetGoOnScrollingUpAndOnAViewOfAnotherHeight)
{
    struct Case
    {
        const char* why;
        std::function<void(ScrolledPage&)> then;
    };
    const QList<Case> cases{
        {"scrolled back to the top", [](ScrolledPage& page) { page.bar()->setValue(0); }},
        {"the view made taller", [](ScrolledPage& page) { page.area.resize(300, page.area.height() + rowHeight * 2); }},
    };
    for (const Case& c : cases) {
        ScrolledPage page;
        ScrollHold hold(&page.area);
        hold.hold();
        page.removeLast();
        page.removeLast();
        ASSERT_GT(page.area.widget()->height(), page.rows.last()->geometry().bottom() + rowHeight) << "nothing held";
        c.then(page);
        ScrolledPage::settle();
        page.bar()->setValue(page.bar()->maximum());
        ScrolledPage::settle();
        // Let go, the page ends with its last row at the view's bottom again.
        EXPECT_LE(page.area.widget()->height() - page.rows.last()->geometry().bottom(), rowHeight) << c.why;
    }
}

TEST(ScrollHold, TheAreaDeletedWithItsHoldIsNotTouchedOnItsWayOut)
{
    // As the training tab keeps it: the hold a child of an area shown on screen, the page held,
    // and the whole area deleted with it (as at the quit). The viewport, deleted by the area's
    // base destructor, still sends events to its filter on its way out.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setMinimumHeight(rowCount * rowHeight);
    area->setWidget(page);
    area->resize(300, rowHeight * 3);
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area));
    auto* hold = new ScrollHold(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    hold->hold();
    QPointer<ScrollHold> watched(hold);
    delete area;
    EXPECT_TRUE(watched.isNull()) << "the hold outlived its area";
}
