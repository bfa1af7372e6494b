#pragma once

#include <QAbstractButton>

class QVBoxLayout;

// A plain button whose face is a column of the caller's views on a rounded panel, clickable
// anywhere. When chosen it takes the accent fill and border.
class PanelButton : public QAbstractButton
{
    Q_OBJECT
public:
    PanelButton(int insetX, int insetY, int cornerRadius, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }
    // Adds a view to the face; clicks pass through it to the button.
    void addToFace(QWidget* view);
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column = nullptr;
    int m_radius = 0;
    bool m_chosen = false;
};
