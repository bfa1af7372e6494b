// The redo-by-parts sheet over a main window, against an in-process engine, and the Hong Kong
// typesetting of alerts.
#include "window/Confirm.h"
#include "window/RedoPartsSheet.h"

#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
#include "model/StubEngine.h"

#include "widgets/Typesetting.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

Strings copy()
{
    const QHash<QString, QString> raw{
        {u"redo_part_title"_s, u"Choose a part to redo"_s},
        {u"redo_part_row_pattern"_s, u"{i}. {head}…"_s},
        {u"redo_part_left_pattern"_s, u"{n} left"_s},
        {u"redo_part_edited_tag"_s, u"Edited"_s},
        {u"cancel_button"_s, u"Cancel"_s},
    };
    return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

RedoPart part(int i, int left, bool edited)
{
    RedoPart p;
    p.i = i;
    p.left = left;
    p.head = u"The opening words of part "_s + QString::number(i);
    p.edited = edited;
    return p;
}

RedoPartsSheet* shownSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* sheet = qobject_cast<RedoPartsSheet*>(w); sheet && sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

// A main window with the sheet attached, over a model whose result is in these parts.
struct WindowWithParts
{
    WindowWithParts(AppModel& model, QList<RedoPart> parts)
    {
        AppModel::Done done;
        done.output = u"a result in parts"_s;
        done.redoLeft = 3;
        done.redoParts = std::move(parts);
        A::setResult(model, done, u"j1"_s);
        auto* host = new QWidget;
        window.setCentralWidget(host);
        window.resize(760, 660);
        window.show();
        RedoPartsSheet::attach(model, host);
    }

    QMainWindow window;
};

// The least room a reader sees as a gap between a text and the scroll bar beside it.
constexpr int minimumGap = 6;

// How far apart the tops of two texts on one line may be drawn (their letters' own heights).
constexpr int sameLine = 3;

// The first line of `picture` inside `area` that holds ink: a pixel clearly off the background
// (the colour at the picture's top-left corner). -1 when the area is blank.
int firstInk(const QImage& picture, const QRect& area)
{
    const int background = qGray(picture.pixel(0, 0));
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (std::abs(qGray(picture.pixel(x, y)) - background) > 40)
                return y;
        }
    }
    return -1;
}

QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/redo-parts");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST(RedoPartsSheet, ListsThePartsInTheEnginesOrderAndLeavesTheChoiceToTheModel)
{
    const int port = EngineFixture::freePort();
    StubEngine engine(port);
    engine.answer(u"/api/redo"_s, 200, QJsonObject{{u"id"_s, u"j2"_s}});
    engine.answer(u"/api/result"_s, 200, QJsonObject{{u"state"_s, u"running"_s}});
    auto model = A::make(false);
    A::useEngine(*model, port);
    A::setStrings(*model, copy());
    FakePresenter presenter;
    model->setPresenter(&presenter);
    WindowWithParts shown(*model, {part(3, 1, false), part(1, 0, false), part(2, 2, true)});

    model->redo();
    ASSERT_TRUE(waitUntil([] { return shownSheet() != nullptr; }));
    RedoPartsSheet* sheet = shownSheet();
    EXPECT_EQ(sheet->objectName(), u"redo-parts-sheet"_s);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QStringList order;
    for (QPushButton* b : sheet->findChildren<QPushButton*>()) {
        if (b->objectName().startsWith(u"redo-part-"_s) && b->objectName() != u"redo-part-cancel"_s)
            order << b->objectName();
    }
    EXPECT_EQ(order, (QStringList{u"redo-part-3"_s, u"redo-part-1"_s, u"redo-part-2"_s}));
    auto* row1 = sheet->findChild<QPushButton*>(u"redo-part-1"_s);
    auto* row2 = sheet->findChild<QPushButton*>(u"redo-part-2"_s);
    auto* row3 = sheet->findChild<QPushButton*>(u"redo-part-3"_s);
    ASSERT_TRUE(row1 && row2 && row3);
    EXPECT_FALSE(row1->isEnabled()) << "no redo left";
    EXPECT_TRUE(row3->isEnabled());
    EXPECT_NE(row2->findChild<QLabel*>(u"redo-part-edited-tag"_s), nullptr);
    EXPECT_EQ(row3->findChild<QLabel*>(u"redo-part-edited-tag"_s), nullptr);
    EXPECT_EQ(row2->findChild<QLabel*>(u"redo-part-left"_s)->text(), u"2 left"_s);
    EXPECT_TRUE(sheet->grab().save(outputFolder() + u"/sheet.png"_s));

    // Escape closes it and sends nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    EXPECT_FALSE(model->redoPartsOpen());
    ASSERT_TRUE(waitUntil([] { return shownSheet() == nullptr; }));
    EXPECT_EQ(engine.count(u"/api/redo"_s), 0);

    // A chosen part starts its redo, and the start closes the sheet.
    model->redo();
    ASSERT_TRUE(waitUntil([] { return shownSheet() != nullptr; }));
    shownSheet()->findChild<QPushButton*>(u"redo-part-3"_s)->click();
    ASSERT_TRUE(waitUntil([] { return shownSheet() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return engine.count(u"/api/redo"_s) == 1; }));
    EXPECT_EQ(engine.requests(u"/api/redo"_s)[0].jsonBody().value(u"part"_s).toInt(), 3);
    EXPECT_TRUE(model->working());
}

