#pragma once

#include <QProxyStyle>

class QPushButton;

// The application's style: the toolkit's own, with every framed push button as wide as its label
// plus the platform's inner padding on each side. The toolkit's default leaves a long label (a
// German compound, a Thai phrase) a few pixels from the frame; a desktop's buttons keep a
// padding around theirs, as the segmented controls here do.
class ButtonPadding : public QProxyStyle
{
public:
    // The room between a button's label and its outer edge, the frame included.
    static constexpr int textInset = 12;

    // Over the given style, or the toolkit's default one; takes ownership of it.
    explicit ButtonPadding(QStyle* base = nullptr);

    // Makes this the application's style, over `base` when given.
    static void install(QStyle* base = nullptr);

    // The room on each side of the button's label (and icon) at its present width.
    static int textRoom(const QPushButton* button);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
};
