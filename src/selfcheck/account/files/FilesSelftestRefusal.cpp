// An engine that refuses a whole plan: said in the question, which offers only OK.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

using namespace Qt::StringLiterals;

namespace {

// Has the stub refuse a plan with status 400 and an error key, then checks that the flow keeps the
// refusal as its plan and that start() sends nothing from it. The 51 documents are one above the
// maxFiles of 50 in filesBlock(), but the stub refuses a list of any length.
constexpr int tooMany = 51;

} // namespace

QCoro::Task<void> FilesSelftest::refusalTable(AppModel&, FilesFlow& files, FilesStub& stub)
{
    stub.reset();
    const auto refuse = [](const QJsonObject&) {
        return FilesStub::Reply{400, QJsonObject{{u"error"_s, u"files_error_too_many"_s}}};
    };
    stub.setPlan(refuse);
    QStringList docs;
    for (int i = 0; i < tooMany; ++i)
        docs.append(u"/x/"_s + QString::number(i) + u".txt"_s);

    files.ask(urls(docs));
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    co_await until(5000, planShown);
    const std::optional<FilesPlan>& plan = files.plan();
    check(plan && plan->refusal == u"files_error_too_many"_s && plan->going().empty(),
          u"refusal: too many files is said, with OK only"_s);

    // Starting from a refusal must also drop the plan. The pause gives a wrongly sent request time
    // to reach the stub before the count is read.
    files.start();
    co_await sleep(200);
    check(stub.count(u"POST /api/files/start"_s) == 0 && !files.plan() && !files.job(),
          u"refusal: nothing starts from it"_s);
    files.setPlan(std::nullopt);
}
