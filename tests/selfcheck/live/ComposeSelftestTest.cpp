/*
 * Checks MarkedText, which types into an editor and plays input method compositions, and the
 * widget search in ComposeSelftest. The shared scenarios run on both editor kinds, with each
 * editor's text copied into a separate value, so a test can tell what the box shows from what was
 * committed. In them setMarkedText() opens or replaces a composition and unmarkText() ends it. The
 * search tests build small widget trees and compare the field that is returned.
 */
#include "selfcheck/live/ComposeSelftest.h"
#include "selfcheck/live/MarkedText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An editor bound to a value the way the window's boxes are: the editor's committed text is
// written back on every change.
struct Bound
{
    std::unique_ptr<QWidget> editor;
    // Shared with the lambda connected to the editor, so the string stays alive and in one place
    // when a Bound is moved or its members are destroyed one by one.
    std::shared_ptr<QString> value = std::make_shared<QString>();
};

Bound plainBound()
{
    Bound bound{std::make_unique<QPlainTextEdit>()};
    auto* plain = static_cast<QPlainTextEdit*>(bound.editor.get());
    // toPlainText() reads the document, which does not contain the text of an open composition, so
    // that text cannot slip into the value.
    QObject::connect(plain, &QPlainTextEdit::textChanged, [value = bound.value, plain] { *value = plain->toPlainText(); });
    return bound;
}

Bound lineBound()
{
    Bound bound{std::make_unique<QLineEdit>()};
    auto* line = static_cast<QLineEdit*>(bound.editor.get());
    QObject::connect(line, &QLineEdit::textChanged, [value = bound.value](const QString& text) { *value = text; });
    return bound;
}

} // namespace

// The parameter picks the editor: true for a QLineEdit, false for a QPlainTextEdit.
class MarkedTextTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(MarkedTextTest, ACompositionShowsAsMarkedTextAndStaysOutOfTheBoundValue)
{
    Bound bound = GetParam() ? lineBound() : plainBound();
    // A reference to the live string, so each check below sees the latest write from the editor.
    const QString& value = *bound.value;
    MarkedText text(bound.editor.get());
    text.insertText(u"会場は"_s);
    EXPECT_EQ(value, u"会場は"_s);

    text.setMarkedText(u"かな"_s);
    EXPECT_TRUE(text.hasMarkedText());
    EXPECT_EQ(text.string(), u"会場はかな"_s);
    // Replaces the open composition instead of adding to it: the box shows the first text followed
    // by かなを, not by かなかなを.
    text.setMarkedText(u"かなを"_s);
    EXPECT_EQ(text.string(), u"会場はかなを"_s);
    EXPECT_EQ(value, u"会場は"_s);

    text.unmarkText();
    EXPECT_FALSE(text.hasMarkedText());
    EXPECT_EQ(text.string(), u"会場はかなを"_s);
    EXPECT_EQ(value, u"会場はかなを"_s);
}

TEST_P(MarkedTextTest, ADroppedCompositionLeavesTheTextAsItWas)
{
    Bound bound = GetParam() ? lineBound() : plainBound();
    MarkedText text(bound.editor.get());
    text.insertText(u"外から"_s);
    text.setMarkedText(u"えき"_s);
    // An empty marked text drops the composition, so the following unmarkText() has nothing to
    // commit.
    text.setMarkedText(QString());
    text.unmarkText();
    EXPECT_FALSE(text.hasMarkedText());
    EXPECT_EQ(text.string(), u"外から"_s);
    EXPECT_EQ(*bound.value, u"外から"_s);
}

TEST_P(MarkedTextTest, SelectAllThenInsertingNothingEmptiesTheBox)
{
    Bound bound = GetParam() ? lineBound() : plainBound();
    MarkedText text(bound.editor.get());
    text.insertText(u"前の文"_s);
    text.selectAll();
    // Inserting replaces the selection, so an empty insertion deletes the selected text.
    text.insertText(QString());
    EXPECT_EQ(text.string(), QString());
    EXPECT_EQ(*bound.value, QString());
}