TEST(RedoPartsSheet, EachPreviewTakesTheRowsWidthAndEveryRowCanBeScrolledTo)
{
    const int port = EngineFixture::freePort();
    StubEngine engine(port);
    auto model = A::make(false);
    A::useEngine(*model, port);
    A::setStrings(*model, copy());
    // Heads as the engine sends them, short ones and one long enough to wrap in any row.
    const QString longHead = u"Thank you all for the meeting yesterday; the notes and the plan for the new system "
                             "are attached, and the next steps follow below"_s;
    QList<RedoPart> parts;
    for (int i = 1; i <= 12; ++i) {
        RedoPart p = part(i, 2, i == 4);
        p.head = i % 3 == 0 ? longHead : u"The new system handles the"_s;
        parts.append(p);
    }
    WindowWithParts shown(*model, parts);
    model->redo();
    ASSERT_TRUE(waitUntil([] { return shownSheet() != nullptr; }));
    RedoPartsSheet* sheet = shownSheet();
    QApplication::processEvents();
    auto* list = sheet->findChild<QScrollArea*>(u"redo-part-list"_s);
    ASSERT_TRUE(list);
    const QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << "twelve rows overflow the list";
    const int barLeft = bar->mapTo(sheet, QPoint(0, 0)).x();
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        auto* row = sheet->findChild<QPushButton*>(u"redo-part-"_s + QString::number(i));
        ASSERT_TRUE(row);
        auto* text = row->findChild<QLabel*>(u"redo-part-text"_s);
        auto* left = row->findChild<QLabel*>(u"redo-part-left"_s);
        ASSERT_TRUE(text && left);
        // The count keeps clear of the scroll bar beside it.
        const int countRight = left->mapTo(sheet, QPoint(left->width(), 0)).x();
        EXPECT_GE(barLeft - countRight, minimumGap) << "the count ends " << barLeft - countRight
                                                    << " px from the scroll bar";
        // The preview runs from the row's leading edge to the labels after it.
        int after = left->width();
        if (auto* tag = row->findChild<QLabel*>(u"redo-part-edited-tag"_s))
            after += tag->width() + row->layout()->spacing();
        EXPECT_EQ(text->width(), row->contentsRect().width() - after - row->layout()->spacing())
            << "the preview is held to " << text->width() << " of a " << row->width() << " row";
        // The count stands on the first line of its own row's preview, however many lines it has.
        const QImage drawn = row->grab().toImage();
        const int textTop = firstInk(drawn, text->geometry());
        const int countTop = firstInk(drawn, left->geometry());
        ASSERT_GE(textTop, 0);
        ASSERT_GE(countTop, 0);
        EXPECT_LE(std::abs(countTop - textTop), sameLine)
            << "the count is drawn " << textTop - countTop << " px above its preview's first line";
        // All of its lines show inside the row.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_TRUE(row->rect().contains(text->geometry())) << "the preview runs out of its row";
        // Scrolled to, the whole row is in sight.
        list->ensureWidgetVisible(row, 0, 0);
        QApplication::processEvents();
        const QRect shown(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "row " << i << " cannot be scrolled into sight";
    }
    EXPECT_TRUE(sheet->grab().save(outputFolder() + u"/sheet-long-previews.png"_s));
    sheet->reject();
}

TEST(Confirm, CantoneseAlertsTakeTheHongKongFontOnTheirTextsOnly)
{
    for (const QString& language : {u"yue-Hant"_s, u"ja"_s, u"en"_s}) {
        SCOPED_TRACE(language.toStdString());
        const auto alert = Confirm::makeAlert(u"登出？"_s, u"文件會停止。"_s, language);
        QStringList families;
        for (QLabel* label : alert->findChildren<QLabel*>()) {
            if (label->text() == u"登出？"_s || label->text() == u"文件會停止。"_s)
                families << label->font().families().value(0);
        }
        ASSERT_EQ(families.size(), 2);
        for (const QString& family : families) {
            if (language == u"yue-Hant"_s)
                EXPECT_EQ(family, Typesetting::cjkFamily(u"zh-Hant-HK"_s));
            else
                EXPECT_NE(family, Typesetting::cjkFamily(u"zh-Hant-HK"_s)) << "left as the system sets it";
        }
        for (QPushButton* button : alert->findChildren<QPushButton*>())
            EXPECT_NE(button->font().families().value(0), Typesetting::cjkFamily(u"zh-Hant-HK"_s));
    }
    const auto bare = Confirm::makeAlert(u"登出？"_s, std::nullopt, u"yue-Hant"_s);
    EXPECT_TRUE(bare->informativeText().isEmpty());
}
