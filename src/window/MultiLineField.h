#pragma once

#include "widgets/ComposingTextEdit.h"

// A multi-line key-point field bound to a text of the model; it never disturbs an input-method
// composition in progress (see ComposingTextEdit).
class MultiLineField : public ComposingTextEdit
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 72;
    static constexpr int padding = 4;
    static constexpr int cornerRadius = 5;
    // Room for about four lines before it scrolls.
    static constexpr int preferredHeight = 96;

    MultiLineField(TextBinding text, const QString& placeholder, const QString& label, const QString& lang,
                   QWidget* parent = nullptr);

    void setTexts(const QString& placeholder, const QString& label);
    QSize sizeHint() const override;
};
