/*
 * Builds the tray menu as a list of MenuEntry values read from the model, lets MenuEntries::sync
 * carry them into a QMenu, and turns a chosen entry's id back into an action. The id is the thread
 * through it all: entries() and its helpers give it out and perform() decides on it, so both sides
 * must agree on each one. Many ids end in a callback member that the owner fills in; files,
 * licences, writing language and input form are handled here. install() must come first for a tray
 * icon to exist, and `busy` and `strings` reach the icon only through refreshButton().
 */
#include "desktop/MenuBarController.h"

#include "core/InputForm.h"
#include "core/NativeLog.h"
#include "core/WritingLanguage.h"
#include "desktop/AXAccess.h"
#include "desktop/Licenses.h"
#include "desktop/LoginItem.h"
#include "desktop/Updates.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "training/GuideRules.h"
#include "widgets/AppIcon.h"

#include <QHash>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace {

// Tried in order, the first name the icon theme has wins, so the preferred ones stand first.
const QStringList idleSymbols{u"text-x-generic"_s, u"accessories-text-editor"_s};
const QStringList busySymbols{u"document-edit"_s, u"document-save"_s, u"text-x-generic-template"_s};
const QString separatorTitle = u"---"_s;

// These prefixes carry the choice in the id itself: "profile:" + sid, "writing_lang_name_" + code.
// perform() cuts them off again; the second is also the start of the copy key of the language's
// title.
const QString profilePrefix = u"profile:"_s;
const QString writingLangPrefix = u"writing_lang_name_"_s;

using MenuEntries::divider;
using MenuEntries::entry;

// The copy key of an input form's entry.
QString formKey(const QString& form)
{
    // Anything but "keypoints" gets the draft key, so a further form would share its id with the
    // draft, and perform() could not tell them apart.
    return form == u"keypoints"_s ? u"input_form_points"_s : u"input_form_draft"_s;
}

// One entry of a choice submenu: ticked when it is the current choice; its value is the choice.
MenuEntry choice(const QString& id, const QString& title, const QString& value, bool current, bool enabled)
{
    MenuEntry e = MenuEntries::tick(id, title, current, enabled);
    e.value = value;
    return e;
}

void run(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

void collectTitles(const QMenu* menu, QStringList& out)
{
    const QList<QAction*> actions = menu->actions();
    for (const QAction* action : actions)
        out << (action->isSeparator() ? separatorTitle : action->text());
}

} // namespace

MenuBarController::MenuBarController(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    // The same values as Shortcuts::defaultCapture() and defaultPaste(); they stand until the
    // owner sets the configured keys.
    capture = HotkeySpec{8, HotkeySpec::optionMask, u"c"_s, u"opt+c"_s};
    paste = HotkeySpec{9, HotkeySpec::optionMask, u"v"_s, u"opt+v"_s};
    licensesAvailable = &Licenses::isAvailable;
}

MenuBarController::~MenuBarController()
{
    // Deleted by hand so the icon goes before its menu: m_menu is destroyed after this body, while
    // QObject deletes its children only later still. The QPointer is null before install(), and
    // deleting null does nothing.
    delete m_item;
}

void MenuBarController::install()
{
    // Started at login, the application can come up before the panel's tray: the icon is made
    // and shown anyway, and the toolkit puts it into the tray once one appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        NativeLog::write(u"menubar: no system tray yet; the icon shows when one appears, and launching the "
                         "application again shows its window"_s);
    m_menu = std::make_unique<QMenu>();
    QMenu* menu = m_menu.get();
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    m_item = new QSystemTrayIcon(this);
    m_item->setContextMenu(menu);
    // A plain click opens the window, as the menu's first row would from the tray.
    connect(m_item, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the context click that opens the menu, must not bring up the
        // window as well.
        if (reason == QSystemTrayIcon::Trigger && onOpenWindow)
            onOpenWindow();
    });
    refreshButton();
    m_item->show();
    NativeLog::write(u"menubar: status item installed"_s);
}

void MenuBarController::refreshButton()
{
    // Callers may set `busy` and `strings` before install(); without an icon there is nothing to
    // draw yet.
    if (!m_item)
        return;
    const QString text = strings.t(u"menubar_tooltip"_s);
    const QIcon themed = symbol(busy ? busySymbols : idleSymbols, text);
    // A plain window manager or a small install has no such themed icon: the tray then shows
    // the application's own mark rather than an empty square.
    m_item->setIcon(themed.isNull() ? AppIcon::icon(busy ? AppIcon::Look::Busy : AppIcon::Look::Idle) : themed);
    m_item->setToolTip(text);
}

QIcon MenuBarController::symbol(const QStringList& names, const QString& description)
{
    Q_UNUSED(description);
    for (const QString& name : names) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    NativeLog::write(u"menubar: none of [\""_s + names.join(u"\", \""_s) + u"\"] resolved as a themed icon"_s);
    return QIcon();
}

