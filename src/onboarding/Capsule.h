#pragma once

#include <QLabel>

// A short caption text on a capsule: filled (scene chip, kind badge, recommended tag) or only
// outlined (held badge).
class Capsule : public QLabel
{
    Q_OBJECT
public:
    enum class Look { SecondaryFill, AccentFill, Outline };

    Capsule(Look look, int insetX, int insetY, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
