#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QMessageBox;

// One question on screen: the box is shown window-modal over the main window while that is on
// screen (application-modal otherwise) and the event loop runs on; `answered` comes once, when
// the box is put away or goes without an answer. Await `answered` on this object, which the
// asker owns, never on the box: a box whose window closes under it is deleted with the window.
class OpenQuestion : public QObject
{
    Q_OBJECT

public:
    enum Answer { None = 0, First = 1, Second = 2 };

    // Shows the box at once.
    explicit OpenQuestion(std::unique_ptr<QMessageBox> box);
    ~OpenQuestion() override;

    // The box's default button counts as the first, any other button as the second.
    static Answer answerOf(const QMessageBox& box);

signals:
    void answered(int answer);

private:
    void finish(int answer);

    QPointer<QMessageBox> m_box;
    bool m_done = false;
};
