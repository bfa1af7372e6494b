#include "app/AppMenus.h"
#include "core/AppLanguage.h"
#include "core/Strings.h"
#include "model/AppModel.h"

#include "support/LogTail.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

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
    }
};

TEST_F(AppMenusOnTheModel, WritingLanguageSubmenuFollowsTheModelAndTheTickedEntryChangesNothing)
{
    AppModel& model = AppModel::shared();
    QMenuBar bar;
    AppMenus menus(model, &bar);
    int quits = 0;
    menus.requestQuit = [&] { ++quits; };

    model.setWritingLang(s("en"));
    ASSERT_NE(action(bar, s("writing_lang_name_en")), nullptr);
    EXPECT_TRUE(action(bar, s("writing_lang_name_en"))->isChecked());
    EXPECT_FALSE(action(bar, s("writing_lang_name_ja"))->isChecked());

    // Choosing the ticked entry: nothing changes and it stays ticked.
    action(bar, s("writing_lang_name_en"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.writingLang(), s("en"));
    EXPECT_TRUE(action(bar, s("writing_lang_name_en"))->isChecked());

    action(bar, s("writing_lang_name_ja"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.writingLang(), s("ja"));

    action(bar, s("menu_quit"))->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(action(bar, s("menu_quit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(AppMenusOnTheModel, InputFormSubmenuTicksTheEffectiveFormAndStoresTheChoice)
{
    AppModel& model = AppModel::shared();
    QMenuBar bar;
    AppMenus menus(model, &bar);

    model.setSelftestFormSwitch(true);
    model.setChosenInputForm(s("keypoints"));
    ASSERT_EQ(model.inputForm(), s("keypoints"));
    ASSERT_NE(action(bar, s("input_form_points")), nullptr);
    EXPECT_TRUE(action(bar, s("input_form_points"))->isChecked());
    EXPECT_FALSE(action(bar, s("input_form_draft"))->isChecked());

    action(bar, s("input_form_draft"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.chosenInputForm(), std::optional<QString>(s("draft")));
    EXPECT_TRUE(action(bar, s("input_form_draft"))->isChecked());
    EXPECT_FALSE(action(bar, s("input_form_points"))->isChecked());

    // Not offered: no submenu.
    model.setSelftestFormSwitch(false);
    EXPECT_EQ(action(bar, s("menu_input_form")), nullptr);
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
