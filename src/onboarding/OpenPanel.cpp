#include "onboarding/OpenPanel.h"

#include "widgets/OpenPanelFolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The toolkit's own words, in the toolkit's translation of the UI language.
QString toolkit(const char* text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

} // namespace

QStringList OpenPanel::filtersFor(const QString& formats)
{
    static const QRegularExpression extension(u"\\.([A-Za-z0-9]+)\\b"_s);
    QStringList patterns;
    for (auto it = extension.globalMatch(formats); it.hasNext();) {
        const QString pattern = u"*."_s + it.next().captured(1).toLower();
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    const QString all = toolkit("All Files (*)");
    if (patterns.isEmpty())
        return {all};
    return {formats.simplified() + u" ("_s + patterns.join(u' ') + u')', all};
}

OpenPanel::OpenPanel(const QString& formats, QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Folder mode lets a folder be confirmed; the views then take files too, several at once.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    // Folder mode names the dialog, its field and its filter after folders alone.
    setWindowTitle(toolkit("Open"));
    setLabelText(QFileDialog::FileName, toolkit("File &name:"));
    setLabelText(QFileDialog::FileType, toolkit("Files of type:"));
    setLabelText(QFileDialog::Accept, toolkit("&Open"));
    setNameFilters(filtersFor(formats));
    if (auto* types = findChild<QComboBox*>(u"fileTypeCombo"_s))
        types->setEnabled(true);
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    OpenPanelFolder::follow(*this);
}

void OpenPanel::accept()
{
    QList<QUrl> chosen;
    const auto* files = findChild<QFileSystemModel*>();
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    if (files && list && list->selectionModel()) {
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            chosen.append(QUrl::fromLocalFile(files->filePath(index)));
    }
    // A typed path, or a view that does not map straight onto the file model.
    if (chosen.isEmpty()) {
        for (const QString& path : selectedFiles())
            chosen.append(QUrl::fromLocalFile(path));
    }
    // A typed name that names nothing is refused with the toolkit's own words, as its chooser of
    // existing files refuses one; the panel stays for another try.
    for (const QUrl& url : std::as_const(chosen)) {
        const QFileInfo entry(url.toLocalFile());
        if (!entry.exists()) {
            const QString note = toolkit("%1\nFile not found.\nPlease verify the correct file name was given.");
            auto* refusal =
                new QMessageBox(QMessageBox::Warning, windowTitle(), note.arg(entry.fileName()), QMessageBox::Ok, this);
            refusal->setObjectName(u"open-panel-not-found"_s);
            refusal->setAttribute(Qt::WA_DeleteOnClose);
            refusal->open();
            return;
        }
    }
    m_chosen = chosen;
    done(QDialog::Accepted);
}
