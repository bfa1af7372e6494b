/*
 * Tests the application and File menus at two levels. The first half fills in the inputs by hand,
 * passes them to AppMenus::stateOf with a catalogue of texts, and inspects the list of entries
 * that comes back, with no widget involved. The second half builds a QMenuBar on the process-wide
 * AppModel, changes that model and compares the resulting Qt actions with the state AppMenus
 * reports. No event loop runs between those steps, so the tests deliver posted events and deferred
 * deletions themselves before they look for replaced or removed objects. Because the model is
 * shared, whatever a test sets on it has to be put back before the next one.
 */
#include "app/AppMenus.h"
#include "core/AppLanguage.h"
#include "core/Strings.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"

#include "support/LogTail.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using Entry = AppMenus::Entry;
using Offer = AppMenus::Offer;

// Decodes as UTF-8 because the tables below hold Japanese, Thai, Vietnamese and accented Latin
// text, which a Latin-1 conversion would garble.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Holds just the five texts the tests compare. Other titles come out as the missing-key text, and
// the licences test relies on that for menu_onboarding, so adding that key here would break it.
const Strings& catalogue()
{
    // Static, so the reference returned stays valid for the whole run and the catalogue is built
    // once, on the first call.
    static const Strings strings(
        QHash<QString, QString>{{s("menu_quit"), s("Quit KIVO Vavad")},
                                {s("writing_lang_name_ja"), s("Japanese")},
                                {s("writing_lang_name_en"), s("English")},
                                {s("input_form_points"), s("From key points")},
                                {s("input_form_draft"), s("From a draft")}},
        s("test"), s("en"), Strings::required(), std::nullopt);
    return strings;
}

// The starting point of the state tests: an engine that is ready and offers both submenus. Each
// caller gets its own copy and changes a field or two. Fields not set here keep their defaults,
// and expectations depend on those too: the update check is greyed until a test sets
// updaterCanCheck, and the File menu is empty until one sets filesEnabled.
AppMenus::Inputs localEngine()
{
    AppMenus::Inputs in;
    in.licensesAvailable = true;
    in.offersWritingLanguage = true;
    in.offersInputForm = true;
    in.writingLang = s("en");
    // The submenu lists the languages in this order; the tests read children[0] as Japanese and
    // children[1] as English.
    in.writingLangChoices = {s("ja"), s("en")};
    in.inputForm = s("draft");
    in.ready = true;
    return in;
}

// Searches depth first, an entry before its children, and gives nullptr when the id is nowhere in
// the tree. The pointer leads into the list passed in: with a temporary state it may be used
// within the same expression, but not kept.
const Entry* find(const QList<Entry>& entries, const QString& id)
{
    for (const Entry& e : entries) {
        if (e.id == id)
            return &e;
        if (const Entry* child = find(e.children, id))
            return child;
    }
    return nullptr;
}

// Names of the top level alone, dividers included; children of submenus are left out.
QStringList ids(const QList<Entry>& entries)
{
    QStringList result;
    for (const Entry& e : entries)
        result.append(e.id);
    return result;
}

// Comparing the whole list checks order and absence at once: an account entry, or an offer of
// another use, turning up for a local engine would fail here as much as a missing one.
TEST(AppMenusState, LocalEngineOffersUnloadAndNoAccountEntries)
{
    const AppMenus::State state = AppMenus::stateOf(localEngine(), catalogue());
    EXPECT_EQ(ids(state.appMenu),
              (QStringList{s("menu_check_updates"), s("menu_licenses"), s("menu_onboarding"), s("menu_ai_connect"),
                           s("writing_lang_label"), s("menu_input_form"), s("menu_unload"), s("quit-divider"),
                           s("menu_quit")}));
    EXPECT_TRUE(find(state.appMenu, s("menu_unload"))->enabled);

    // An engine that is not ready keeps the unload entry in the menu, greyed, whereas a cloud
    // engine has no such entry at all.
    AppMenus::Inputs notReady = localEngine();
    notReady.ready = false;
    EXPECT_FALSE(find(AppMenus::stateOf(notReady, catalogue()).appMenu, s("menu_unload"))->enabled);
}

