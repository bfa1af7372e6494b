#pragma once

#include <QFrame>

class QVBoxLayout;

// The card of the style-training screens: its content in a column on a rounded panel of the
// control background, with a faint border.
class Card : public QFrame
{
    Q_OBJECT
public:
    static constexpr int inset = 18;
    static constexpr int spacing = 12;
    static constexpr int cornerRadius = 10;

    explicit Card(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column = nullptr;
};
