#pragma once

#include <QWidget>

// The content of the floating notice: an optional busy indicator and the text, at most
// `maxTextWidth` wide, on a rounded background with a faint border.
class HUDView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxTextWidth = 260;
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 13;
    static constexpr int spacing = 9;
    static constexpr qreal cornerRadius = 13;

    // `uiLanguage` decides the line breaking ("ko" keeps Hangul words whole) and the text's locale.
    HUDView(const QString& text, bool busy, const QString& uiLanguage, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
