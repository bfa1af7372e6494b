#pragma once

#include <QRegion>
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
    // `opaque` fills the background fully, for a screen that draws nothing see-through.
    HUDView(const QString& text, bool busy, const QString& uiLanguage, QWidget* parent = nullptr, bool opaque = false);

    // The notice's rounded outline at a size, as a region: what an opaque notice is cut to.
    static QRegion shape(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_opaque;
};
