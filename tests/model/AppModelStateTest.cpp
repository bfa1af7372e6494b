#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "core/UnitsTable.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;

namespace {

StatusSnapshot statusWith(std::function<void(StatusSnapshot&)> edit)
{
    StatusSnapshot status;
    status.modelOK = true;
    edit(status);
    return status;
}

UnitsTable engineTable(const QString& lang)
{
    UnitsTable table = UnitsTable::builtIn(lang);
    table.rewriteMin = 7;   // differs from every built-in value
    return table;
}

} // namespace

TEST(AppModelLimits, EngineTableOnlyForTheWritingLanguage)
{
    const struct
    {
        QString writingLang;
        std::optional<QString> statusTableLang;   // none: no status at all
        bool hasTable;
        qint64 rewriteMin;
        qint64 rewriteMax;
        qint64 pointsMin;
        qint64 pointsMax;
    } cases[] = {
        {u"en"_s, std::nullopt, false, 24, 14000, 5, 1900},
        {u"ja"_s, std::nullopt, false, 50, 30000, 10, 4000},
        {u"en"_s, u"ja"_s, true, 24, 14000, 5, 1900},
        {u"ja"_s, u"ja"_s, true, 7, 30000, 10, 4000},
        {u"en"_s, u"en"_s, true, 7, 14000, 5, 1900},
        {u"en"_s, u"en"_s, false, 24, 14000, 5, 1900},   // a status without a table
        {u"fr"_s, std::nullopt, false, 50, 30000, 10, 4000},
    };
    for (const auto& c : cases) {
        auto model = A::make(true);
        A::setWritingLangQuietly(*model, c.writingLang);
        if (c.statusTableLang) {
            A::setStatus(*model, statusWith([&](StatusSnapshot& s) {
                if (c.hasTable)
                    s.units = engineTable(*c.statusTableLang);
            }));
        }
        const UnitsTable limits = model->limits();
        EXPECT_EQ(limits.rewriteMin, c.rewriteMin) << c.writingLang.toStdString();
        EXPECT_EQ(limits.rewriteMax, c.rewriteMax);
        EXPECT_EQ(limits.pointsMin, c.pointsMin);
        EXPECT_EQ(limits.pointsMax, c.pointsMax);
        EXPECT_EQ(limits.lang, c.writingLang == u"en"_s ? u"en"_s : u"ja"_s);
    }
}

TEST(AppModelInputForm, ForcedThenChosenWhileOfferedThenStatusThenDraft)
{
    const struct
    {
        std::optional<QString> forced;
        std::optional<QString> chosen;
        std::optional<bool> selftestSwitch;
        bool hasStatus;
        bool statusSwitch;
        std::optional<QString> statusForm;
        QString expected;
    } cases[] = {
        {u"keypoints"_s, u"draft"_s, true, true, true, u"draft"_s, u"keypoints"_s},
        {u"bogus"_s, std::nullopt, std::nullopt, false, false, std::nullopt, u"draft"_s},
        {std::nullopt, u"keypoints"_s, std::nullopt, true, false, std::nullopt, u"draft"_s},        // switch not offered
        {std::nullopt, u"keypoints"_s, std::nullopt, true, false, u"draft"_s, u"draft"_s},
        {std::nullopt, u"keypoints"_s, std::nullopt, true, true, u"draft"_s, u"keypoints"_s},
        {std::nullopt, u"bogus"_s, std::nullopt, true, true, u"keypoints"_s, u"keypoints"_s},
        {std::nullopt, std::nullopt, std::nullopt, true, false, u"essay"_s, u"draft"_s},
        {std::nullopt, u"keypoints"_s, false, true, true, std::nullopt, u"draft"_s},        // override wins over status
        {std::nullopt, u"keypoints"_s, true, false, false, std::nullopt, u"keypoints"_s},   // override without status
        {std::nullopt, u"keypoints"_s, std::nullopt, false, false, std::nullopt, u"draft"_s},       // before any status
    };
    for (const auto& c : cases) {
        auto model = A::make(true);
        A::setChosenQuietly(*model, c.chosen);
        model->setSelftestInputForm(c.forced);
        model->setSelftestFormSwitch(c.selftestSwitch);
        if (c.hasStatus) {
            A::setStatus(*model, statusWith([&](StatusSnapshot& s) {
                s.formSwitch = c.statusSwitch;
                s.form = c.statusForm;
            }));
        }
        EXPECT_EQ(model->inputForm(), c.expected)
            << c.forced.value_or(u"-"_s).toStdString() << " " << c.chosen.value_or(u"-"_s).toStdString();
    }
}

