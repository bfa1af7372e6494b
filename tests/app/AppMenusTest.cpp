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

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

const Strings& catalogue()
{
    static const Strings strings(
        QHash<QString, QString>{{s("menu_quit"), s("Quit KIVO Vavad")},
                                {s("writing_lang_name_ja"), s("Japanese")},
                                {s("writing_lang_name_en"), s("English")},
                                {s("input_form_points"), s("From key points")},
                                {s("input_form_draft"), s("From a draft")}},
        s("test"), s("en"), Strings::required(), std::nullopt);
    return strings;
}

AppMenus::Inputs localEngine()
{
    AppMenus::Inputs in;
    in.licensesAvailable = true;
    in.offersWritingLanguage = true;
    in.offersInputForm = true;
    in.writingLang = s("en");
    in.writingLangChoices = {s("ja"), s("en")};
    in.inputForm = s("draft");
    in.ready = true;
    return in;
}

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

QStringList ids(const QList<Entry>& entries)
{
    QStringList result;
    for (const Entry& e : entries)
        result.append(e.id);
    return result;
}

TEST(AppMenusState, LocalEngineOffersUnloadAndNoAccountEntries)
{
    const AppMenus::State state = AppMenus::stateOf(localEngine(), catalogue());
    EXPECT_EQ(ids(state.appMenu),
              (QStringList{s("menu_check_updates"), s("menu_licenses"), s("menu_onboarding"), s("menu_ai_connect"),
                           s("writing_lang_label"), s("menu_input_form"), s("menu_unload"), s("quit-divider"),
                           s("menu_quit")}));
    EXPECT_TRUE(find(state.appMenu, s("menu_unload"))->enabled);

    AppMenus::Inputs notReady = localEngine();
    notReady.ready = false;
    EXPECT_FALSE(find(AppMenus::stateOf(notReady, catalogue()).appMenu, s("menu_unload"))->enabled);
}

TEST(AppMenusState, CloudEngineOffersTheAccountEntriesTogetherAndNoUnload)
{
    AppMenus::Inputs in = localEngine();
    in.cloud = true;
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
            ASSERT_EQ(menu != nullptr, c.shown) << id;
            if (menu) {
                EXPECT_EQ(menu->enabled, c.enabled) << id;
            }
        }
    }
}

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
    const QString path = QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + code + s(".json");
    return Strings(path, path, code, Strings::required());
}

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
        const AppMenus::State state = AppMenus::stateOf(localEngine(), shipped(code));
        const Entry* langs = find(state.appMenu, s("writing_lang_label"));
        ASSERT_NE(langs, nullptr) << code.toStdString();
        for (const Entry& entry : langs->children)
            EXPECT_FALSE(entry.title.front().isLower()) << code.toStdString() << " " << entry.title.toStdString();
    }
    // A sentence naming the language keeps the catalogue's own form.
    EXPECT_EQ(shipped(s("es")).t(s("writing_lang_name_ja")), s("japonés"));
}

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
    EXPECT_EQ(find(state.appMenu, s("menu_licenses")), nullptr);
    const Entry* quit = find(state.appMenu, s("menu_quit"));
    EXPECT_EQ(quit->title, s("Quit KIVO Vavad"));
    EXPECT_EQ(quit->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(state.fileMenu.isEmpty());

    in.updaterCanCheck = true;
    in.filesEnabled = true;
    state = AppMenus::stateOf(in, catalogue());
    EXPECT_TRUE(find(state.appMenu, s("menu_check_updates"))->enabled);
    ASSERT_EQ(state.fileMenu.size(), 1);
    EXPECT_EQ(state.fileMenu[0].id, s("files_button"));
    EXPECT_EQ(state.fileMenu[0].shortcut, QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_FALSE(state.fileMenu[0].enabled);
    in.filesCanStart = true;
    EXPECT_TRUE(AppMenus::stateOf(in, catalogue()).fileMenu[0].enabled);

    // Texts the catalogue lacks show the missing-key text.
    EXPECT_EQ(find(state.appMenu, s("menu_onboarding"))->title, Strings::missingText(s("menu_onboarding")));
}

// The menu bar's current actions (not the ones a rebuild is about to delete).
QAction* action(const QMenuBar& bar, const QString& id)
{
    std::function<QAction*(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->objectName() == id)
                return a;
            if (a->menu()) {
                if (QAction* found = walk(a->menu()->actions()))
                    return found;
            }
        }
        return nullptr;
    };
    return walk(bar.actions());
}

