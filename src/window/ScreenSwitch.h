#pragma once

#include <QWidget>

class AppModel;
class QButtonGroup;
class QPushButton;

// The switch between the rewrite screen and the style-training screen.
class ScreenSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenSwitch(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& m_model;
    QButtonGroup* m_group = nullptr;
    QPushButton* m_rewrite = nullptr;
    QPushButton* m_onboarding = nullptr;
};
