#pragma once

#include "model/ResultState.h"
#include "selfcheck/SplitStub.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppModel;

// What the split-rewrite tables share: stand-ins for the model's questions, the plan answer of
// the tables whose drafts stay short, and the ways they read the pane and write lists.
namespace SplitQuestions {

// The four texts of one question: title, body, confirm label, cancel label.
using Question = std::array<QString, 4>;
using Hook = std::function<bool(const QString&, const QString&, const QString&, const QString&)>;

// The questions a hook was asked, oldest first, and the answer it gives.
struct Asker
{
    QList<Question> asked;
    bool answer = false;
};

// Records each question in the asker and answers its current answer.
Hook recording(std::shared_ptr<Asker> asker);
// Answers every question the same without recording it.
Hook answering(bool answer);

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
