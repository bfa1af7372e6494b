/*
 * Shows the model's profiles in a combo box and passes a pick on as a request, without treating it
 * as done. The model's change signal refreshes the labels and the menu, rebuilding the items only
 * when they differ. A pick rebuilds the menu from the model at once, so with A current and B
 * picked the menu returns to the model's row while B is requested, and a later change moves the
 * selection.
 */
#include "window/VavadSwitch.h"

#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/LineOrLinesLayout.h"
#include "window/TextStyles.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

constexpr int itemSpacing = 6;
constexpr int lineSpacing = 4;

} // namespace

VavadSwitch::VavadSwitch(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"vavad-switch-row"_s);
    // Label and menu side by side; else the menu under the label, as wide as the pane at most.
    auto* layout = new LineOrLinesLayout(this);
    layout->setSpacing(itemSpacing);
    layout->setLineSpacing(lineSpacing);
    layout->setBreaks({1});

    m_label = new QLabel(this);
    m_label->setObjectName(u"vavad-switch-label"_s);
    TextStyles::apply(m_label, TextStyles::Style::Callout);
    TextStyles::secondary(m_label);
    layout->addWidget(m_label);

    m_menu = new QComboBox(this);
    m_menu->setObjectName(u"vavad-switch"_s);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_menu);

    // activated fires only for a person's choice, not for setCurrentIndex, so a refresh cannot
    // start a switch.
    connect(m_menu, &QComboBox::activated, this, &VavadSwitch::picked);
    connect(&m_model, &AppModel::changed, this, &VavadSwitch::refresh);
    refresh();
}

void VavadSwitch::refresh()
{
    const Strings& strings = m_model.strings();
    ViewSync::text(m_label, strings.t(u"vavad_switch_label"_s));
    ViewSync::toolTip(this, strings.t(u"vavad_switch_help"_s));
    m_menu->setAccessibleName(m_label->text());
    rebuild(false);
    ViewSync::enabled(m_menu, m_model.canSwitchProfile());
}

void VavadSwitch::rebuild(bool force)
{
    const QList<ProfileRef> rows = m_model.profiles();
    // The items are kept when the count, order, sids and titles all match; the loop ends at the
    // first difference.
    bool same = !force && m_menu->count() == rows.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = m_menu->itemData(int(i)).toString() == rows.at(i).sid
            && m_menu->itemText(int(i)) == m_model.profileMenuTitle(rows.at(i));
    // Clearing and refilling moves the current index several times, and listeners to the menu
    // should not hear of it.
    const QSignalBlocker quiet(m_menu);
    if (!same) {
        m_menu->clear();
        for (const ProfileRef& row : rows)
            m_menu->addItem(m_model.profileMenuTitle(row), row.sid);
    }
    // findData gives -1 when no item carries the selection, and setCurrentIndex(-1) then leaves
    // the menu with nothing chosen.
    const int selected = m_menu->findData(m_model.vavadRowSelection());
    if (m_menu->currentIndex() != selected)
        m_menu->setCurrentIndex(selected);
}

void VavadSwitch::picked(int index)
{
    // Read before the rebuild, which clears the items and may put another profile at this index.
    const QString sid = m_menu->itemData(index).toString();
    // The menu shows the engine's style again, not the pick, until a status names the new one.
    ++m_redraw;
    rebuild(true);
    // A row without a sid, or the profile already current, needs no request.
    if (sid.isEmpty() || m_model.currentProfileSid() == sid)
        return;
    m_model.requestProfile(sid);
}
