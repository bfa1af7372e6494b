/*
 * Supplies fixed plan and job answers for the split stub, and turns what the pane shows into plain
 * values for checks and failure texts.
 */
#include "selfcheck/account/split/SplitQuestions.h"

#include "model/AppModel.h"
#include "selfcheck/account/split/SplitSelftest.h"

using namespace Qt::StringLiterals;

namespace SplitQuestions {

SplitStub::Reply onePartPlan(int, const QString&)
{
    return {200, SplitSelftest::planJSON(1, 0, false), 0};
}

QString yesNo(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

SplitStub::ResultAnswer always(const QJsonObject& answer)
{
    // Captured by value, so the script does not depend on the caller's object.
    return [answer](const QString&, int) { return answer; };
}

// Returns a copy, so a table can still compare it after the pane shows something else.
std::optional<ResultState::Stopped> stoppedOf(const AppModel& app)
{
    const ResultState::Stopped* stopped = app.result().stopped();
    return stopped ? std::optional<ResultState::Stopped>(*stopped) : std::nullopt;
}

QList<int> lefts(const QList<RedoPart>& parts)
{
    QList<int> counts;
    for (const RedoPart& part : parts)
        counts.append(part.left);
    return counts;
}

QString listText(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(u", "_s) + u']';
}

} // namespace SplitQuestions
