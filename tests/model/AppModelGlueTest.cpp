// The model's glue to style training, the AI-app sheet and the account pages, and the entry
// points of the self-check runs.
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "account/AccountPage.h"
#include "account/ConsentPage.h"
#include "account/SupportPage.h"
#include "core/AppLanguage.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/Onboarding.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;

namespace {

Strings copy()
{
    const QHash<QString, QString> raw{
        {u"split_stop_wait_pattern"_s, u"{minutes, plural, one {# minute} other {# minutes}} left"_s},
        {u"ai_connect_mcpb_description"_s, u"Sends text"_s},
    };
    return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

} // namespace

TEST(AppModelGlue, TrainingMinutesRoundHalvesAwayFromZero)
{
    auto model = A::make(false);
    A::setStrings(*model, copy());
    const struct
    {
        double seconds;
        QString text;
    } cases[] = {
        {0, u"0 minutes left"_s},
        {29, u"0 minutes left"_s},
        {30, u"1 minute left"_s},
        {89, u"1 minute left"_s},
        {150, u"3 minutes left"_s},
        {-30, u"0 minutes left"_s},
        {-600, u"0 minutes left"_s},
        {std::numeric_limits<double>::quiet_NaN(), u"0 minutes left"_s},
        {std::numeric_limits<double>::infinity(), u"0 minutes left"_s},
        {1e30, u"0 minutes left"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(model->fillTraining(u"split_stop_wait_pattern"_s, c.seconds), c.text);
    }
    EXPECT_EQ(model->fillTraining(u"split_stop_wait_pattern"_s, 60 * 1234), u"1,234 minutes left"_s) << "grouped digits";
}

TEST(AppModelGlue, PagesLogTheirAddressAndOpenIt)
{
    auto model = A::make(false);
    QList<QUrl> opened;
    model->openURL = [&](const QUrl& address) { opened.append(address); };
    const QString code = AppLanguage::current();
    LogTail log;
    model->openAccountPage();
    model->openConsentPage();
    model->openSupportPage();
    EXPECT_EQ(opened, (QList<QUrl>{AccountPage::url(code), ConsentPage::url(code), SupportPage::url(code)}));
    EXPECT_EQ(log.lines(), (QStringList{u"account: opening "_s + AccountPage::url(code).toString(),
                                        u"account: opening "_s + ConsentPage::url(code).toString(),
                                        u"support: opening "_s + SupportPage::url(code).toString()}));
}

TEST(AppModelGlue, StyleTrainingAndTheAISheetComeForward)
{
    auto model = A::make(false);
    FakePresenter presenter;
    model->setPresenter(&presenter);

    model->openOnboarding();
    EXPECT_EQ(model->tab(), AppModel::Tab::Onboarding);
    model->openOnboarding();
    EXPECT_EQ(model->tab(), AppModel::Tab::Onboarding);
    EXPECT_EQ(presenter.windowShown, 2);

    // Without a guide nobody trained before: another use is hidden and its opener does nothing.
    model->setTab(AppModel::Tab::Rewrite);
    EXPECT_EQ(model->anotherUse(), GuideRules::AnotherUse::Hidden);
    model->openAnotherUse();
    EXPECT_EQ(model->tab(), AppModel::Tab::Rewrite);
    EXPECT_EQ(presenter.windowShown, 2) << "not even the window comes forward";

    GuideInfo guide;
    guide.signedIn = true;
    guide.hasVavad = true;
    guide.train = GuideInfo::Train{};
    Onboarding::shared().noteGuide(guide);
    EXPECT_EQ(model->anotherUse(), GuideRules::AnotherUse::On);
    model->openAnotherUse();
    EXPECT_EQ(model->tab(), AppModel::Tab::Onboarding);
    Onboarding::shared().forgetGuide();

    model->setAIConnectAdvanced(true);
    model->openAIConnect();
    EXPECT_TRUE(model->aiConnectShown());
    EXPECT_FALSE(model->aiConnectAdvanced()) << "opened afresh";
    EXPECT_FALSE(model->claudeConnect().has_value());
}

TEST(AppModelGlue, ASecondConnectWhileOneRunsReturnsAtOnce)
{
    auto model = A::make(false);
    A::setStrings(*model, copy());
    int calls = 0;
    QString described;
    model->claudeConnector = [&](QString description, QString) -> QCoro::Task<AppModel::ClaudeOutcome> {
        ++calls;
        described = description;
        co_await QCoro::sleepFor(50ms);
        co_return AppModel::ClaudeOutcome::Opened;
    };
    auto first = model->connectClaude();
    EXPECT_TRUE(model->claudeConnectBusy());
    EXPECT_TRUE(TestSupport::runTask(model->connectClaude()));
    EXPECT_FALSE(model->claudeConnect().has_value()) << "the second press left the outcome alone";
    EXPECT_TRUE(TestSupport::runTask(std::move(first)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(described, u"Sends text"_s);
    EXPECT_EQ(model->claudeConnect(), AppModel::ClaudeOutcome::Opened);
    EXPECT_FALSE(model->claudeConnectBusy());
}

TEST(AppModelSelftestEntries, EachPutsThePanesInItsState)
{
    auto model = A::make(true);
    model->showRedoingForSelftest();
    EXPECT_TRUE(model->keepingAwake());
    ASSERT_NE(model->result().busy(), nullptr);
    EXPECT_TRUE(model->result().busy()->redoing);
    EXPECT_EQ(model->jobID(), u"selftest"_s);

    model->showStoppedForSelftest();
    EXPECT_FALSE(model->keepingAwake());
    ASSERT_NE(model->result().stopped(), nullptr);
    EXPECT_EQ(model->result().stopped()->partsTotal, 3);
    EXPECT_TRUE(model->canResume());
    ASSERT_TRUE(model->redoView());
    EXPECT_EQ(model->redoView()->left, 2);
    ASSERT_EQ(model->redoView()->parts.size(), 1);
    EXPECT_EQ(model->redoView()->parts[0].i, 1);

    model->showEmptyForSelftest();
    EXPECT_TRUE(model->result().isEmpty());
    EXPECT_FALSE(model->jobID());
    EXPECT_FALSE(model->redoPartsOpen());

    model->ingestStatusForSelftest(std::nullopt);
    EXPECT_EQ(model->status(), nullptr);
    StatusSnapshot ready;
    ready.state = u"ready"_s;
    model->ingestStatusForSelftest(ready);
    ASSERT_NE(model->status(), nullptr);
    EXPECT_TRUE(model->isReady());
}
