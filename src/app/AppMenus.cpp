/*
 * Keeps the menu bar in step with the model by way of a plain description of the menus. Each
 * change of the model makes refresh() read the inputs, turn them into a State and compare it with
 * the last one; only a difference reaches apply(), which syncs the real menus. A chosen entry
 * comes back as its id to perform(), which calls the model or a neighbour and then refreshes. The
 * ids are thus the link between stateOf() and perform(): an entry added in one needs its case in
 * the other.
 */
#include "app/AppMenus.h"

#include "core/NativeLog.h"
#include "core/Strings.h"
#include "core/WritingLanguage.h"
#include "desktop/Licenses.h"
#include "desktop/Updates.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An entry's id is this prefix plus the language code, and perform() cuts the prefix off again:
// "writing_lang_name_ja" gives "ja". The submenu's own id, "writing_lang_label", does not start
// with it.
const QString writingLangPrefix = u"writing_lang_name_"_s;

// The input forms in menu order, with the copy key of each.
struct FormEntry
{
    QString code;
    QString key;
};
const QList<FormEntry>& forms()
{
    // The model's code and the copy key differ, as with "keypoints" and "input_form_points". The
    // key serves as the entry's id, so perform() searches this list to get back to the code.
    static const QList<FormEntry> list = {{u"keypoints"_s, u"input_form_points"_s},
                                          {u"draft"_s, u"input_form_draft"_s}};
    return list;
}

using MenuEntries::divider;
using MenuEntries::entry;
using MenuEntries::tick;

// The entry of the menu bar that opens the menu of that name.
QAction* menuAction(const QList<QAction*>& actions, const QString& id)
{
    // Menus are found by object name because their titles come from the UI strings and may change.
    const auto it = std::find_if(actions.begin(), actions.end(),
                                 [&id](const QAction* a) { return a->menu() && a->menu()->objectName() == id; });
    return it == actions.end() ? nullptr : *it;
}

} // namespace

bool operator==(const AppMenus::State& a, const AppMenus::State& b)
{
    return a.appMenuTitle == b.appMenuTitle && a.appMenu == b.appMenu && a.fileMenuTitle == b.fileMenuTitle
        && a.fileMenu == b.fileMenu;
}

// Works from its arguments alone and touches no menu, so equal inputs and strings give equal
// states, which the comparison in refresh() relies on.
AppMenus::State AppMenus::stateOf(const Inputs& in, const Strings& strings)
{
    State s;
    s.appMenuTitle = strings.t(u"app_title"_s);
    QList<Entry>& app = s.appMenu;

    app.append(entry(u"menu_check_updates"_s, strings.t(u"menu_check_updates"_s), in.updaterCanCheck));
    if (in.licensesAvailable)
        app.append(entry(u"menu_licenses"_s, strings.t(u"menu_licenses"_s)));
    app.append(entry(u"menu_onboarding"_s, strings.t(u"menu_onboarding"_s)));
    // Hidden leaves the entry out altogether; a value other than Hidden and On shows it greyed.
    if (in.anotherUse != Offer::Hidden)
        app.append(entry(u"menu_another_use"_s, strings.t(u"menu_another_use"_s), in.anotherUse == Offer::On));
    app.append(entry(u"menu_ai_connect"_s, strings.t(u"menu_ai_connect"_s)));

    // Neither the writing language nor the input form may change under a running job.
    const bool choosable = !in.working && !in.filesBusy;
    if (in.offersWritingLanguage) {
        // While a job runs the submenu is greyed rather than removed, and its tick still follows
        // the current language.
        Entry menu = entry(u"writing_lang_label"_s, strings.t(u"writing_lang_label"_s), choosable);
        for (const QString& code : in.writingLangChoices)
            menu.children.append(
                tick(writingLangPrefix + code, strings.menuTitle(writingLangPrefix + code), code == in.writingLang));
        app.append(menu);
    }
    if (in.offersInputForm) {
        Entry menu = entry(u"menu_input_form"_s, strings.t(u"menu_input_form"_s), choosable);
        for (const FormEntry& form : forms())
            menu.children.append(tick(form.key, strings.t(form.key), form.code == in.inputForm));
        app.append(menu);
    }

    if (!in.cloud) {
        app.append(entry(u"menu_unload"_s, strings.t(u"menu_unload"_s), in.ready));
    } else {
        app.append(divider(u"account-divider"_s));
        app.append(entry(u"account_menu_open_page"_s, strings.t(u"account_menu_open_page"_s)));
        app.append(entry(u"account_menu_signout"_s, strings.t(u"account_menu_signout"_s), in.signedIn));
    }

    app.append(divider(u"quit-divider"_s));
    Entry quit = entry(u"menu_quit"_s, strings.t(u"menu_quit"_s));
    quit.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);
    app.append(quit);

    s.fileMenuTitle = strings.t(u"menu_file"_s);
    // With files disabled the list stays empty, which apply() takes as the sign to remove the File
    // menu.
    if (in.filesEnabled) {
        Entry open = entry(u"files_button"_s, strings.t(u"files_button"_s), in.filesCanStart);
        open.shortcut = QKeySequence(Qt::CTRL | Qt::Key_O);
        s.fileMenu.append(open);
    }
    return s;
}

