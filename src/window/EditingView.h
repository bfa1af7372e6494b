#pragma once

#include <QWidget>

class AppModel;
class ComposingTextEdit;
class QLabel;
class QProgressBar;
class QPushButton;

// The hand-correction editor that stands in for the finished result while the user edits it.
class EditingView : public QWidget
{
    Q_OBJECT

public:
    explicit EditingView(AppModel& model, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    ComposingTextEdit* m_editor = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_spinner = nullptr;
};
