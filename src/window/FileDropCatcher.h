#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class FilesFlow;
class QMimeData;
class QWidget;

// Takes drags of local documents over the draft editor for the file flow. It filters the
// editor viewport's drag events: a drag that carries local-file URLs is the flow's (offered a
// copy while a plan can be asked for, refused otherwise); every other drag, text above all,
// reaches the editor as before. Clicks and typing never pass through it.
class FileDropCatcher : public QObject
{
    Q_OBJECT

public:
    // How often a drag that stands still looks again at whether a plan can be asked for.
    static constexpr int stillDragCheckMs = 250;

    // Filters `viewport` from now on; the catcher lives as the viewport's child.
    static FileDropCatcher* install(QWidget* viewport, FilesFlow& flow);

    // The local-file URLs a drag carries, in its order; empty when it carries anything else.
    static QList<QUrl> fileUrls(const QMimeData* mime);

    // Where the toolkit would deliver a drag of `data` at the centre of `over`, a widget of
    // `window`: the catcher when it takes the drag, else the widget that accepts it (a text box
    // rather than its viewport); none when the drop target refuses it or there is none. The drag
    // is offered and taken back (enter, then leave) without a drop.
    static QObject* destination(QWidget* window, QWidget* over, const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDropCatcher(QWidget* viewport, FilesFlow& flow);
    // Whether the drag goes to the flow; sets the drop mark to match.
    bool offer(const QList<QUrl>& urls);
    void clearMark();

    QPointer<FilesFlow> m_flow;
    QTimer m_stillDrag;
    QList<QUrl> m_dragged;
};