INSTANTIATE_TEST_SUITE_P(Editors, MarkedTextTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes part of the test name, so it must be
                             // unique and made of letters and digits.
                             return info.param ? std::string("LineEdit") : std::string("PlainTextEdit");
                         });

TEST(MarkedTextLineEdit, TheCompositionIsReadFromWhatTheBoxDraws)
{
    struct Case
    {
        const char* why;
        QString placeholder;
        QString committed;
        bool readOnly;
        bool setTextWhileOpen; // the box is written from elsewhere while the composition is open
        bool marked;
        QString shown;
    };
    const QList<Case> cases{
        {"a composition in an empty box with a placeholder", u"宛先"_s, QString(), false, false, true, u"かな"_s},
        {"a composition after typed text", QString(), u"会場は"_s, false, false, true, u"会場はかな"_s},
        {"a box that takes no input method events shows no composition", QString(), u"会場は"_s, true, false,
         false, u"会場は"_s},
        {"a box written over while composing drops the composition", QString(), u"会場は"_s, false, true, false,
         u"外から"_s},
    };
    for (const Case& c : cases) {
        QLineEdit line;
        line.resize(300, 30);
        line.setPlaceholderText(c.placeholder);
        MarkedText text(&line);
        text.insertText(c.committed);
        // Set after the committed text went in, so that the box refuses just the composition.
        line.setReadOnly(c.readOnly);
        text.setMarkedText(u"かな"_s);
        if (c.setTextWhileOpen)
            line.setText(u"外から"_s);
        EXPECT_EQ(text.hasMarkedText(), c.marked) << c.why;
        EXPECT_EQ(text.string(), c.shown) << c.why;
    }

    QLineEdit empty;
    empty.resize(300, 30);
    empty.setPlaceholderText(u"宛先"_s);
    EXPECT_EQ(MarkedText(&empty).string(), QString()) << "an empty box's placeholder is no text";
}

TEST(ComposeSelftestSearch, TextFieldFallsBackToTheTopmostFieldTiesInWalkOrder)
{
    QWidget window;
    window.resize(400, 300);
    auto* lowFirst = new QLineEdit(&window);
    lowFirst->setGeometry(10, 200, 100, 20);
    auto* tieA = new QLineEdit(&window);
    tieA->setGeometry(10, 50, 100, 20);
    auto* tieB = new QLineEdit(&window);
    tieB->setGeometry(200, 50, 100, 20);
    auto* readOnly = new QLineEdit(&window);
    readOnly->setGeometry(10, 0, 100, 20);
    readOnly->setReadOnly(true);

    // No widget carries the name yet, so position decides. The box at y 0 is read-only and passed
    // over, lowFirst lies lower at y 200 although it was created first, and of the two at y 50 the
    // one created earlier wins.
    EXPECT_EQ(ComposeSelftest::textField(&window, u"kp-field-party"_s), tieA);

    // A carrying container wins over position.
    auto* holder = new QWidget(&window);
    // The holder sits at y 250, below the other fields, so a choice by position would not pick the
    // field inside it.
    holder->setObjectName(u"kp-field-party"_s);
    holder->setGeometry(0, 250, 400, 40);
    auto* carried = new QLineEdit(holder);
    EXPECT_EQ(ComposeSelftest::textField(&window, u"kp-field-party"_s), carried);
    // The field has no object name itself; it counts as carrying the name through its parent.
    EXPECT_TRUE(ComposeSelftest::carries(carried, u"kp-field-party"_s));
    EXPECT_FALSE(ComposeSelftest::carries(lowFirst, u"kp-field-party"_s));

    QWidget empty;
    // A window without fields gives a null pointer, which a caller has to expect.
    EXPECT_EQ(ComposeSelftest::textField(&empty, u"kp-field-party"_s), nullptr);
    // With no ids to list, the text still ends in the space after the word ids.
    EXPECT_EQ(ComposeSelftest::describe(&empty), u"text views 0, text fields 0, ids "_s);
}
