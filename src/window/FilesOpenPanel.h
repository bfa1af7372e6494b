#pragma once

#include "files/FilesHost.h"
#include "files/FilesPickFilter.h"

#include <QFileDialog>
#include <QSortFilterProxyModel>

// The open panel for documents: the toolkit's own file dialog, window-modal over the main
// window, several existing files at once, offering folders to look inside and the files the
// engine reads. It opens in the folder last chosen in (`OpenPanelFolder`).
class FilesOpenPanel : public QFileDialog
{
    Q_OBJECT

public:
    FilesOpenPanel(const FilesPickFilter& filter, const QString& title, QWidget* parent);

    // The flow's way to show the panel over the window of `host` (made anew for each pick).
    static FilesOpenPanelShow shower(QWidget* host);

    // Keeps the entries the filter offers.
    class Filter : public QSortFilterProxyModel
    {
    public:
        Filter(FilesPickFilter filter, QObject* parent);

    protected:
        bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

    private:
        FilesPickFilter m_filter;
    };
};
