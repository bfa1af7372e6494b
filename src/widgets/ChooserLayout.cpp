/*
 * Measures an open file dialog for text that does not fit and describes each finding in a string.
 * An empty list means that everything measured fits; a missing or hidden widget is reported as a
 * finding, so a check that could not run does not pass. The widgets are found by object name, so
 * the dialog must be Qt's own and already on screen.
 */
#include "widgets/ChooserLayout.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QStyleOptionComboBox>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The toolkit's file model puts the size and the type right after the name.
constexpr int sizeColumn = 1;
constexpr int typeColumn = 2;

// Needs 80 and has 60 give "… 80 px in 60".
QString cut(const QString& what, int needs, int has)
{
    return what + u' ' + QString::number(needs) + u" px in "_s + QString::number(has);
}

} // namespace

QStringList ChooserLayout::cutColumns(const QFileDialog& chooser)
{
    const auto* tree = chooser.findChild<QTreeView*>(u"treeView"_s);
    if (!tree || !tree->isVisible())
        return {u"no detail view shows"_s};
    const QHeaderView* header = tree->header();
    const QAbstractItemModel* model = tree->model();
    QStringList cuts;
    for (const int column : {sizeColumn, typeColumn}) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int has = header->sectionSize(column);
        const int left = header->sectionViewportPosition(column);
        // The position is relative to the scrolled viewport, so a negative one means the column
        // starts left of the view. At 300 with a width of 120 it ends at 420, which is past a view
        // of 400.
        if (left < 0 || left + has > tree->viewport()->width())
            cuts << title + u": the column reaches past the view ("_s + QString::number(left + has) + u" of "_s
                        + QString::number(tree->viewport()->width()) + u" px)"_s;
        // The header's and each entry's own wish, as the view lays them out: less is elided.
        if (header->sectionSizeHint(column) > has)
            cuts << cut(title + u": its title"_s, header->sectionSizeHint(column), has);
        const QModelIndex root = tree->rootIndex();
        // Covers only the rows the model holds at this moment under the folder shown, so the
        // folder should be loaded first.
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, column, root);
            const int needs = tree->sizeHintForIndex(index).width();
            if (needs > has)
                cuts << cut(title + u": "_s + index.data().toString(), needs, has);
        }
    }
    return cuts;
}

QStringList ChooserLayout::squeezedFolderBox(const QFileDialog& chooser)
{
    const auto* box = chooser.findChild<QComboBox*>(u"lookInCombo"_s);
    if (!box || !box->isVisible())
        return {u"no folder box shows"_s};
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    // The style works out the text area from the option, leaving out the arrow and the frame, so
    // the box's whole width would overstate the room.
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const int needs = box->fontMetrics().horizontalAdvance(box->currentText());
    if (needs > field.width())
        return {cut(u"folder box: "_s + box->currentText(), needs, field.width())};
    return {};
}
