#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

// The dashed area of the upload screen that takes dropped files and folders; it lights up while
// a drag of local files hovers over it.
class DropZone : public QWidget
{
    Q_OBJECT
public:
    explicit DropZone(std::function<void(const QList<QUrl>&)> dropped, QWidget* parent = nullptr);

    bool targeted() const { return m_targeted; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTargeted(bool targeted);

    std::function<void(const QList<QUrl>&)> m_dropped;
    bool m_targeted = false;
};
