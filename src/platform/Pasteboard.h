#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

// A clipboard with a change count: every new content, ours or another program's, raises it.
class Pasteboard : public QObject
{
    Q_OBJECT

public:
    // Every type the clipboard offered, with its bytes, in the order offered.
    using Snapshot = QList<QPair<QString, QByteArray>>;

    using QObject::QObject;

    virtual int changeCount() const = 0;
    // The plain text, or none when the clipboard holds no text.
    virtual std::optional<QString> text() const = 0;
    virtual void clear() = 0;
    virtual void setText(const QString& text) = 0;
    // The text offered as the desktop's selection too (X11 PRIMARY: what a terminal pastes with
    // Shift+Insert or the middle button), where there is one.
    virtual void setSelectionText(const QString& text) = 0;
    // The selection's text as this board last set it or reads it now; none without one.
    virtual std::optional<QString> selectionText() const = 0;

    virtual Snapshot snapshot() const = 0;
    // Puts the saved types back, byte for byte; an empty snapshot clears the clipboard.
    virtual void restore(const Snapshot& saved) = 0;

signals:
    void changed();
};
