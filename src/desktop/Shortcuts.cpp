/*
 * Joins the hot keys, the tray menu and the notices to the model. start() builds the
 * MenuBarController, fills its callbacks and follows AppModel::changed, so the busy flag and the
 * texts reach the tray; installHotkeys() picks the keys from the configuration, registers them and
 * hands them to the menu. The two may run in either order, since start() copies the current keys
 * and installHotkeys() updates a menu that is already there. Callbacks that call back into this
 * object hold a QPointer and do nothing once it is gone.
 */
#include "desktop/Shortcuts.h"

#include "core/Boot.h"
#include "core/NativeLog.h"
#include "core/UserDefaults.h"
#include "desktop/AXAccess.h"
#include "desktop/HUD.h"
#include "desktop/HotkeyCenter.h"
#include "desktop/Keystrokes.h"
#include "desktop/LoginItem.h"
#include "desktop/MainWindow.h"
#include "desktop/MenuBarController.h"
#include "desktop/Updates.h"
#include "model/AppModel.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// How long a notice shown by key stays.
constexpr double noticeSeconds = 2.5;
// Set once the explanation has been shown, so that it comes up unasked a single time.
const QString axExplainedKey = u"rariz.kivo.vavad.axExplained"_s;

// A setting that is there but does not parse is worth a line; a missing one is not.
HotkeySpec chosenKey(const std::optional<AppConfig>& config, const std::optional<QString> AppConfig::*field,
                     const QString& settingName, const HotkeySpec& fallback)
{
    // `field` selects which setting to read, so both keys share this road. No configuration, no
    // value and an unreadable value all end at the fallback.
    const std::optional<QString> text = config ? (*config).*field : std::nullopt;
    if (const std::optional<HotkeySpec> parsed = HotkeySpec::parse(text))
        return *parsed;
    if (text)
        NativeLog::write(u"hotkey: config "_s + settingName + u"=\""_s + *text + u"\" not understood -> default"_s);
    return fallback;
}

// Showing activates the window, or the question open over it.
void activateAndShowWindow()
{
    MainWindow::show();
}

// The explanation over the main window when there is one, else on its own; never waits.
void showAXMessage(const QString& title, const QString& body, const QString& open, const QString& skip,
                   std::function<void(bool)> answered)
{
    // show() may find no window; the box then has no parent and blocks the whole application
    // instead of one window.
    QMainWindow* parent = MainWindow::show() ? MainWindow::window() : nullptr;
    auto* box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(u"ax-explanation"_s);
    box->setInformativeText(body);
    QPushButton* openButton = box->addButton(open, QMessageBox::AcceptRole);
    box->addButton(skip, QMessageBox::RejectRole);
    box->setDefaultButton(openButton);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is its own connection context, and `answered` runs while it still exists;
    // WA_DeleteOnClose frees it afterwards. Any way out but the open button answers false.
    QObject::connect(box, &QMessageBox::finished, box, [box, openButton, answered = std::move(answered)] {
        answered(box->clickedButton() == openButton);
    });
    box->open();
    box->activateWindow();
}

} // namespace

Shortcuts& Shortcuts::shared()
{
    // Never deleted here, so the destructor does not run while other statics are being torn down
    // at exit.
    static Shortcuts* instance = new Shortcuts(AppModel::shared());
    return *instance;
}

Shortcuts::Shortcuts(AppModel& model, QObject* parent)
    : QObject(parent)
    , showAXAlert(&showAXMessage)
    , showNotice([](const QString& text, bool busy, double seconds) { HUD::shared().show(text, busy, seconds); })
    , m_model(model)
    , m_capture(defaultCapture())
    , m_paste(defaultPaste())
{
}

Shortcuts::~Shortcuts()
{
    // start() is what sets this callback; an instance never started must leave another's in place.
    if (m_started)
        m_model.onHotkeyJobFinished = nullptr;
    delete m_menuBar;
}

const HotkeySpec& Shortcuts::defaultCapture()
{
    static const HotkeySpec key{8, HotkeySpec::optionMask, u"c"_s, u"opt+c"_s};
    return key;
}

const HotkeySpec& Shortcuts::defaultPaste()
{
    static const HotkeySpec key{9, HotkeySpec::optionMask, u"v"_s, u"opt+v"_s};
    return key;
}

