#pragma once

#include <QWidget>

class AppModel;
class QComboBox;
class QLabel;

// The pop-up menu of the engine's styles. A pick asks the engine to switch; the menu keeps
// showing the style the status names until a new status says otherwise.
class VavadSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit VavadSwitch(AppModel& model, QWidget* parent = nullptr);

    void refresh();
    // How often the menu was built afresh after a pick.
    int redraw() const { return m_redraw; }

private:
    void picked(int index);
    // Builds the items again (only when they differ, or after a pick) and selects the model's row.
    void rebuild(bool force);

    AppModel& m_model;
    QLabel* m_label = nullptr;
    QComboBox* m_menu = nullptr;
    int m_redraw = 0;
};