TEST(AppMenusState, CloudEngineOffersTheAccountEntriesTogetherAndNoUnload)
{
    AppMenus::Inputs in = localEngine();
    in.cloud = true;
    // Being signed out does not shorten the menu: the divider and both account entries are there
    // in either round, and just the sign-out entry's enabled state follows signedIn.
    for (const bool signedIn : {true, false}) {
        in.signedIn = signedIn;
        const AppMenus::State state = AppMenus::stateOf(in, catalogue());
        EXPECT_EQ(find(state.appMenu, s("menu_unload")), nullptr);
        ASSERT_NE(find(state.appMenu, s("account-divider")), nullptr);
        EXPECT_TRUE(find(state.appMenu, s("account-divider"))->separator);
        EXPECT_TRUE(find(state.appMenu, s("account_menu_open_page"))->enabled);
        EXPECT_EQ(find(state.appMenu, s("account_menu_signout"))->enabled, signedIn);
    }
}

TEST(AppMenusState, SubmenusAreDisabledWhileARewriteOrAFileJobRunsAndAbsentWhenNotOffered)
{
    struct Case
    {
        // The first three fields are inputs, the last two the expected result. In the row with
        // offered false, enabled is not compared, as there is no entry to look at.
        bool working, filesBusy, offered, shown, enabled;
    };
    const Case cases[] = {
        {false, false, true, true, true},
        {true, false, true, true, false},
        {false, true, true, true, false},
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        AppMenus::Inputs in = localEngine();
        in.working = c.working;
        in.filesBusy = c.filesBusy;
        in.offersWritingLanguage = c.offered;
        in.offersInputForm = c.offered;
        const AppMenus::State state = AppMenus::stateOf(in, catalogue());
        for (const char* id : {"writing_lang_label", "menu_input_form"}) {
            const Entry* menu = find(state.appMenu, s(id));
            // A submenu that is not offered must be absent, while one blocked by a rewrite or a
            // file job must be present and greyed, so presence is settled before the enabled state
            // is read.
            ASSERT_EQ(menu != nullptr, c.shown) << id;
            if (menu) {
                EXPECT_EQ(menu->enabled, c.enabled) << id;
            }
        }
    }
}

// The inputs name a value, the entries an id: the form "draft" ticks input_form_draft, and the
// language "en" ticks the second of the two choices. The other entry of each pair must be
// unticked.
TEST(AppMenusState, SubmenusTickTheCurrentValues)
{
    const AppMenus::State state = AppMenus::stateOf(localEngine(), catalogue());
    const Entry* langs = find(state.appMenu, s("writing_lang_label"));
    ASSERT_NE(langs, nullptr);
    ASSERT_EQ(langs->children.size(), 2);
    EXPECT_EQ(langs->children[0].title, s("Japanese"));
    EXPECT_FALSE(langs->children[0].checked);
    EXPECT_EQ(langs->children[1].title, s("English"));
    EXPECT_TRUE(langs->children[1].checked);

    const Entry* forms = find(state.appMenu, s("menu_input_form"));
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(ids(forms->children), (QStringList{s("input_form_points"), s("input_form_draft")}));
    EXPECT_FALSE(forms->children[0].checked);
    EXPECT_TRUE(forms->children[1].checked);
    EXPECT_TRUE(forms->children[1].checkable);
}

// The shipped application catalogue of a UI language.
Strings shipped(const QString& code)
{
    // KIVO_SOURCE_DIR is a string literal set by the build, joined to the rest at compile time.
    // The code "es" gives the path ending in /copy/app_strings.es.json, so these tests need the
    // source tree in place at run time.
    const QString path = QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + code + s(".json");
    return Strings(path, path, code, Strings::required());
}

