#include "onboarding/OpenPanel.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QListView>
#include <QTreeView>

OpenPanel::OpenPanel(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Folder mode lets a folder be confirmed; the views then take files too, several at once.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
}

void OpenPanel::accept()
{
    m_chosen.clear();
    const auto* files = findChild<QFileSystemModel*>();
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    if (files && list && list->selectionModel()) {
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            m_chosen.append(QUrl::fromLocalFile(files->filePath(index)));
    }
    // A typed path, or a view that does not map straight onto the file model.
    if (m_chosen.isEmpty()) {
        for (const QString& path : selectedFiles())
            m_chosen.append(QUrl::fromLocalFile(path));
    }
    done(QDialog::Accepted);
}