AppMenus::Inputs AppMenus::inputsOf(const AppModel& model)
{
    Inputs in;
    const UpdateController* updater = Updates::shared().controller();
    // Without an update controller the entry is still shown, but greyed. The updater and the
    // licences lie outside the model, whose changed signal is the one connected here, so a change
    // in them alone shows at the next refresh().
    in.updaterCanCheck = updater && updater->canCheckForUpdates();
    in.licensesAvailable = Licenses::isAvailable();
    in.offersWritingLanguage = model.offersWritingLanguage();
    in.offersInputForm = model.offersInputForm();
    in.working = model.working();
    in.filesBusy = model.files().busy();
    in.writingLang = model.writingLang();
    in.writingLangChoices = WritingLanguage::choices(model.writingLang());
    in.inputForm = model.inputForm();
    in.cloud = model.isCloud();
    in.ready = model.isReady();
    in.signedIn = model.isSignedIn();
    in.filesEnabled = model.files().enabled();
    in.filesCanStart = model.files().canStart();
    in.anotherUse = model.anotherUse();
    return in;
}

AppMenus::AppMenus(AppModel& model, QMenuBar* bar, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_bar(bar)
{
    connect(&m_model, &AppModel::changed, this, &AppMenus::refresh);
    refresh();
}

void AppMenus::refresh()
{
    const State next = stateOf(inputsOf(m_model), m_model.strings());
    // An unchanged state leaves the menus alone, however often the model reports a change. m_built
    // forces the first pass, and the one after a command, even when the states are equal.
    if (m_built && next == m_state)
        return;
    m_state = next;
    m_built = true;
    apply(m_state);
}

void AppMenus::apply(const State& state)
{
    // The bar belongs to somebody else and may be destroyed first; the guarded pointer is then
    // null.
    if (!m_bar)
        return;
    const auto chosen = [this](const QString& id) { perform(id); };
    MenuEntries::sync(topMenu(u"app-menu"_s, state.appMenuTitle, 0), state.appMenu, this, chosen);
    // An empty File menu would offer nothing; it is there only with its entry. An open one greys
    // its entry and goes once it closes.
    if (!state.fileMenu.isEmpty()) {
        MenuEntries::sync(topMenu(u"file-menu"_s, state.fileMenuTitle, 1), state.fileMenu, this, chosen);
    } else if (QAction* file = menuAction(m_bar->actions(), u"file-menu"_s)) {
        if (file->menu()->isVisible())
            MenuEntries::sync(file->menu(), {}, this, chosen);
        else
            MenuEntries::discard(m_bar, file);
    }
}

// Returns the existing menu with its title brought up to date, or creates it. Reusing it keeps an
// open menu open and makes the connections below just once for each menu.
QMenu* AppMenus::topMenu(const QString& id, const QString& title, int index)
{
    if (QAction* action = menuAction(m_bar->actions(), id)) {
        if (action->text() != title)
            action->setText(title);
        return action->menu();
    }
    auto* menu = new QMenu(title, m_bar);
    menu->setObjectName(id);
    // The application menu offers another use from the guide the tray's menu reads as it opens.
    if (id == u"app-menu"_s)
        connect(menu, &QMenu::aboutToShow, &m_model, &AppModel::menuOpening);
    // What waited while the menu was open, the menu itself included, comes once it has closed.
    connect(menu, &QMenu::aboutToHide, this, [this] { apply(m_state); }, Qt::QueuedConnection);
    // Past the end, value() gives null and insertAction() then appends. With only the application
    // menu in the bar, index 1 puts File last; with another menu already at 1, File goes in front
    // of it.
    m_bar->insertAction(m_bar->actions().value(index), menu->menuAction());
    return menu;
}

void AppMenus::perform(const QString& id)
{
    if (id == u"menu_check_updates") {
        Updates::shared().checkNow();
    } else if (id == u"menu_licenses") {
        Licenses::shared().show();
    } else if (id == u"menu_onboarding") {
        m_model.openOnboarding();
    } else if (id == u"menu_another_use") {
        m_model.openAnotherUse();
    } else if (id == u"menu_ai_connect") {
        m_model.openAIConnect();
    } else if (id.startsWith(writingLangPrefix)) {
        const QString code = id.mid(writingLangPrefix.size());
        // Choosing the current language again does not reach the model; only the tick is restored
        // below.
        if (code != m_model.writingLang())
            m_model.setWritingLang(code);
    } else if (id == u"menu_unload") {
        m_model.unload();
    } else if (id == u"account_menu_open_page") {
        m_model.openAccountPage();
    } else if (id == u"account_menu_signout") {
        m_model.signOut();
    } else if (id == u"menu_quit") {
        // Without a handler for the request, the quit entry does nothing.
        if (requestQuit)
            requestQuit();
    } else if (id == u"files_button") {
        m_model.files().pick();
    } else {
        // Whatever matched no case above is looked up among the input forms; an unknown id changes
        // nothing in the model.
        for (const FormEntry& form : forms()) {
            if (id == form.key && form.code != m_model.inputForm())
                m_model.setChosenInputForm(form.code);
        }
    }
    // A ticked entry chosen again must stay ticked: the toolkit has just unticked it, and the
    // update puts every tick back.
    m_built = false;
    refresh();
}
