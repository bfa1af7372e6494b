#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Where a button has just gone, a press is still aimed at that button: for as long as a hand takes
// to stop after it went (a second, or the desktop's double-click time when that is longer), a
// press there presses nothing that has taken its place, so a click begun a moment too late does
// not land on another button. Presses elsewhere, and any press once that moment is over, go where
// they always go.
class VacatedPlace : public QObject
{
    Q_OBJECT

public:
    // From now on for that moment, on the button's window, where the button stands.
    static void hold(QWidget* gone);
    // How long a place is held, in ms.
    static int moment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VacatedPlace(QWidget* window, const QRect& place, int moment);

    QPointer<QWidget> m_window;
    QRect m_place;        // in the window's coordinates
    int m_moment = 0;     // ms
    QElapsedTimer m_since;
    // The press taken here, whose release goes nowhere either.
    QPointer<QWidget> m_eaten;
};
