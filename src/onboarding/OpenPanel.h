#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

// The toolkit's own file dialog (not the desktop portal), set up to take files and folders in
// one selection: several entries of either kind are chosen and confirmed together. It reads as
// the desktop's plain open dialog (its title, its field and button), not as a folder finder,
// opens in the folder last chosen in (`OpenPanelFolder`) and takes only names that exist.
class OpenPanel : public QFileDialog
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

    // What was confirmed, in the order of the list.
    QList<QUrl> chosen() const { return m_chosen; }

public slots:
    // Confirms the selection, or the typed names when nothing is selected; a name that names
    // nothing keeps the panel up with the toolkit's "File not found" note.
    void accept() override;

private:
    QList<QUrl> m_chosen;
};
