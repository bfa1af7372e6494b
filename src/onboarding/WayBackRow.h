#pragma once

#include <QWidget>

class Onboarding;
class QPushButton;

// One step back, or start over, as the model offers.
class WayBackRow : public QWidget
{
    Q_OBJECT
public:
    explicit WayBackRow(Onboarding& model, QWidget* parent = nullptr);
    void refresh();

private:
    Onboarding& m_model;
    QPushButton* m_back = nullptr;
    QPushButton* m_startOver = nullptr;
};
