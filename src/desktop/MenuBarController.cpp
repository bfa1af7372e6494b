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
#include "training/Onboarding.h"
#include "widgets/AppIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace {

const QStringList idleSymbols{u"text-x-generic"_s, u"accessories-text-editor"_s};
const QStringList busySymbols{u"document-edit"_s, u"document-save"_s, u"text-x-generic-template"_s};
const QString separatorTitle = u"---"_s;

// An item whose action runs the callback as it is when pressed; an unset callback does nothing.
QAction* addItem(QMenu* menu, const QString& title, bool enabled, const std::function<void()>* callback)
{
    QAction* action = menu->addAction(title);
    action->setEnabled(enabled);
    if (callback) {
        QObject::connect(action, &QAction::triggered, menu, [callback] {
            if (*callback)
                (*callback)();
        });
    }
    return action;
}

// One entry of a choice submenu: checked when it is the current choice.
QAction* addChoice(QMenu* menu, const QString& title, const QString& value, bool current, bool enabled)
{
    QAction* action = menu->addAction(title);
    action->setData(value);
    action->setCheckable(true);
    action->setChecked(current);
    action->setEnabled(enabled);
    return action;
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
    capture = HotkeySpec{8, HotkeySpec::optionMask, u"c"_s, u"opt+c"_s};
    paste = HotkeySpec{9, HotkeySpec::optionMask, u"v"_s, u"opt+v"_s};
    licensesAvailable = &Licenses::isAvailable;
}

MenuBarController::~MenuBarController()
{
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
        if (reason == QSystemTrayIcon::Trigger && onOpenWindow)
            onOpenWindow();
    });
    refreshButton();
    m_item->show();
    NativeLog::write(u"menubar: status item installed"_s);
}

void MenuBarController::refreshButton()
{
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
    if (spec.letter.size() != 1)
        return QKeySequence();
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
    return !m_model.working() && !m_model.files().busy();
}

void MenuBarController::menuNeedsUpdate(QMenu* menu)
{
    menu->clear();
    const auto t = [this](const char16_t* key) { return strings.t(QString::fromUtf16(key)); };

    addItem(menu, t(u"menu_capture"), true, &onCapture)->setShortcut(keyEquivalent(capture));
    addItem(menu, t(u"menu_paste_result"), true, &onPaste)->setShortcut(keyEquivalent(paste));
    menu->addSeparator();
    addItem(menu, t(u"menu_open_window"), true, &onOpenWindow);
    FilesFlow& files = m_model.files();
    if (files.enabled()) {
        QAction* pick = menu->addAction(t(u"files_button"));
        pick->setEnabled(files.canStart());
        connect(pick, &QAction::triggered, &files, &FilesFlow::pick);
    }
    if (!AXAccess::trusted())
        addItem(menu, t(u"menu_ax_grant"), true, &onGrantAX);
    menu->addSeparator();
    addItem(menu, t(u"menu_onboarding"), true, &onOpenOnboarding);
    // The guide behind the next row is read again for the next opening; the menu does not wait.
    if (m_model.isCloud())
        Onboarding::shared().refreshGuide(false, {});
    const GuideRules::AnotherUse anotherUse = m_model.anotherUse();
    if (anotherUse != GuideRules::AnotherUse::Hidden)
        addItem(menu, t(u"menu_another_use"), anotherUse == GuideRules::AnotherUse::On, &onOpenAnotherUse);
    addItem(menu, t(u"menu_ai_connect"), true, &onOpenAIConnect);
    addProfileSubmenuIfNeeded(menu);
    addWritingLanguageSubmenuIfNeeded(menu);
    addInputFormSubmenuIfNeeded(menu);
    addLoginItem(menu);
    const UpdateController* updater = Updates::shared().controller();
    addItem(menu, t(u"menu_check_updates"), updater && updater->canCheckForUpdates(), &onCheckUpdates);
    addAccountItemsIfNeeded(menu);
    if (licensesAvailable && licensesAvailable()) {
        QAction* notices = menu->addAction(t(u"menu_licenses"));
        connect(notices, &QAction::triggered, this, [] { Licenses::shared().show(); });
    }
    menu->addSeparator();
    if (!m_model.isCloud())
        addItem(menu, t(u"menu_unload"), m_model.isReady(), &onUnload);
    addItem(menu, t(u"menu_quit"), true, &onQuit);
}

void MenuBarController::addProfileSubmenuIfNeeded(QMenu* menu)
{
    const StatusSnapshot* status = m_model.status();
    if (!status || status->profiles.size() <= 1)
        return;
    QMenu* sub = menu->addMenu(strings.t(u"menu_profile"_s));
    const QString current = m_model.currentProfileSid().value_or(QString());
    for (const ProfileRef& profile : status->profiles) {
        QAction* action =
            addChoice(sub, m_model.profileMenuTitle(profile), profile.sid, profile.sid == current, choicesOpen());
        connect(action, &QAction::triggered, this, [this, action] {
            const QVariant sid = action->data();
            if (sid.typeId() == QMetaType::QString && onSelectProfile)
                onSelectProfile(sid.toString());
        });
    }
}

void MenuBarController::addWritingLanguageSubmenuIfNeeded(QMenu* menu)
{
    if (!m_model.offersWritingLanguage())
        return;
    QMenu* sub = menu->addMenu(strings.t(u"writing_lang_label"_s));
    sub->menuAction()->setToolTip(strings.t(u"writing_lang_note"_s));
    sub->setToolTipsVisible(true);
    const QString current = m_model.writingLang();
    const QStringList codes = WritingLanguage::choices(current);
    for (const QString& code : codes) {
        QAction* action =
            addChoice(sub, strings.menuTitle(u"writing_lang_name_"_s + code), code, code == current, choicesOpen());
        connect(action, &QAction::triggered, this, [this, code] { m_model.setWritingLang(code); });
    }
}

void MenuBarController::addInputFormSubmenuIfNeeded(QMenu* menu)
{
    if (!m_model.offersInputForm())
        return;
    QMenu* sub = menu->addMenu(strings.t(u"menu_input_form"_s));
    const QString current = m_model.inputForm();
    for (const QString& form : InputForm::forms()) {
        const QString key = form == u"keypoints"_s ? u"input_form_points"_s : u"input_form_draft"_s;
        QAction* action = addChoice(sub, strings.t(key), form, form == current, choicesOpen());
        connect(action, &QAction::triggered, this, [this, form] { m_model.setChosenInputForm(form); });
    }
}

void MenuBarController::addLoginItem(QMenu* menu)
{
    QAction* action = addItem(menu, strings.t(u"menu_login_item"_s), true, &onToggleLoginItem);
    action->setCheckable(true);
    action->setChecked(LoginItem::status() == LoginItem::Status::Enabled);
}

void MenuBarController::addAccountItemsIfNeeded(QMenu* menu)
{
    if (!m_model.isCloud())
        return;
    menu->addSeparator();
    addItem(menu, strings.t(u"account_menu_open_page"_s), true, &onOpenAccountPage);
    addItem(menu, strings.t(u"account_menu_signout"_s), m_model.isSignedIn(), &onSignOut);
}

QStringList MenuBarController::titlesForSelftest()
{
    QMenu fresh;
    menuNeedsUpdate(&fresh);
    QStringList out;
    collectTitles(&fresh, out);
    return out;
}
