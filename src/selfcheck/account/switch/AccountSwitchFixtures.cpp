// Statuses the account-switch tables stage, and the window reset between their rows. Statuses
// reach the application only through its own status reader.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

std::optional<StatusSnapshot> AccountSwitchSelftest::parse(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return StatusSnapshot::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
}

std::optional<StatusSnapshot> AccountSwitchSelftest::status(const QString& account, const QString& state,
                                                            const std::optional<QString>& error)
{
    // Plain words and copy keys only: nothing here is escaped.
    const QString errorValue = error ? u"\""_s + *error + u"\""_s : u"null"_s;
    const QString text = u"{\"state\": \""_s + state
                         + u"\", \"stage\": \"ready\", \"model_ok\": true, \"ckpt_date\": \"2026-09-23\", "
                           u"\"port\": 8951, \"mock\": true, \"queue\": 0, \"error\": "_s
                         + errorValue
                         + u", \"profile\": {\"sid\": \"default\", \"date\": \"2026-09-22\"}, "
                           u"\"profiles\": [\"default\"], \"engine\": \"cloud\", \"account\": "_s
                         + account + u"}"_s;
    return parse(text);
}

void AccountSwitchSelftest::resetWindow()
{
    AppModel& model = AppModel::shared();
    model.setTab(AppModel::Tab::Rewrite);
    model.seenSignedOut();
    // The rewrite tab is in front, so in practice the mark is only cleared.
    model.takeReopening();
    Onboarding::shared().forgetForSelftest();
    TrainingMonitor::shared().forgetAll();
}
