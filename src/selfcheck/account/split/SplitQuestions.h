#pragma once

#include "model/ResultState.h"
#include "selfcheck/account/split/SplitStub.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppModel;

// What the split-rewrite tables share: the plan answer of the tables whose drafts stay short, and
// the ways they read the pane and write lists. Their questions are answered by an
// AnsweringPresenter of each table's own.
namespace SplitQuestions {

// A plan of one part, nothing to ask.
SplitStub::Reply onePartPlan(int units, const QString& form);

QString yesNo(bool value);

// The same job answer at every read of every job.
SplitStub::ResultAnswer always(const QJsonObject& answer);
// The stopped result the pane shows, if it shows one.
std::optional<ResultState::Stopped> stoppedOf(const AppModel& app);
// The redos left of each part, in order.
QList<int> lefts(const QList<RedoPart>& parts);
// A list of texts as a failure text writes it: ["a", "b"].
QString listText(const QStringList& items);

} // namespace SplitQuestions
