#include "window/MultiLineField.h"

#include "widgets/Typesetting.h"

using namespace Qt::StringLiterals;

MultiLineField::MultiLineField(TextBinding text, const QString& placeholder, const QString& label,
                               const QString& lang, QWidget* parent)
    : ComposingTextEdit(std::move(text), CaretOnTake::Kept, parent)
{
    setTabChangesFocus(true);
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    document()->setDocumentMargin(padding);
    // The control background of an input field, as the single-line fields have: not a button's,
    // which reads as a field that is switched off.
    setStyleSheet(u"MultiLineField { background: palette(base); border: 1px solid rgba(128, 128, 128, 77);"
                  u" border-radius: %1px; }"_s.arg(cornerRadius));
    Typesetting::apply(this, lang);
    setTexts(placeholder, label);
}

void MultiLineField::setTexts(const QString& placeholder, const QString& label)
{
    if (placeholderText() != placeholder)
        setPlaceholderText(placeholder);
    setAccessibleName(label);
}

QSize MultiLineField::sizeHint() const
{
    return QSize(ComposingTextEdit::sizeHint().width(), preferredHeight);
}