// The capital is added when the menu is made, not stored in the catalogue: Spanish has "japonés"
// as its text but shows "Japonés" as its entry. The last check guards against correcting the
// catalogue instead, which would put a capital in the middle of sentences.
TEST(AppMenusState, LanguageNamesStartTheirEntriesAsMenuEntriesDoAndKeepTheirCaseInSentences)
{
    const struct
    {
        const char* code;
        const char* japanese;
        const char* english;
    } cases[] = {
        {"es", "Japonés", "Inglés"},   {"fr", "Japonais", "Anglais"},      {"it", "Giapponese", "Inglese"},
        {"pt-BR", "Japonês", "Inglês"}, {"vi", "Tiếng Nhật", "Tiếng Anh"}, {"id", "Bahasa Jepang", "Bahasa Inggris"},
        {"de", "Japanisch", "Englisch"}, {"th", "ภาษาญี่ปุ่น", "ภาษาอังกฤษ"},  {"ja", "日本語", "英語"},
    };
    for (const auto& c : cases) {
        const AppMenus::State state = AppMenus::stateOf(localEngine(), shipped(s(c.code)));
        const Entry* langs = find(state.appMenu, s("writing_lang_label"));
        ASSERT_NE(langs, nullptr) << c.code;
        ASSERT_EQ(langs->children.size(), 2) << c.code;
        EXPECT_EQ(langs->children[0].title, s(c.japanese)) << c.code;
        EXPECT_EQ(langs->children[1].title, s(c.english)) << c.code;
    }
    // Every UI language: no entry starts with a small letter.
    for (const QString& code : AppLanguage::available()) {
        // The inputs offer Japanese and English, so those two names are checked in each UI
        // language. Scripts without letter case pass, since isLower() is false for their
        // characters.
        const AppMenus::State state = AppMenus::stateOf(localEngine(), shipped(code));
        const Entry* langs = find(state.appMenu, s("writing_lang_label"));
        ASSERT_NE(langs, nullptr) << code.toStdString();
        for (const Entry& entry : langs->children)
            EXPECT_FALSE(entry.title.front().isLower()) << code.toStdString() << " " << entry.title.toStdString();
    }
    // A sentence naming the language keeps the catalogue's own form.
    EXPECT_EQ(shipped(s("es")).t(s("writing_lang_name_ja")), s("japonés"));
}

// The three offers give three different results: Hidden leaves the entry out, Off lists it greyed,
// On lists it ready to choose.
TEST(AppMenusState, AnotherUseFollowsItsOffer)
{
    AppMenus::Inputs in = localEngine();
    in.anotherUse = Offer::Hidden;
    EXPECT_EQ(find(AppMenus::stateOf(in, catalogue()).appMenu, s("menu_another_use")), nullptr);
    in.anotherUse = Offer::Off;
    EXPECT_FALSE(find(AppMenus::stateOf(in, catalogue()).appMenu, s("menu_another_use"))->enabled);
    in.anotherUse = Offer::On;
    EXPECT_TRUE(find(AppMenus::stateOf(in, catalogue()).appMenu, s("menu_another_use"))->enabled);
}

TEST(AppMenusState, UpdatesLicencesQuitAndTheFileEntry)
{
    AppMenus::Inputs in = localEngine();
    in.licensesAvailable = false;
    AppMenus::State state = AppMenus::stateOf(in, catalogue());
    EXPECT_FALSE(find(state.appMenu, s("menu_check_updates"))->enabled);
    // Without licences to show, the entry is left out, unlike the update check just above it,
    // which stays and is greyed.
    EXPECT_EQ(find(state.appMenu, s("menu_licenses")), nullptr);
    const Entry* quit = find(state.appMenu, s("menu_quit"));
    EXPECT_EQ(quit->title, s("Quit KIVO Vavad"));
    EXPECT_EQ(quit->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(state.fileMenu.isEmpty());

    in.updaterCanCheck = true;
    in.filesEnabled = true;
    // This assignment replaces the list that quit points into, so quit must not be read from here
    // on.
    state = AppMenus::stateOf(in, catalogue());
    EXPECT_TRUE(find(state.appMenu, s("menu_check_updates"))->enabled);
    ASSERT_EQ(state.fileMenu.size(), 1);
    EXPECT_EQ(state.fileMenu[0].id, s("files_button"));
    EXPECT_EQ(state.fileMenu[0].shortcut, QKeySequence(Qt::CTRL | Qt::Key_O));
    // The file entry depends on two inputs: filesEnabled puts it in the menu, and filesCanStart,
    // still unset here, makes it usable.
    EXPECT_FALSE(state.fileMenu[0].enabled);
    in.filesCanStart = true;
    EXPECT_TRUE(AppMenus::stateOf(in, catalogue()).fileMenu[0].enabled);

    // Texts the catalogue lacks show the missing-key text.
    EXPECT_EQ(find(state.appMenu, s("menu_onboarding"))->title, Strings::missingText(s("menu_onboarding")));
}

// The menu bar's current actions (not the ones a rebuild is about to delete).
QAction* action(const QMenuBar& bar, const QString& id)
{
    // A std::function rather than an auto lambda, because the walk has to call itself for submenus
    // and captures its own variable by reference to do so.
    std::function<QAction*(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->objectName() == id)
                return a;
            // An action is compared before its submenu is entered, so the id of a submenu finds
            // the action that opens it, and the ids of its children are found one level down.
            if (a->menu()) {
                if (QAction* found = walk(a->menu()->actions()))
                    return found;
            }
        }
        return nullptr;
    };
    return walk(bar.actions());
}

