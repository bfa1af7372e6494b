#pragma once

#include "widgets/FileChooser.h"

// The upload chooser: files and folders in one selection, several entries of either kind chosen
// and confirmed together, a folder taken whole when it is selected and Open is pressed. It reads as
// the desktop's plain open dialog (its title, its field and button), not as a folder finder.
class OpenPanel : public FileChooser
{
    Q_OBJECT
public:
    // `formats` is the catalogue's line that names what the engine reads ("… (.txt), … (.eml,
    // .mbox)"): its extensions make the first filter; every file stays reachable through the
    // second, since a mail store may have no extension at all.
    explicit OpenPanel(const QString& formats = QString(), QWidget* parent = nullptr);

    // The name filters for a formats line: the line with its extensions, then all files. Only
    // all files when the line names no extension.
    static QStringList filtersFor(const QString& formats);
};
