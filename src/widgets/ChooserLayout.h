#pragma once

#include <QStringList>

class QFileDialog;

// What a file chooser shows cut at its present size, as the screenshot run checks it: a header
// title or an entry of the Size and Type columns that does not fit its column, or a column not
// whole in the view; and a folder box too narrow for the path of the folder it shows.
class ChooserLayout
{
public:
    ChooserLayout() = delete;

    // One line per cut ("Type: plain text document 121 px in 64"); empty when all is whole.
    static QStringList cutColumns(const QFileDialog& chooser);
    // "folder box: <path> 312 px in 190" when the box cannot show its whole path; empty otherwise.
    static QStringList squeezedFolderBox(const QFileDialog& chooser);
};
