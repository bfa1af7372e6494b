#pragma once

#include <QWidget>

class AppModel;
class QCheckBox;
class QLabel;

// The switch that shows a finished result as its changes, with the legend of the marks. Shown
// only while the model offers the comparison.
class DiffControls : public QWidget
{
    Q_OBJECT

public:
    explicit DiffControls(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& m_model;
    QCheckBox* m_show = nullptr;
    QLabel* m_added = nullptr;
    QLabel* m_removed = nullptr;
};
