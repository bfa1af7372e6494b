#include "widgets/SheetText.h"

#include <QLabel>
#include <QPushButton>

QFont SheetText::scaled(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return font;
}

QLabel* SheetText::wrappingLabel(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

QString SheetText::systemButtonText(QDialogButtonBox::StandardButton which, const QString& fallback)
{
    QDialogButtonBox probe(which);
    const QPushButton* button = probe.button(which);
    return button && !button->text().isEmpty() ? button->text() : fallback;
}