TEST(AppModelKeepAwake, OneActivityPerRunningRewrite)
{
    auto model = A::make(true);
    const QStringList awakeLines{u"awake: held while a rewrite runs"_s, u"awake: let go"_s};
    const struct
    {
        QList<bool> steps;
        QStringList lines;
        bool holding;
    } cases[] = {
        {{true}, {awakeLines[0]}, true},
        {{true, true}, {awakeLines[0]}, true},
        {{true, false}, awakeLines, false},
        {{true, true, false, false}, awakeLines, false},
        {{false}, {}, false},
        {{true, false, true}, {awakeLines[0], awakeLines[1], awakeLines[0]}, true},
    };
    for (const auto& c : cases) {
        model->setWorking(false);
        LogTail log;
        for (bool step : c.steps)
            model->setWorking(step);
        QStringList lines = log.starting(u"awake: "_s);
        // Whether the system took the inhibit depends on the machine; that line is extra.
        lines.removeIf([](const QString& line) { return line.startsWith(u"awake: inhibit not taken"_s); });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(model->keepingAwake(), c.holding);
    }
}

TEST(AppModelKeepAwake, ShutdownLetsGoOnceAndSendsNothingWithoutAClient)
{
    auto model = A::make(true);
    model->setWorking(true);
    LogTail log;
    EXPECT_TRUE(TestSupport::runTask(model->shutdown()));
    EXPECT_EQ(log.starting(u"awake: "_s), QStringList{u"awake: let go"_s});
    EXPECT_TRUE(log.starting(u"quit: "_s).isEmpty());
    EXPECT_FALSE(model->keepingAwake());
}

TEST(AppModelStart, UnreadableSettingsInSelfCheckModeLogInsteadOfAlerting)
{
    for (const bool selftest : {true, false}) {
        auto model = A::make(selftest);
        FakePresenter presenter;
        model->setPresenter(&presenter);
        LogTail log;
        // The bundled default failed last: the problem names that file, not config.json.
        const QString path = u"/x/resources/config.default.json"_s;
        A::finishStart(*model, Strings::placeholder(), ConfigError{path, u"not JSON"_s});

        EXPECT_EQ(model->fatalKey(), u"status_error_generic"_s);
        EXPECT_EQ(model->fatalDetail(), path + u"\nnot JSON"_s);
        EXPECT_EQ(model->backend(), nullptr);
        EXPECT_EQ(log.starting(u"config unreadable: "_s), QStringList{u"config unreadable: "_s + path + u" not JSON"_s});
        const QStringList noAlert = log.starting(u"startup problem (selftest, no alert): "_s);
        if (selftest) {
            EXPECT_TRUE(presenter.asked.isEmpty());
            // The detail's own line break goes into the log as it is.
            const QStringList all = log.lines();
            const qsizetype at = all.indexOf(u"startup problem (selftest, no alert): "_s + path);
            ASSERT_GE(at, 0) << all.join(u'\n').toStdString();
            ASSERT_LT(at + 1, all.size());
            EXPECT_EQ(all[at + 1], u"not JSON"_s);
        } else {
            EXPECT_TRUE(noAlert.isEmpty());
            EXPECT_EQ(presenter.asked, QStringList{model->strings().t(u"status_error_generic"_s)});
            EXPECT_EQ(presenter.alertProblems, QStringList{path + u"\nnot JSON"_s});
        }
    }
}

TEST(AppModelStart, MissingCopyKeysAreOnlyLogged)
{
    auto model = A::make(false);
    FakePresenter presenter;
    model->setPresenter(&presenter);
    const Strings strings({{u"a"_s, u"A"_s}}, u"test"_s, u"en"_s, {u"a"_s, u"b"_s, u"c"_s}, std::nullopt);
    LogTail log;
    // A readable catalogue and unreadable settings would alert; settings are read here.
    AppConfig config;
    config.researchRoot = u"/nowhere"_s;
    config.portStart = 47900;   // away from any engine a developer may run
    A::finishStart(*model, strings, config);
    A::stop(*model);

    EXPECT_TRUE(presenter.asked.isEmpty());
    EXPECT_EQ(log.starting(u"missing copy keys: "_s), QStringList{u"missing copy keys: b, c"_s});
    const QStringList copy = log.starting(u"copy: loaded="_s);
    ASSERT_EQ(copy.size(), 1);
    EXPECT_TRUE(copy[0].contains(u" missing=2 borrowed=0 origin=test"_s)) << copy[0].toStdString();
    const QStringList start = log.starting(u"start: mock="_s);
    ASSERT_EQ(start.size(), 1);
    EXPECT_TRUE(start[0].endsWith(u" researchRoot=/nowhere layout=development"_s)) << start[0].toStdString();
}

TEST(AppModelTab, ChangesAreLoggedOnce)
{
    auto model = A::make(true);
    LogTail log;
    model->setTab(AppModel::Tab::Rewrite);
    model->setTab(AppModel::Tab::Onboarding);
    model->setTab(AppModel::Tab::Onboarding);
    model->setTab(AppModel::Tab::Rewrite);
    EXPECT_EQ(log.starting(u"tab: "_s),
              (QStringList{u"tab: rewrite -> onboarding"_s, u"tab: onboarding -> rewrite"_s}));
}
