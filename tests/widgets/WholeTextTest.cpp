#include "widgets/WholeText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(WholeText, TheNewTextStandsAloneWithNoUndoAndTheCaretAndViewAtItsStart)
{
    QPlainTextEdit view;
    view.resize(300, 200);
    view.show();
    view.setPlainText(u"an older line\n"_s.repeated(80));
    view.moveCursor(QTextCursor::End);
    view.insertPlainText(u"typed"_s);
    ASSERT_TRUE(view.document()->isUndoAvailable());
    ASSERT_GT(view.verticalScrollBar()->value(), 0);

    const QString text = u"Dear team,\n\n"_s + u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。"_s.repeated(40);
    WholeText::replace(&view, text);
    EXPECT_EQ(view.toPlainText(), text);
    EXPECT_EQ(view.document()->blockCount(), 3);
    // Ctrl+Z does not bring the older text back, and later typing is undone as before.
    EXPECT_FALSE(view.document()->isUndoAvailable());
    EXPECT_TRUE(view.document()->isUndoRedoEnabled());
    EXPECT_FALSE(view.document()->isModified());
    EXPECT_EQ(view.textCursor().position(), 0);
    EXPECT_FALSE(view.textCursor().hasSelection());
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    view.insertPlainText(u"x"_s);
    EXPECT_TRUE(view.document()->isUndoAvailable());
}

} // namespace
