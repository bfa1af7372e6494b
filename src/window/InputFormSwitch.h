#pragma once

#include <QWidget>

class AppModel;
class QButtonGroup;
class QLabel;
class QPushButton;

// Draft or key points: a segmented choice of the input form, and the hint under it.
class InputFormSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit InputFormSwitch(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& m_model;
    QWidget* m_picker = nullptr;
    QButtonGroup* m_group = nullptr;
    QPushButton* m_points = nullptr;
    QPushButton* m_draft = nullptr;
    QLabel* m_hint = nullptr;
};