QKeySequence MenuBarController::keyEquivalent(const HotkeySpec& spec)
{
    // Without exactly one letter there is no key to show, and the entry goes without a shortcut.
    if (spec.letter.size() != 1)
        return QKeySequence();
    // Counts from the letter a: for "c" the offset is 2 and Key_A + 2 is Key_C; with optionMask
    // set the result is Alt+C. toLower() makes "C" give the same offset.
    int combined = Qt::Key_A + (spec.letter.at(0).toLower().unicode() - u'a');
    if (spec.modifiers & HotkeySpec::optionMask)
        combined |= Qt::ALT;
    if (spec.modifiers & HotkeySpec::controlMask)
        combined |= Qt::CTRL;
    if (spec.modifiers & HotkeySpec::commandMask)
        combined |= Qt::META;
    if (spec.modifiers & HotkeySpec::shiftMask)
        combined |= Qt::SHIFT;
    return QKeySequence(combined);
}

bool MenuBarController::choicesOpen() const
{
    // A change of style, language or form waits while the model is working or the files flow is
    // busy: the submenus stay readable, with their entries disabled.
    return !m_model.working() && !m_model.files().busy();
}

void MenuBarController::menuNeedsUpdate(QMenu* menu)
{
    m_model.menuOpening();
    sync(menu);
}

void MenuBarController::refreshOpenMenu()
{
    if (m_menu && m_menu->isVisible())
        sync(m_menu.get());
}

void MenuBarController::sync(QMenu* menu)
{
    MenuEntries::sync(menu, entries(), this, [this](const QString& id) { perform(id); });
}

QList<MenuEntry> MenuBarController::entries()
{
    const auto t = [this](const char16_t* key) { return strings.t(QString::fromUtf16(key)); };
    QList<MenuEntry> menu;
    // The id doubles as the copy key of the title and as the key perform() looks up; renaming one
    // of them breaks the command or the text.
    MenuEntry captureEntry = entry(u"menu_capture"_s, t(u"menu_capture"));
    captureEntry.shortcut = keyEquivalent(capture);
    menu.append(captureEntry);
    MenuEntry pasteEntry = entry(u"menu_paste_result"_s, t(u"menu_paste_result"));
    pasteEntry.shortcut = keyEquivalent(paste);
    menu.append(pasteEntry);
    menu.append(divider(u"capture-divider"_s));
    menu.append(entry(u"menu_open_window"_s, t(u"menu_open_window")));
    const FilesFlow& files = m_model.files();
    // Absent when the feature is off, but shown disabled when it is on and no job can start now.
    if (files.enabled())
        menu.append(entry(u"files_button"_s, t(u"files_button"), files.canStart()));
    if (!AXAccess::trusted())
        menu.append(entry(u"menu_ax_grant"_s, t(u"menu_ax_grant")));
    menu.append(divider(u"window-divider"_s));
    menu.append(entry(u"menu_onboarding"_s, t(u"menu_onboarding")));
    const GuideRules::AnotherUse anotherUse = m_model.anotherUse();
    // Three outcomes: Hidden leaves the entry out, On makes it clickable, any other value shows it
    // greyed.
    if (anotherUse != GuideRules::AnotherUse::Hidden)
        menu.append(entry(u"menu_another_use"_s, t(u"menu_another_use"), anotherUse == GuideRules::AnotherUse::On));
    menu.append(entry(u"menu_ai_connect"_s, t(u"menu_ai_connect")));
    addProfileSubmenuIfNeeded(menu);
    addWritingLanguageSubmenuIfNeeded(menu);
    addInputFormSubmenuIfNeeded(menu);
    addLoginItem(menu);
    const UpdateController* updater = Updates::shared().controller();
    menu.append(entry(u"menu_check_updates"_s, t(u"menu_check_updates"), updater && updater->canCheckForUpdates()));
    addAccountItemsIfNeeded(menu);
    // Calling an empty std::function throws, so it is tested first.
    if (licensesAvailable && licensesAvailable())
        menu.append(entry(u"menu_licenses"_s, t(u"menu_licenses")));
    menu.append(divider(u"quit-divider"_s));
    // In cloud mode the entry is left out; otherwise it is there, enabled once the model is ready.
    if (!m_model.isCloud())
        menu.append(entry(u"menu_unload"_s, t(u"menu_unload"), m_model.isReady()));
    menu.append(entry(u"menu_quit"_s, t(u"menu_quit")));
    return menu;
}