// For tests that change AppModel::shared(), which outlives each of them.
class AppMenusOnTheModel : public ::testing::Test
{
protected:
    // GoogleTest runs this even when an ASSERT has ended the test body early, so a failing test
    // does not pass its language, form, working flag or engine status on to the next one.
    void TearDown() override
    {
        AppModel& model = AppModel::shared();
        model.setSelftestFormSwitch(std::nullopt);
        model.setChosenInputForm(std::nullopt);
        model.setWritingLang(s("ja"));
        model.setWorking(false);
        model.ingestStatusForSelftest(std::nullopt);
    }
};

// The menu's entries as its state lists them: the same names in the same order, each with its
// title, enabled state and tick; submenus alike.
void expectShows(const QMenu& menu, const QList<Entry>& entries, const std::string& where)
{
    const QList<QAction*> actions = menu.actions();
    // Ends this helper on a difference in length, since the loop below reads actions.at(i) for
    // each entry of the state and would run past a shorter menu.
    ASSERT_EQ(actions.size(), entries.size()) << where;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        const QAction* a = actions.at(i);
        const std::string at = where + " " + e.id.toStdString();
        EXPECT_EQ(a->objectName(), e.id) << at;
        EXPECT_EQ(a->isSeparator(), e.separator) << at;
        // For a divider the name and the kind are enough; it has no title, tick or submenu worth
        // comparing.
        if (e.separator)
            continue;
        EXPECT_EQ(a->text(), e.title) << at;
        EXPECT_EQ(a->isEnabled(), e.enabled) << at;
        EXPECT_EQ(a->isChecked(), e.checked) << at;
        // Holds both ways: an entry with children must open a submenu, and one without must not
        // carry an empty one.
        EXPECT_EQ(a->menu() != nullptr, !e.children.isEmpty()) << at;
        if (a->menu())
            expectShows(*a->menu(), e.children, at);
    }
}

// Relies on the application menu being the first in the bar. An empty bar gives nullptr, and so
// does a first action that opens no menu.
QMenu* appMenu(const QMenuBar& bar)
{
    return bar.actions().isEmpty() ? nullptr : bar.actions().first()->menu();
}

// Sets just the engine's state and kind; the other fields of the status keep their defaults.
StatusSnapshot engineStatus(const char* state, const char* engine)
{
    StatusSnapshot status;
    status.state = s(state);
    status.engine = s(engine);
    return status;
}

// Every entry of the menus and of their submenus, guarded: one made again reads as gone.
QList<QPointer<QAction>> guarded(const QMenuBar& bar)
{
    QList<QPointer<QAction>> out;
    // Goes by object ownership, not by what the menus display, so it reaches submenu entries as
    // long as they are owned somewhere below the bar. Actions without a name are skipped, as a
    // failure could not say which one was lost.
    for (QAction* a : bar.findChildren<QAction*>()) {
        if (!a->objectName().isEmpty())
            out << a;
    }
    return out;
}

// The names of the guarded entries that are gone.
std::string gone(const QList<QPointer<QAction>>& kept, const QStringList& names)
{
    QStringList out;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // A guard whose action was destroyed is null and can no longer tell its name, so the name
        // comes from the list taken earlier, at the same index.
        if (kept.at(i).isNull())
            out << names.at(i);
    }
    return out.join(u' ').toStdString();
}

// Reads through each guard, so the actions must still exist when it is called. The result has the
// order and length of kept, which gone() needs to match names by index.
QStringList namesOf(const QList<QPointer<QAction>>& kept)
{
    QStringList out;
    for (const QPointer<QAction>& a : kept)
        out << a->objectName();
    return out;
}

