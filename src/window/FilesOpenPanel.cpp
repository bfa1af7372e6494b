#include "window/FilesOpenPanel.h"

#include <QFileSystemModel>
#include <QPointer>

using namespace Qt::StringLiterals;

FilesOpenPanel::Filter::Filter(FilesPickFilter filter, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_filter(std::move(filter))
{
}

bool FilesOpenPanel::Filter::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return true;
    const QModelIndex index = files->index(row, 0, parent);
    return m_filter.shouldEnable(files->filePath(index), files->isDir(index));
}

FilesOpenPanel::FilesOpenPanel(const FilesPickFilter& filter, const QString& title, QWidget* parent)
    : FileChooser(FileChooser::Folders::Opened, parent)
{
    setObjectName(QStringLiteral("files-open-panel"));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(title);
    setMessage(title);
    setProxyModel(new Filter(filter, this));
    // The list shows only the documents offered; the filter line names them, not "All Files".
    QStringList patterns;
    for (const QString& ext : filter.exts())
        patterns << u"*"_s + ext;
    if (!patterns.isEmpty())
        setNameFilter(patterns.join(u' '));
}

FilesOpenPanelShow FilesOpenPanel::shower(QWidget* widget)
{
    const QPointer<QWidget> host(widget);
    return [host](const FilesPickFilter& filter, const QString& title,
                  std::function<void(bool, QList<QUrl>)> done) -> QObject* {
        // Over the window that holds the host, whichever it is by now.
        auto* panel = new FilesOpenPanel(filter, title, host ? host->window() : nullptr);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(panel, &QFileDialog::finished, panel, [panel, done](int result) {
            done(result == QDialog::Accepted, panel->chosen());
        });
        panel->open();
        return panel;
    };
}