void Shortcuts::start()
{
    // A second call would make a second tray icon and connect the model twice.
    if (m_started)
        return;
    m_started = true;
    QPointer<Shortcuts> self(this);
    HUD::shared().onClick = [] { activateAndShowWindow(); };

    auto* menu = new MenuBarController(m_model);
    menu->capture = m_capture;
    menu->paste = m_paste;
    menu->onCapture = [self] {
        if (self)
            self->capture(u"menu"_s, false);
    };
    menu->onPaste = [self] {
        if (self)
            self->pasteResult(u"menu"_s, false);
    };
    menu->onOpenWindow = &activateAndShowWindow;
    menu->onGrantAX = [self] {
        if (self)
            self->explainAX(true);
    };
    // The callbacks that capture this bare pointer do not check it, so the model must outlive the
    // menu.
    AppModel* model = &m_model;
    menu->onUnload = [model] { model->unload(); };
    menu->onQuit = [] { QCoreApplication::quit(); };
    // The state is read at the click, so the toggle follows the entry on disk even when something
    // else changed it.
    menu->onToggleLoginItem = [] { LoginItem::set(LoginItem::status() != LoginItem::Status::Enabled); };
    menu->onSelectProfile = [model](const QString& sid) { model->requestProfile(sid); };
    menu->onOpenOnboarding = [model] { model->openOnboarding(); };
    menu->onOpenAnotherUse = [model] { model->openAnotherUse(); };
    menu->onOpenAIConnect = [model] { model->openAIConnect(); };
    menu->onOpenAccountPage = [model] { model->openAccountPage(); };
    menu->onSignOut = [model] { model->signOut(); };
    menu->onCheckUpdates = [] { Updates::shared().checkNow(); };
    menu->install();
    m_menuBar = menu;

    // The menu follows the busy flag and the catalogue, the current values first.
    connect(&m_model, &AppModel::changed, this, &Shortcuts::refreshMenuFromModel);
    // install() drew the icon with the menu's placeholder texts; the real values go in now and the
    // icon is drawn again.
    menu->busy = m_model.working();
    menu->strings = m_model.strings();
    menu->refreshButton();

    m_model.onHotkeyJobFinished = [self](const std::optional<QString>& output, const std::optional<QString>& key) {
        if (self)
            self->jobFinished(output, key);
    };
}

void Shortcuts::refreshMenuFromModel()
{
    if (!m_menuBar)
        return;
    bool redraw = false;
    if (m_menuBar->busy != m_model.working()) {
        m_menuBar->busy = m_model.working();
        redraw = true;
    }
    // A new catalogue is a new file read; comparing the texts keeps every other change cheap.
    if (m_menuBar->strings.origin() != m_model.strings().origin()
        || m_menuBar->strings.values() != m_model.strings().values()) {
        m_menuBar->strings = m_model.strings();
        redraw = true;
    }
    if (redraw)
        m_menuBar->refreshButton();
    // An open menu takes the change where it stands, so a click on it is not lost.
    m_menuBar->refreshOpenMenu();
}

void Shortcuts::installHotkeys(const std::optional<AppConfig>& config)
{
    // In these runs no hot key is registered, and the configured keys are not read either: the
    // current ones stay.
    if (Boot::shotsSelftest() || Boot::composeSelftest()) {
        NativeLog::write(u"hotkey: not registered (--shots / --compose-selftest)"_s);
        return;
    }
    m_capture = chosenKey(config, &AppConfig::hotkeyCapture, u"hotkey_capture"_s, defaultCapture());
    m_paste = chosenKey(config, &AppConfig::hotkeyPaste, u"hotkey_paste"_s, defaultPaste());
    Keystrokes::setTerminalClasses(config ? config->terminalClasses : QStringList());
    QPointer<Shortcuts> self(this);
    HotkeyCenter& center = HotkeyCenter::shared();
    center.registerKey(m_capture, u"capture"_s, [self] {
        if (self)
            self->capture(u"hotkey"_s, false);
    });
    center.registerKey(m_paste, u"paste"_s, [self] {
        if (self)
            self->pasteResult(u"hotkey"_s, false);
    });
    if (m_menuBar) {
        m_menuBar->capture = m_capture;
        m_menuBar->paste = m_paste;
    }
}

void Shortcuts::notify(const QString& text, bool busy)
{
    // `showNotice` can be replaced or emptied; without it the text still reaches the log in
    // hudKey().
    if (showNotice)
        showNotice(text, busy, noticeSeconds);
}

void Shortcuts::hudKey(const QString& key, bool busy)
{
    m_lastHudKey = key;
    const QString text = m_model.strings().t(key);
    notify(text, busy);
    NativeLog::write(u"hud: \""_s + text + u'"');
}

void Shortcuts::hudKey(const QString& key, const QHash<QString, QString>& vars)
{
    m_lastHudKey = key;
    const QString text = m_model.strings().fill(key, vars);
    notify(text, false);
    NativeLog::write(u"hud: \""_s + text + u'"');
}

QString Shortcuts::pasteKeyText() const
{
    // Uses the menu's own conversion, so a notice names the key just as the menu shows it: opt+v
    // becomes Alt+V.
    return MenuBarController::keyEquivalent(m_paste).toString(QKeySequence::NativeText);
}

bool Shortcuts::explainAX(bool force)
{
    // The order decides: a self-test never shows it, not even when forced; `force`, as from the
    // menu, skips both the permission and the shown-before test. True means the explanation was
    // put up, not that it was answered.
    if (Boot::selftest())
        return false;
    if (AXAccess::trusted() && !force)
        return false;
    if (!force && UserDefaults::boolean(axExplainedKey).value_or(false))
        return false;
    // Stored before the box opens, so quitting without an answer still counts as explained.
    UserDefaults::setBool(axExplainedKey, true);
    const Strings& strings = m_model.strings();
    showAXAlert(strings.t(u"ax_permission_title"_s), strings.t(u"ax_permission_body"_s),
                strings.t(u"ax_permission_open"_s), strings.t(u"ax_permission_skip"_s), [](bool open) {
                    if (open)
                        AXAccess::openSettingsPane();
                    else
                        NativeLog::write(u"ax: the user chose to keep going without permission"_s);
                });
    return true;
}
