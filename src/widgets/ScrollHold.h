#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Keeps what a scroll area shows where it stands when its page grows shorter under it, as when a
// row is removed while the page is scrolled to its end: the scroll area would then scroll back by
// what went, and everything above would slide down under the pointer. Held, the page keeps its
// room down to the bottom of the view, until the person scrolls back up (the room then shrinks
// with the scroll), the view changes height, or the hold is let go.
class ScrollHold : public QObject
{
    Q_OBJECT
public:
    explicit ScrollHold(QScrollArea* area);

    // From now on the page is no shorter than the bottom of what the view shows.
    void hold();
    // The page takes its own height again.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrolled(int value);
    void setFloor(int floor);
    void areaGoing();

    // None once the area has begun its destruction.
    QScrollArea* m_area;
    QPointer<QWidget> m_viewport;
    // The least height the hold gives the page; 0 while not held.
    int m_floor = 0;
    int m_viewHeight = 0;
};