// The open menu's entries changed only where they stand: the same entries in the same order,
// each that is still in the state showing its title, enabled state and tick, each that is not
// greyed.
void expectShowsInPlace(const QMenu& menu, const QStringList& opened, const QList<Entry>& entries,
                        const std::string& where)
{
    const QList<QAction*> actions = menu.actions();
    QStringList ids;
    for (const QAction* a : actions)
        ids << a->objectName();
    // Compared with the list noted on opening, not with the state, because the two may differ
    // while the menu is open. An entry that the state has and the menu lacks is therefore no
    // failure here; expectShows catches it after the menu has closed.
    EXPECT_EQ(ids, opened) << where << ": an entry came, went or moved in the open menu";
    for (const QAction* a : actions) {
        const std::string at = where + " " + a->objectName().toStdString();
        if (a->isSeparator())
            continue;
        // Looks through the top level of the state by name, since positions may no longer match:
        // one entry gone from the state shifts those after it, while the open menu keeps its rows.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [a](const Entry& e) { return e.id == a->objectName(); });
        if (it == entries.end()) {
            EXPECT_FALSE(a->isEnabled()) << at << ": an entry that is to go can still be chosen";
            continue;
        }
        EXPECT_EQ(a->text(), it->title) << at;
        EXPECT_EQ(a->isEnabled(), it->enabled) << at;
        EXPECT_EQ(a->isChecked(), it->checked) << at;
        // A closed submenu is brought whole.
        if (a->menu())
            expectShows(*a->menu(), it->children, at);
    }
}

TEST_F(AppMenusOnTheModel, AnOpenMenuStaysOpenAndItsEntriesChangeWhereTheyStand)
{
    AppModel& model = AppModel::shared();
    // Begins with a cloud engine that is still starting, so the account entries are in the menu
    // when it opens and unloading is not. The steps below can then take the former away and bring
    // the latter.
    model.ingestStatusForSelftest(engineStatus("starting", "cloud"));
    model.setWritingLang(s("en"));
    QMenuBar bar;
    AppMenus menus(model, &bar);
    const QPointer<QMenu> app = appMenu(bar);
    ASSERT_FALSE(app.isNull());
    // popup() returns at once, where exec() would block until the menu closed and leave no chance
    // to change the model meanwhile.
    app->popup(QPoint(0, 0));
    ASSERT_TRUE(app->isVisible());
    QStringList opened;
    for (const QAction* a : app->actions())
        opened << a->objectName();
    // Taken after opening and before the first change, together with the names, so that an entry
    // remade at any later step shows up as a null guard.
    const QList<QPointer<QAction>> kept = guarded(bar);
    const QStringList keptNames = namesOf(kept);
    ASSERT_TRUE(keptNames.contains(s("writing_lang_name_en")))
        << "no submenu entry is guarded: " << keptNames.join(u' ').toStdString();

    // Each change the menus follow while the menu is open: the engine gets ready, a rewrite
    // starts, the input-form submenu is offered, the writing language changes, the rewrite ends,
    // the engine turns out to be a local one (the account entries and the writing languages are
    // to go, unloading to come), and back. The menu stays open, every entry keeps its place (what
    // comes waits, what goes is greyed), and none is made again, in a submenu neither.
    const struct
    {
        // The label of the step, put in front of each failure message so that it tells which
        // change caused it.
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"ready", [&] { model.ingestStatusForSelftest(engineStatus("ready", "cloud")); }},
        {"working", [&] { model.setWorking(true); }},
        {"form submenu", [&] { model.setSelftestFormSwitch(true); }},
        {"writing language", [&] { model.setWritingLang(s("ja")); }},
        {"done", [&] { model.setWorking(false); }},
        {"local", [&] { model.ingestStatusForSelftest(engineStatus("ready", "local")); }},
        {"cloud again", [&] { model.ingestStatusForSelftest(engineStatus("ready", "cloud")); }},
    };
    for (const auto& step : steps) {
        step.change();
        // An object given up with deleteLater() lives on until this event is delivered. Without
        // the call a remade entry would still look alive, and the check on the guards would pass
        // wrongly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(appMenu(bar), app.data()) << step.what;
        EXPECT_TRUE(app->isVisible()) << step.what;
        EXPECT_EQ(gone(kept, keptNames), "") << step.what;
        expectShowsInPlace(*app, opened, menus.state().appMenu, step.what);
    }
    // The tick moved while the menu was open: English was current when it opened, and the "writing
    // language" step chose Japanese.
    EXPECT_TRUE(action(bar, s("writing_lang_name_ja"))->isChecked());
    EXPECT_FALSE(action(bar, s("writing_lang_name_en"))->isChecked());

    // Once it closes, what waited comes: the input-form submenu, where the state has it.
    app->hide();
    // Two passes are needed: the plain one delivers what closing the menu has posted, but leaves
    // deferred deletions alone, so the second asks for those by type.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the menu closed the strict comparison applies again: same length, same order, nothing
    // greyed merely because it is waiting to go.
    expectShows(*app, menus.state().appMenu, "closed");
    EXPECT_EQ(gone(kept, keptNames), "") << "closed";
    ASSERT_NE(action(bar, s("input_form_points")), nullptr);

    // An entry chosen after the changes runs its command.
    action(bar, s("writing_lang_name_en"))->trigger();
    EXPECT_EQ(model.writingLang(), s("en"));
}

