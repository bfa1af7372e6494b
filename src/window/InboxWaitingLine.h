#pragma once

#include <QWidget>

class AppModel;
class QLabel;
class QPushButton;

// The line under the input box while a text from an AI app waits for it, and the button that
// puts the text in: the text never replaces what the box holds without the user's click.
class InboxWaitingLine : public QWidget
{
    Q_OBJECT

public:
    explicit InboxWaitingLine(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& m_model;
    QLabel* m_note = nullptr;
    QPushButton* m_take = nullptr;
};
