#include "widgets/MenuEntries.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// Whether an action can show the entry: separators, submenus and plain entries are made apart.
bool sameKind(const QAction* action, const MenuEntry& e)
{
    return action->isSeparator() == e.separator && (action->menu() != nullptr) == !e.children.isEmpty();
}

QAction* named(const QList<QAction*>& actions, const QString& id)
{
    const auto it = std::find_if(actions.begin(), actions.end(), [&id](const QAction* a) { return a->objectName() == id; });
    return it == actions.end() ? nullptr : *it;
}

QAction* make(QMenu* menu, const MenuEntry& e, QObject* receiver, const std::function<void(const QString&)>& chosen)
{
    if (!e.children.isEmpty()) {
        auto* sub = new QMenu(e.title, menu);
        sub->setObjectName(e.id);
        sub->menuAction()->setObjectName(e.id);
        return sub->menuAction();
    }
    auto* action = new QAction(e.title, menu);
    action->setObjectName(e.id);
    if (e.separator) {
        action->setSeparator(true);
        return action;
    }
    const QString id = e.id;
    QObject::connect(action, &QAction::triggered, receiver, [chosen, id] {
        if (chosen)
            chosen(id);
    });
    return action;
}

} // namespace

bool operator==(const MenuEntry& a, const MenuEntry& b)
{
    return a.id == b.id && a.title == b.title && a.enabled == b.enabled && a.checkable == b.checkable
        && a.checked == b.checked && a.separator == b.separator && a.shortcut == b.shortcut
        && a.toolTip == b.toolTip && a.value == b.value && a.children == b.children;
}

namespace MenuEntries {

MenuEntry entry(const QString& id, const QString& title, bool enabled)
{
    MenuEntry e;
    e.id = id;
    e.title = title;
    e.enabled = enabled;
    return e;
}

MenuEntry divider(const QString& id)
{
    MenuEntry e;
    e.id = id;
    e.separator = true;
    return e;
}

MenuEntry tick(const QString& id, const QString& title, bool checked, bool enabled)
{
    MenuEntry e = entry(id, title, enabled);
    e.checkable = true;
    e.checked = checked;
    return e;
}

MenuEntry submenu(const QString& id, const QString& title, QList<MenuEntry> children, bool enabled)
{
    MenuEntry e = entry(id, title, enabled);
    e.children = std::move(children);
    return e;
}

void sync(QMenu* menu, const QList<MenuEntry>& entries, QObject* receiver,
          const std::function<void(const QString& id)>& chosen)
{
    // Entries that went away, or that now show as another kind, leave; the rest stay where they are.
    const QList<QAction*> before = menu->actions();
    for (QAction* action : before) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [action](const MenuEntry& e) { return e.id == action->objectName(); });
        if (it == entries.end() || !sameKind(action, *it))
            discard(menu, action);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries.at(i);
        QAction* action = named(menu->actions(), e.id);
        if (!action)
            action = make(menu, e, receiver, chosen);
        const QList<QAction*> now = menu->actions();
        if (now.value(i) != action)
            menu->insertAction(now.value(i), action);
        if (e.separator)
            continue;
        if (action->text() != e.title)
            action->setText(e.title);
        if (!e.toolTip.isEmpty() && action->toolTip() != e.toolTip)
            action->setToolTip(e.toolTip);
        if (QMenu* sub = action->menu()) {
            // The submenu's own enabled state carries over to the entry that opens it.
            sub->setEnabled(e.enabled);
            sub->setToolTipsVisible(!e.toolTip.isEmpty());
            sync(sub, e.children, receiver, chosen);
            continue;
        }
        action->setEnabled(e.enabled);
        action->setCheckable(e.checkable);
        // Always set: the toolkit flips a tick as its entry is chosen, and the choice may not take.
        action->setChecked(e.checked);
        if (action->shortcut() != e.shortcut)
            action->setShortcut(e.shortcut);
        action->setData(e.value);
    }
}

void discard(QWidget* owner, QAction* action)
{
    owner->removeAction(action);
    if (QMenu* sub = action->menu())
        sub->deleteLater();
    else
        action->deleteLater();
}

} // namespace MenuEntries
