#pragma once

#include <QWidget>

class AppModel;
class GrowingText;
class LineOrLinesLayout;
class QLabel;
class QPushButton;

// A job in parts that stopped with some parts written: the written text, why it stopped, how
// far it got, and the copy and resume buttons.
class StoppedView : public QWidget
{
    Q_OBJECT

public:
    explicit StoppedView(AppModel& model, QWidget* parent = nullptr);

    // Shows the model's result. The pane that shows the view calls it at each change of the
    // model, once the view has its size: a long text laid out before would be laid out twice.
    void refresh();

private:
    AppModel& m_model;
    GrowingText* m_text = nullptr;
    QLabel* m_cause = nullptr;
    QLabel* m_parts = nullptr;
    QLabel* m_historyNote = nullptr;
    QLabel* m_stopReason = nullptr;
    QLabel* m_redoLeft = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_resume = nullptr;
};
