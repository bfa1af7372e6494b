#include "widgets/FileChooser.h"

#include "widgets/OpenPanelFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The detail view's columns after the name, as the toolkit's file model orders them.
constexpr int sizeColumn = 1;

} // namespace

FileChooser::FileChooser(Folders folders, QWidget* parent)
    : QFileDialog(parent)
    , m_folders(folders)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setViewMode(QFileDialog::Detail);
    resize(openingSize);
    setDirectory(OpenPanelFolder::start());
    if (auto* field = findChild<QLineEdit*>(u"fileNameEdit"_s)) {
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_typed = true;
            m_typedText = text;
        });
        connect(field, &QLineEdit::textChanged, this, &FileChooser::refreshOpen);
    }
    // A click or a key in either view is the person turning to the list: what it selects counts.
    for (auto* view : findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view)) {
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
    }
    m_fit.setSingleShot(true);
    connect(&m_fit, &QTimer::timeout, this, &FileChooser::fitColumns);
    if (auto* files = findChild<QFileSystemModel*>()) {
        const auto refit = [this] { m_fit.start(); };
        connect(files, &QFileSystemModel::directoryLoaded, this, refit);
        connect(files, &QAbstractItemModel::rowsInserted, this, refit);
        connect(files, &QAbstractItemModel::dataChanged, this, refit);
    }
    // The toolkit leaves folders out of the field; where they are taken, the field names them too.
    auto* list = findChild<QListView*>(u"listView"_s);
    if (m_folders == Folders::Taken && list && list->selectionModel())
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileChooser::nameSelection);
    // The toolkit turns Open on by its own rule (the folder shown counts as chosen); ours, that of
    // `accept`, has the last word whenever either changes.
    if (list && list->selectionModel())
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileChooser::refreshOpen);
    connect(this, &QFileDialog::directoryEntered, this, &FileChooser::refreshOpen);
    if (auto* buttons = findChild<QDialogButtonBox*>(u"buttonBox"_s))
        m_open = buttons->button(QDialogButtonBox::Open);
    if (m_open)
        m_open->installEventFilter(this);
    refreshOpen();
}

QString FileChooser::toolkitText(const char* text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

void FileChooser::setMessage(const QString& message)
{
    setLabelText(QFileDialog::LookIn, message);
    if (auto* label = findChild<QLabel*>(u"lookInLabel"_s)) {
        label->setWordWrap(true);
        label->setMaximumWidth(openingSize.width() / messageShare);
    }
}

QStringList FileChooser::typedPaths(const QString& text, const QString& folder)
{
    QStringList names;
    if (text.contains(u'"')) {
        // "one" "two": every other piece between the quotes is a name.
        const QStringList pieces = text.split(u'"');
        for (qsizetype i = 1; i < pieces.size(); i += 2)
            names << pieces[i];
    } else {
        names << text.trimmed();
    }
    QStringList paths;
    const QDir base(folder);
    for (QString name : std::as_const(names)) {
        if (name.isEmpty())
            continue;
        if (name == u"~"_s || name.startsWith(u"~/"_s))
            name = QDir::homePath() + name.mid(1);
        paths << QDir::cleanPath(base.absoluteFilePath(name));
    }
    return paths;
}

void FileChooser::accept()
{
    const auto* field = findChild<QLineEdit*>(u"fileNameEdit"_s);
    const QString text = field ? field->text().trimmed() : QString();
    // While typing, the toolkit selects whatever each prefix of the path names; only the text counts.
    const bool typed = typedNow();
    // Otherwise only what is selected in the list: the toolkit's own answer for an empty list
    // and field is the folder shown, which nobody chose.
    QStringList paths = typed ? typedPaths(text, directory().absolutePath()) : selectedInList();
    const auto allThere = [](const QStringList& list) {
        return !list.isEmpty() && std::all_of(list.begin(), list.end(), [](const QString& p) { return QFileInfo::exists(p); });
    };
    // The toolkit may put a bare name over a typed path (the entry it selected for it); what the
    // person typed stands then.
    if (typed && !allThere(paths) && allThere(typedPaths(m_typedText, directory().absolutePath())))
        paths = typedPaths(m_typedText, directory().absolutePath());
    paths.removeDuplicates();
    if (paths.isEmpty())
        return;
    for (const QString& path : std::as_const(paths)) {
        if (!QFileInfo::exists(path)) {
            refuse(QFileInfo(path).fileName().isEmpty() ? text : QFileInfo(path).fileName());
            return;
        }
    }
    const auto folder = std::find_if(paths.cbegin(), paths.cend(), [](const QString& p) { return QFileInfo(p).isDir(); });
    if (folder != paths.cend() && ((typed && paths.size() == 1) || m_folders == Folders::Opened)) {
        setDirectory(*folder);
        if (auto* list = findChild<QListView*>(u"listView"_s); list && list->selectionModel())
            list->selectionModel()->clearSelection();
        if (auto* edit = findChild<QLineEdit*>(u"fileNameEdit"_s)) {
            edit->clear();
            // The completions of the typed path come back as the key that opened the folder ends;
            // left open, their popup would take the next click in the list for its own.
            QTimer::singleShot(0, edit, [edit] {
                if (QCompleter* completer = edit->completer())
                    completer->popup()->hide();
            });
        }
        m_typed = false;
        refreshOpen();
        return;
    }
    m_chosen.clear();
    for (const QString& path : paths)
        m_chosen << QUrl::fromLocalFile(path);
    OpenPanelFolder::keepHolderOf(paths.constFirst());
    done(QDialog::Accepted);
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_open) {
        if (event->type() == QEvent::EnabledChange)
            refreshOpen();
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        m_typed = false;
        refreshOpen();
    }
    return QFileDialog::eventFilter(watched, event);
}

