#pragma once

#include <QWidget>

class AppModel;
class KeypointFieldsModel;
class QButtonGroup;
class QLabel;
class QPushButton;

// The switch between the key-point fields and free writing, with its hint and notes.
class KeypointModeSwitch : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowSpacing = 6;

    KeypointModeSwitch(AppModel& model, KeypointFieldsModel& kp, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& m_model;
    KeypointFieldsModel& m_kp;
    QWidget* m_picker = nullptr;
    QPushButton* m_fields = nullptr;
    QPushButton* m_free = nullptr;
    QButtonGroup* m_group = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_converted = nullptr;
    QLabel* m_replaceNote = nullptr;
    QPushButton* m_replace = nullptr;
};
