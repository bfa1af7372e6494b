#pragma once

#include <QWidget>

class AppModel;
class GrowingText;
class QLabel;

// A job canceled before any part was written: the engine's last partial text and a note.
class CanceledView : public QWidget
{
    Q_OBJECT

public:
    explicit CanceledView(AppModel& model, QWidget* parent = nullptr);

    // Shows the model's result. The pane that shows the view calls it at each change of the
    // model, once the view has its size: a long text laid out before would be laid out twice.
    void refresh();

private:
    AppModel& m_model;
    GrowingText* m_text = nullptr;
    QLabel* m_note = nullptr;
};