bool FileChooser::typedNow() const
{
    const auto* field = findChild<QLineEdit*>(u"fileNameEdit"_s);
    return m_typed && field && !field->text().trimmed().isEmpty();
}

void FileChooser::refreshOpen()
{
    const bool chosen = typedNow() || !selectedInList().isEmpty();
    if (m_open && m_open->isEnabled() != chosen)
        m_open->setEnabled(chosen);
}

void FileChooser::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    m_fit.start();
}

void FileChooser::resizeEvent(QResizeEvent* event)
{
    QFileDialog::resizeEvent(event);
    m_fit.start();
}

void FileChooser::refuse(const QString& name)
{
    const QString note = toolkitText("%1\nFile not found.\nPlease verify the correct file name was given.");
    auto* refusal = new QMessageBox(QMessageBox::Warning, windowTitle(), note.arg(name), QMessageBox::Ok, this);
    refusal->setObjectName(u"open-panel-not-found"_s);
    refusal->setAttribute(Qt::WA_DeleteOnClose);
    refusal->open();
}

void FileChooser::fitColumns()
{
    auto* tree = findChild<QTreeView*>(u"treeView"_s);
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    int others = 0;
    for (int column = sizeColumn; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        tree->resizeColumnToContents(column);
        others += header->sectionSize(column);
    }
    // The name gives way to the columns after it, down to a width that still names an entry.
    header->resizeSection(0, std::max(nameLeast, tree->viewport()->width() - others));
}

QStringList FileChooser::selectedInList() const
{
    QStringList paths;
    const auto* list = findChild<QListView*>(u"listView"_s);
    if (!list || !list->selectionModel())
        return paths;
    // The toolkit selects what the field's text names as it changes, the folder shown itself
    // too (a cleared field, a completion of its path): only entries listed in it count.
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
        if (index.parent() == list->rootIndex())
            paths << QDir::cleanPath(index.data(QFileSystemModel::FilePathRole).toString());
    }
    return paths;
}

void FileChooser::nameSelection()
{
    auto* field = findChild<QLineEdit*>(u"fileNameEdit"_s);
    const auto* list = findChild<QListView*>(u"listView"_s);
    if (!field || !list || field->hasFocus())
        return;
    QStringList names;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        names << index.data().toString();
    if (names.size() > 1) {
        for (QString& name : names)
            name = u'"' + name + u'"';
    }
    if (!names.isEmpty())
        field->setText(names.join(u' '));
}
