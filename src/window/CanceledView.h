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

    // Shows the model's result; called at each change of the model, and first by whoever shows
    // the view once it has its size.
    void refresh();

private:

    AppModel& m_model;
    GrowingText* m_text = nullptr;
    QLabel* m_note = nullptr;
};
