#pragma once

#include "platform/SelectionReader.h"

#include <QObject>

#include <memory>

class X11Connection;
union _XEvent;

// Asks the owner of an X selection for its contents through a window of our own, and follows
// the INCR protocol for contents sent in pieces.
class X11SelectionReader : public QObject, public SelectionReader
{
    Q_OBJECT

public:
    // None as the display: the application's own (no display off X11).
    explicit X11SelectionReader(std::optional<QByteArray> displayName, QObject* parent = nullptr);
    ~X11SelectionReader() override;

    bool available() const override;
    bool ownedByFront(Selection selection) const override;
    QCoro::Task<Read> read(Selection selection, QByteArray target, std::chrono::milliseconds deadline) override;

private:
    struct Notice
    {
        int type = 0;           // SelectionNotify or PropertyNotify
        unsigned long property = 0;
        bool newValue = false;
    };

    void handle(_XEvent& event);
    std::optional<Notice> takeNotice(int type);
    QByteArray takeProperty(unsigned long property, unsigned long* typeOut);
    QByteArray atomNames(const QByteArray& raw);

    std::unique_ptr<X11Connection> m_x;
    unsigned long m_window = 0;
    unsigned long m_property = 0;
    QList<Notice> m_notices;
    bool m_busy = false;
};
