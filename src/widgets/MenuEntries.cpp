#include "widgets/MenuEntries.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScreen>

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

// An entry that stays, brought to what it shows now.
void refreshEntry(QAction* action, const MenuEntry& e, QObject* receiver,
                  const std::function<void(const QString&)>& chosen)
{
    if (e.separator)
        return;
    if (action->text() != e.title)
        action->setText(e.title);
    if (!e.toolTip.isEmpty() && action->toolTip() != e.toolTip)
        action->setToolTip(e.toolTip);
    if (QMenu* sub = action->menu()) {
        // The submenu's own enabled state carries over to the entry that opens it.
        sub->setEnabled(e.enabled);
        sub->setToolTipsVisible(!e.toolTip.isEmpty());
        MenuEntries::sync(sub, e.children, receiver, chosen);
        return;
    }
    action->setEnabled(e.enabled);
    action->setCheckable(e.checkable);
    // Always set: the toolkit flips a tick as its entry is chosen, and the choice may not take.
    action->setChecked(e.checked);
    if (action->shortcut() != e.shortcut)
        action->setShortcut(e.shortcut);
    action->setData(e.value);
}

// What an open menu is to show once it closes: the entries last asked for while it was open.
class Waiting : public QObject
{
public:
    explicit Waiting(QMenu* menu)
        : QObject(menu)
    {
        setObjectName(name());
        // Queued: a choice that closes the menu runs first, on the entry it was made on.
        QObject::connect(menu, &QMenu::aboutToHide, this, [this, menu] {
            if (!pending || !receiver)
                return;
            const QList<MenuEntry> shown = entries;
            MenuEntries::sync(menu, shown, receiver, chosen);
        }, Qt::QueuedConnection);
    }

    static QString name() { return QStringLiteral("menu-entries-waiting"); }

    static Waiting* of(const QMenu* menu)
    {
        return dynamic_cast<Waiting*>(menu->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
    }

    bool pending = false;
    QList<MenuEntry> entries;
    QPointer<QObject> receiver;
    std::function<void(const QString&)> chosen;
};

void stopWaiting(const QMenu* menu)
{
    if (Waiting* waiting = Waiting::of(menu))
        waiting->pending = false;
}

// Brings the open menu's entries to `entries` where they stand; whether it then shows all of them
// in their order. An entry that is to go is greyed, so that a click on it does nothing until the
// menu closes.
bool updateInPlace(QMenu* menu, const QList<MenuEntry>& entries, QObject* receiver,
                   const std::function<void(const QString&)>& chosen)
{
    const QList<QAction*> actions = menu->actions();
    bool whole = actions.size() == entries.size();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* action = actions.at(i);
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [action](const MenuEntry& e) { return e.id == action->objectName(); });
        if (it == entries.end() || !sameKind(action, *it)) {
            whole = false;
            if (QMenu* sub = action->menu())
                sub->setEnabled(false);
            action->setEnabled(false);
            continue;
        }
        whole = whole && entries.at(i).id == it->id;
        refreshEntry(action, *it, receiver, chosen);
    }
    return whole;
}

// A menu that grew while open is moved back inside its screen, as it is placed when it opens.
void keepOnScreen(QMenu* menu)
{
    const QScreen* screen = menu->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect now = menu->geometry();
    const QPoint inside(std::max(area.left(), std::min(now.left(), area.right() + 1 - now.width())),
                        std::max(area.top(), std::min(now.top(), area.bottom() + 1 - now.height())));
    if (inside != now.topLeft())
        menu->move(inside);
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
    if (menu->isVisible()) {
        if (updateInPlace(menu, entries, receiver, chosen)) {
            stopWaiting(menu);
        } else {
            Waiting* waiting = Waiting::of(menu);
            if (!waiting)
                waiting = new Waiting(menu);
            waiting->pending = true;
            waiting->entries = entries;
            waiting->receiver = receiver;
            waiting->chosen = chosen;
        }
        keepOnScreen(menu);
        return;
    }
    stopWaiting(menu);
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
        refreshEntry(action, e, receiver, chosen);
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