void MenuBarController::addProfileSubmenuIfNeeded(QList<MenuEntry>& menu) const
{
    const StatusSnapshot* status = m_model.status();
    // With one style or none there is nothing to choose, and without a status the list is unknown.
    if (!status || status->profiles.size() <= 1)
        return;
    const QString current = m_model.currentProfileSid().value_or(QString());
    QList<MenuEntry> styles;
    for (const ProfileRef& profile : status->profiles)
        styles.append(choice(profilePrefix + profile.sid, m_model.profileMenuTitle(profile), profile.sid,
                             profile.sid == current, choicesOpen()));
    menu.append(MenuEntries::submenu(u"menu_profile"_s, strings.t(u"menu_profile"_s), styles));
}

void MenuBarController::addWritingLanguageSubmenuIfNeeded(QList<MenuEntry>& menu) const
{
    if (!m_model.offersWritingLanguage())
        return;
    const QString current = m_model.writingLang();
    QList<MenuEntry> languages;
    for (const QString& code : WritingLanguage::choices(current))
        languages.append(choice(writingLangPrefix + code, strings.menuTitle(writingLangPrefix + code), code,
                                code == current, choicesOpen()));
    MenuEntry sub = MenuEntries::submenu(u"writing_lang_label"_s, strings.t(u"writing_lang_label"_s), languages);
    sub.toolTip = strings.t(u"writing_lang_note"_s);
    menu.append(sub);
}

void MenuBarController::addInputFormSubmenuIfNeeded(QList<MenuEntry>& menu) const
{
    if (!m_model.offersInputForm())
        return;
    const QString current = m_model.inputForm();
    QList<MenuEntry> forms;
    for (const QString& form : InputForm::forms())
        forms.append(choice(formKey(form), strings.t(formKey(form)), form, form == current, choicesOpen()));
    menu.append(MenuEntries::submenu(u"menu_input_form"_s, strings.t(u"menu_input_form"_s), forms));
}

void MenuBarController::addLoginItem(QList<MenuEntry>& menu) const
{
    menu.append(MenuEntries::tick(u"menu_login_item"_s, strings.t(u"menu_login_item"_s),
                                  LoginItem::status() == LoginItem::Status::Enabled));
}

void MenuBarController::addAccountItemsIfNeeded(QList<MenuEntry>& menu) const
{
    if (!m_model.isCloud())
        return;
    menu.append(divider(u"account-divider"_s));
    menu.append(entry(u"account_menu_open_page"_s, strings.t(u"account_menu_open_page"_s)));
    menu.append(entry(u"account_menu_signout"_s, strings.t(u"account_menu_signout"_s), m_model.isSignedIn()));
}

void MenuBarController::perform(const QString& id)
{
    // Pointers to members, not the callbacks themselves: the table is built once for all
    // instances, and a callback assigned later is still found at the moment of the click.
    static const QHash<QString, std::function<void()> MenuBarController::*> callbacks{
        {u"menu_capture"_s, &MenuBarController::onCapture},
        {u"menu_paste_result"_s, &MenuBarController::onPaste},
        {u"menu_open_window"_s, &MenuBarController::onOpenWindow},
        {u"menu_ax_grant"_s, &MenuBarController::onGrantAX},
        {u"menu_onboarding"_s, &MenuBarController::onOpenOnboarding},
        {u"menu_another_use"_s, &MenuBarController::onOpenAnotherUse},
        {u"menu_ai_connect"_s, &MenuBarController::onOpenAIConnect},
        {u"menu_login_item"_s, &MenuBarController::onToggleLoginItem},
        {u"menu_check_updates"_s, &MenuBarController::onCheckUpdates},
        {u"account_menu_open_page"_s, &MenuBarController::onOpenAccountPage},
        {u"account_menu_signout"_s, &MenuBarController::onSignOut},
        {u"menu_unload"_s, &MenuBarController::onUnload},
        {u"menu_quit"_s, &MenuBarController::onQuit},
    };
    if (const auto it = callbacks.constFind(id); it != callbacks.cend()) {
        run(this->*(it.value()));
    } else if (id == u"files_button") {
        m_model.files().pick();
    } else if (id == u"menu_licenses") {
        Licenses::shared().show();
    } else if (id.startsWith(profilePrefix)) {
        if (onSelectProfile)
            onSelectProfile(id.mid(profilePrefix.size()));
    } else if (id.startsWith(writingLangPrefix)) {
        m_model.setWritingLang(id.mid(writingLangPrefix.size()));
    } else {
        // What is left can be an input form: each form's key is rebuilt and compared. An unknown
        // id matches none and does nothing.
        for (const QString& form : InputForm::forms()) {
            if (id == formKey(form))
                m_model.setChosenInputForm(form);
        }
    }
}

QStringList MenuBarController::titlesForSelftest()
{
    // A throwaway menu filled by the same path as the real one, so the tray's menu stays
    // untouched; the titles are copied out before it goes.
    QMenu fresh;
    menuNeedsUpdate(&fresh);
    QStringList out;
    collectTitles(&fresh, out);
    return out;
}
