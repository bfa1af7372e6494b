#pragma once

#include "files/FilesHost.h"
#include "files/FilesPickFilter.h"

#include "widgets/FileChooser.h"

#include <QSortFilterProxyModel>

// The open panel for documents: the application's file chooser, window-modal over the main
// window, several existing files at once, offering folders to look inside and the files the
// engine reads, its title also the message above the folder box.
class FilesOpenPanel : public FileChooser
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
