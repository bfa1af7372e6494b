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
    AppModel::Done done;
    done.output = u"three parts"_s;
    done.redoLeft = 3;
    done.redoParts = {part(3, 1, false), part(1, 0, false), part(2, 2, true)};
    A::setResult(*model, done, u"j1"_s);

    QMainWindow window;
    auto* host = new QWidget;
    window.setCentralWidget(host);
    window.resize(760, 660);
    window.show();
    RedoPartsSheet::attach(*model, host);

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