TEST_F(AppMenusOnTheModel, WritingLanguageSubmenuFollowsTheModelAndTheTickedEntryChangesNothing)
{
    AppModel& model = AppModel::shared();
    // A cloud engine offers every writing language, Japanese too.
    model.ingestStatusForSelftest(engineStatus("ready", "cloud"));
    QMenuBar bar;
    AppMenus menus(model, &bar);
    int quits = 0;
    // Counts the requests, which shows that the quit entry reaches this callback and lets the test
    // carry on after choosing it.
    menus.requestQuit = [&] { ++quits; };

    model.setWritingLang(s("en"));
    ASSERT_NE(action(bar, s("writing_lang_name_en")), nullptr);
    EXPECT_TRUE(action(bar, s("writing_lang_name_en"))->isChecked());
    EXPECT_FALSE(action(bar, s("writing_lang_name_ja"))->isChecked());

    // Choosing the ticked entry: nothing changes and it stays ticked.
    const QList<QPointer<QAction>> kept = guarded(bar);
    // QAction::trigger() flips the tick of a checkable action unless an exclusive group holds it.
    // The model's language does not change here, so the tick has to be right without a change of
    // value to prompt an update.
    action(bar, s("writing_lang_name_en"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.writingLang(), s("en"));
    EXPECT_TRUE(action(bar, s("writing_lang_name_en"))->isChecked());
    EXPECT_FALSE(action(bar, s("writing_lang_name_ja"))->isChecked());
    EXPECT_EQ(gone(kept, namesOf(kept)), "");

    // The other case: the choice goes to the model first, and the ticks are then expected to
    // follow the model's new value.
    action(bar, s("writing_lang_name_ja"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.writingLang(), s("ja"));
    EXPECT_TRUE(action(bar, s("writing_lang_name_ja"))->isChecked());
    EXPECT_FALSE(action(bar, s("writing_lang_name_en"))->isChecked());

    action(bar, s("menu_quit"))->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(action(bar, s("menu_quit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(AppMenusOnTheModel, InputFormSubmenuTicksTheEffectiveFormAndStoresTheChoice)
{
    AppModel& model = AppModel::shared();
    QMenuBar bar;
    AppMenus menus(model, &bar);

    // Makes the model offer the submenu whatever the engine says; without it there might be no
    // entries to choose from.
    model.setSelftestFormSwitch(true);
    // The stored value and the entry's id differ: "keypoints" belongs to input_form_points, while
    // "draft" belongs to input_form_draft.
    model.setChosenInputForm(s("keypoints"));
    ASSERT_EQ(model.inputForm(), s("keypoints"));
    ASSERT_NE(action(bar, s("input_form_points")), nullptr);
    EXPECT_TRUE(action(bar, s("input_form_points"))->isChecked());
    EXPECT_FALSE(action(bar, s("input_form_draft"))->isChecked());

    // Each entry chosen stores its form and takes the tick; the ticked one chosen again keeps it.
    const struct
    {
        const char* entry;
        const char* stored;
        const char* unticked;
    } choices[] = {
        {"input_form_draft", "draft", "input_form_points"},
        {"input_form_draft", "draft", "input_form_points"},
        {"input_form_points", "keypoints", "input_form_draft"},
    };
    // Starting from key points, the first row moves the tick, the second chooses the entry that
    // now has it, and the third moves it back. The rows depend on this order.
    for (const auto& c : choices) {
        SCOPED_TRACE(c.entry);
        action(bar, s(c.entry))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(model.chosenInputForm(), std::optional<QString>(s(c.stored)));
        EXPECT_TRUE(action(bar, s(c.entry))->isChecked());
        EXPECT_FALSE(action(bar, s(c.unticked))->isChecked());
    }

    // Not offered: no submenu.
    model.setSelftestFormSwitch(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The menu is closed, so the submenu goes at once; in an open menu it would stay, greyed,
    // until closing.
    EXPECT_EQ(action(bar, s("menu_input_form")), nullptr);
}

TEST_F(AppMenusOnTheModel, TheFileMenuComesAndGoesAfterTheApplicationMenuWhichStays)
{
    AppModel& model = AppModel::shared();
    model.ingestStatusForSelftest(engineStatus("ready", "local"));
    QMenuBar bar;
    AppMenus menus(model, &bar);
    const QPointer<QMenu> app = appMenu(bar);
    // An action that opens a menu is listed by the menu's name, any other by its own, in the order
    // of the bar. That lets one comparison check both which menus exist and that File comes
    // second.
    const auto menuNames = [&bar] {
        QStringList names;
        for (const QAction* a : bar.actions())
            names.append(a->menu() ? a->menu()->objectName() : a->objectName());
        return names;
    };
    // Ends with the model not working, as it began, so the flag is the one lasting difference
    // between calls.
    const auto filesOffered = [&model](bool offered) {
        model.files().enabledForSelftest = offered;
        // The flag is a test's own; a change of the model makes the menus look again.
        model.setWorking(true);
        model.setWorking(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    filesOffered(true);
    ASSERT_EQ(menuNames(), (QStringList{s("app-menu"), s("file-menu")}));
    const QPointer<QMenu> file = bar.actions().at(1)->menu();
    expectShows(*file, menus.state().fileMenu, "file-menu");
    // Offering what is already offered must leave the File menu as it is: the next line expects
    // the same object, not an equal new one.
    filesOffered(true);
    EXPECT_EQ(bar.actions().at(1)->menu(), file.data());

    filesOffered(false);
    EXPECT_EQ(menuNames(), QStringList{s("app-menu")});
    EXPECT_TRUE(file.isNull()) << "the File menu is gone, not only hidden";
    EXPECT_EQ(appMenu(bar), app.data());

    // Open as its entry goes: the menu stays with the entry greyed, and goes once it is closed.
    filesOffered(true);
    // A new menu, as the earlier one was destroyed. Guarded again, because the test has to see it
    // outlive the withdrawal of its entry and then disappear on closing.
    const QPointer<QMenu> open = bar.actions().at(1)->menu();
    open->popup(QPoint(0, 0));
    filesOffered(false);
    ASSERT_FALSE(open.isNull());
    EXPECT_TRUE(open->isVisible());
    ASSERT_EQ(open->actions().size(), 1);
    EXPECT_FALSE(open->actions().at(0)->isEnabled());
    open->hide();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuNames(), QStringList{s("app-menu")});
    EXPECT_TRUE(open.isNull());
    // TearDown does not cover this override, so it is cleared here; the shared model would
    // otherwise carry it into later tests.
    model.files().enabledForSelftest.reset();
}

// Calls the command by its id, without going through an action, since the entry may be greyed when
// no updater runs. The whole log list is compared, so a second line would fail the test as well.
TEST(AppMenusCommands, UpdateCheckWithoutAnUpdaterOnlyLogs)
{
    QMenuBar bar;
    AppMenus menus(AppModel::shared(), &bar);
    LogTail log;
    menus.perform(s("menu_check_updates"));
    EXPECT_EQ(log.take(), QStringList{s("updates: check requested but the updater is not running")});
}

} // namespace
