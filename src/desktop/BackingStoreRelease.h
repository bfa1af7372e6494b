#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// A hidden window keeps the pixels of its last paint, a full window's worth, for the hours the
// application stays resident with only the tray. When the window is hidden its backing store
// is shrunk to a single pixel; the first paint after it is shown again finds the size changed,
// grows it back and repaints the whole window. Every event still reaches the window.
class BackingStoreRelease : public QObject
{
    Q_OBJECT

public:
    explicit BackingStoreRelease(QWidget* window);
    ~BackingStoreRelease() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