class AppMenusOnTheModel : public ::testing::Test
{
protected:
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
    ASSERT_EQ(actions.size(), entries.size()) << where;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        const QAction* a = actions.at(i);
        const std::string at = where + " " + e.id.toStdString();
        EXPECT_EQ(a->objectName(), e.id) << at;
        EXPECT_EQ(a->isSeparator(), e.separator) << at;
        if (e.separator)
            continue;
        EXPECT_EQ(a->text(), e.title) << at;
        EXPECT_EQ(a->isEnabled(), e.enabled) << at;
        EXPECT_EQ(a->isChecked(), e.checked) << at;
        EXPECT_EQ(a->menu() != nullptr, !e.children.isEmpty()) << at;
        if (a->menu())
            expectShows(*a->menu(), e.children, at);
    }
}

QMenu* appMenu(const QMenuBar& bar)
{
    return bar.actions().isEmpty() ? nullptr : bar.actions().first()->menu();
}

StatusSnapshot engineStatus(const char* state, const char* engine)
{
    StatusSnapshot status;
    status.state = s(state);
    status.engine = s(engine);
    return status;
}

TEST_F(AppMenusOnTheModel, AnOpenMenuStaysOpenAndItsEntriesChangeWhereTheyStand)
{
    AppModel& model = AppModel::shared();
    model.ingestStatusForSelftest(engineStatus("starting", "local"));
    QMenuBar bar;
    AppMenus menus(model, &bar);
    const QPointer<QMenu> app = appMenu(bar);
    ASSERT_FALSE(app.isNull());
    app->popup(QPoint(0, 0));
    ASSERT_TRUE(app->isVisible());
    const QPointer<QAction> unload = action(bar, s("menu_unload"));
    const QPointer<QAction> quit = action(bar, s("menu_quit"));
    ASSERT_FALSE(unload.isNull());
    EXPECT_FALSE(unload->isEnabled());

    // Each change the menus follow: the engine gets ready, a rewrite starts, a submenu comes,
    // the writing language changes, the engine turns out to be the cloud one (entries swap),
    // and back. The menu stays open throughout and keeps the entries that stay.
    const struct
    {
        const char* what;
        std::function<void()> change;
        bool unloadKept;
    } steps[] = {
        {"ready", [&] { model.ingestStatusForSelftest(engineStatus("ready", "local")); }, true},
        {"working", [&] { model.setWorking(true); }, true},
        {"form submenu", [&] { model.setSelftestFormSwitch(true); }, true},
        {"writing language", [&] { model.setWritingLang(s("en")); }, true},
        {"done", [&] { model.setWorking(false); }, true},
        {"cloud", [&] { model.ingestStatusForSelftest(engineStatus("ready", "cloud")); }, false},
        {"local again", [&] { model.ingestStatusForSelftest(engineStatus("ready", "local")); }, false},
    };
    for (const auto& step : steps) {
        step.change();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(appMenu(bar), app.data()) << step.what;
        EXPECT_TRUE(app->isVisible()) << step.what;
        EXPECT_EQ(action(bar, s("menu_quit")), quit.data()) << step.what;
        if (step.unloadKept) {
            EXPECT_EQ(action(bar, s("menu_unload")), unload.data()) << step.what;
        }
        expectShows(*app, menus.state().appMenu, step.what);
    }
    EXPECT_TRUE(action(bar, s("menu_unload"))->isEnabled());
    ASSERT_NE(action(bar, s("writing_lang_name_en")), nullptr);
    EXPECT_TRUE(action(bar, s("writing_lang_name_en"))->isChecked());

    // An entry chosen in the open menu after the changes runs its command.
    action(bar, s("writing_lang_name_ja"))->trigger();
    EXPECT_EQ(model.writingLang(), s("ja"));
    app->hide();
}

TEST_F(AppMenusOnTheModel, TheFileMenuComesAndGoesAfterTheApplicationMenuWhichStays)
{
    AppModel& model = AppModel::shared();
    model.ingestStatusForSelftest(engineStatus("ready", "local"));
    QMenuBar bar;
    AppMenus menus(model, &bar);
    const QPointer<QMenu> app = appMenu(bar);
    const auto menuNames = [&bar] {
        QStringList names;
        for (const QAction* a : bar.actions())
            names.append(a->menu() ? a->menu()->objectName() : a->objectName());
        return names;
    };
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
    filesOffered(true);
    EXPECT_EQ(bar.actions().at(1)->menu(), file.data());

    filesOffered(false);
    EXPECT_EQ(menuNames(), QStringList{s("app-menu")});
    EXPECT_TRUE(file.isNull()) << "the File menu is gone, not only hidden";
    EXPECT_EQ(appMenu(bar), app.data());
    model.files().enabledForSelftest.reset();
}

TEST(AppMenusCommands, UpdateCheckWithoutAnUpdaterOnlyLogs)
{
    QMenuBar bar;
    AppMenus menus(AppModel::shared(), &bar);
    LogTail log;
    menus.perform(s("menu_check_updates"));
    EXPECT_EQ(log.take(), QStringList{s("updates: check requested but the updater is not running")});
}

} // namespace
