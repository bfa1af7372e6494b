#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

// One menu entry as it shows. `id` names it among its siblings and becomes its action's object
// name; an entry with children opens a submenu.
struct MenuEntry
{
    QString id;
    QString title;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool separator = false;
    QKeySequence shortcut;
    QString toolTip;
    QVariant value;
    QList<MenuEntry> children;

    friend bool operator==(const MenuEntry& a, const MenuEntry& b);
};

namespace MenuEntries {

MenuEntry entry(const QString& id, const QString& title, bool enabled = true);
MenuEntry divider(const QString& id);
MenuEntry tick(const QString& id, const QString& title, bool checked, bool enabled = true);
MenuEntry submenu(const QString& id, const QString& title, QList<MenuEntry> children, bool enabled = true);

// Brings the menu to the entries where it stands: an entry still there keeps its action (title,
// enabled state, tick, shortcut and value are set on it), and only entries that come or go, or
// change kind, are made or taken out. A plain entry made here calls `chosen` with its id when it
// is chosen, for as long as `receiver` lives.
// While the menu is open, nothing may move under the pointer: only titles, enabled states, ticks,
// shortcuts and values change in place. Entries that come, go, move or change kind wait until it
// closes, and an entry that is to go is greyed meanwhile. An open menu that grows stays inside
// its screen.
void sync(QMenu* menu, const QList<MenuEntry>& entries, QObject* receiver,
          const std::function<void(const QString& id)>& chosen);

// Takes an entry out of `owner` for good, with its submenu. Later, not now: the entry may be the
// one whose choice is running.
void discard(QWidget* owner, QAction* action);

} // namespace MenuEntries
