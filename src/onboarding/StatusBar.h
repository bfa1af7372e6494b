#pragma once

#include <QWidget>

class Onboarding;
class QLabel;

// The session's counts under the scrolling area: amount, pieces, minutes.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int insetX = 26;
    static constexpr int insetY = 10;
    static constexpr int apart = 18;

    explicit StatusBar(Onboarding& model, QWidget* parent = nullptr);
    // Re-reads every line: the minutes change with the model's clock tick alone.
    void refresh();

private:
    Onboarding& m_model;
    QLabel* m_chars = nullptr;
    QLabel* m_pieces = nullptr;
    QLabel* m_minutes = nullptr;
};
