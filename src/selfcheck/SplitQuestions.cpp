/*
 * Makes the question hooks and small answers that the tables plug in: one hook records through a
 * shared Asker, the other is fixed.
 */
#include "selfcheck/SplitQuestions.h"

#include "selfcheck/SplitSelftest.h"

using namespace Qt::StringLiterals;

namespace SplitQuestions {

Hook recording(std::shared_ptr<Asker> asker)
{
    // Shares ownership of the asker, so a table can change its answer between questions.
    return [asker](const QString& title, const QString& body, const QString& confirm, const QString& cancel) {
        asker->asked.append(Question{title, body, confirm, cancel});
        return asker->answer;
    };
}

Hook answering(bool answer)
{
    return [answer](const QString&, const QString&, const QString&, const QString&) { return answer; };
}

SplitStub::Reply onePartPlan(int, const QString&)
{
    return {200, SplitSelftest::planJSON(1, 0, false), 0};
}

QString yesNo(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace SplitQuestions
