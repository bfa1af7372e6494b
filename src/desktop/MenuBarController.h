#pragma once

#include "core/Strings.h"
#include "desktop/HotkeySpec.h"
#include "widgets/MenuEntries.h"

#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AppModel;
class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu. The menu is brought up to date from the model each time it opens,
// and again whenever the model changes while it is open: entries are updated where they stand,
// so every title, check mark and enabled state is that of the moment and an open menu stays open.
// Entries that come or go while it is open wait for its next opening, so that nothing moves
// under the pointer.
class MenuBarController : public QObject
{
    Q_OBJECT

public:
    explicit MenuBarController(AppModel& model, QObject* parent = nullptr);
    ~MenuBarController() override;

    std::function<void()> onCapture;
    std::function<void()> onPaste;
    std::function<void()> onOpenWindow;
    std::function<void()> onGrantAX;
    std::function<void()> onUnload;
    std::function<void()> onQuit;
    std::function<void()> onOpenOnboarding;
    std::function<void()> onOpenAnotherUse;
    std::function<void()> onOpenAIConnect;
    std::function<void()> onToggleLoginItem;
    std::function<void(const QString& sid)> onSelectProfile;
    std::function<void()> onCheckUpdates;
    std::function<void()> onOpenAccountPage;
    std::function<void()> onSignOut;

    Strings strings = Strings::placeholder();
    bool busy = false;
    HotkeySpec capture;
    HotkeySpec paste;

    // Whether the notices file ships; the real answer unless a test replaces it.
    std::function<bool()> licensesAvailable;

    // Makes the tray icon and its menu, also while the desktop has no tray yet: the icon shows
    // once one appears. Until then the window is reached by launching the application again.
    void install();
    // Redraws the tray icon from `busy` and `strings`.
    void refreshButton();
    // Brings the menu, about to open, to the model's state; an empty menu is built whole.
    void menuNeedsUpdate(QMenu* menu);
    // Brings the tray's open menu to the model's state in place; a closed menu waits for its
    // next opening.
    void refreshOpenMenu();
    // The menu's entries as the model stands now.
    QList<MenuEntry> entries();
    // The titles of a freshly built menu, "---" for each separator.
    QStringList titlesForSelftest();

    QSystemTrayIcon* item() const { return m_item; }
    // The tray's menu; none before `install`.
    QMenu* menu() const { return m_menu.get(); }

    // The key sequence a hot key shows in the menu: option is Alt, control Ctrl, command Super.
    static QKeySequence keyEquivalent(const HotkeySpec& spec);
    // The first themed icon of the names; a null icon, and a log line, when none resolves.
    static QIcon symbol(const QStringList& names, const QString& description);

private:
    void addProfileSubmenuIfNeeded(QList<MenuEntry>& menu) const;
    void addWritingLanguageSubmenuIfNeeded(QList<MenuEntry>& menu) const;
    void addInputFormSubmenuIfNeeded(QList<MenuEntry>& menu) const;
    void addLoginItem(QList<MenuEntry>& menu) const;
    void addAccountItemsIfNeeded(QList<MenuEntry>& menu) const;
    bool choicesOpen() const;
    void sync(QMenu* menu);
    // Runs the command of the entry with that id, as choosing it does.
    void perform(const QString& id);

    AppModel& m_model;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QSystemTrayIcon> m_item;
};
