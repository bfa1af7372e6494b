// Folders handed over are never sent: each becomes a row the engine does not read, after the
// documents' rows, and a list refused whole stays refused without them.
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/AppPaths.h"
#include "files/FilesFlow.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QCoro::Task<void> FilesSelftest::folderTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    const QStringList docs = paths();
    const QString folder = AppPaths::supportDir();
    const QString unsupported = u"files_error_unsupported"_s;
    const QString planRoute = u"POST /api/files/plan"_s;
    QList<QUrl> mixed{QUrl::fromLocalFile(folder)};
    mixed.append(urls(docs));

    stub.reset();
    feed(app, u"ready"_s, false, filesBlock());
    files.ask({QUrl::fromLocalFile(folder)});
    const std::optional<FilesPlan>& alone = files.plan();
    check(alone && alone->going().empty() && alone->files.size() == 1 && alone->files.front().error == unsupported
              && alone->files.front().path == folder && stub.count(planRoute) == 0 && !files.planPending(),
          u"folder: only a folder: the question says the type is not read, OK only, nothing sent"_s);

    files.setPlan(std::nullopt);
    stub.setPlan(FilesScripts::planAnswer(docs));
    files.ask(mixed);
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    const bool shown = co_await until(5000, planShown);
    QStringList sent;
    const QList<QJsonObject> bodies = stub.bodies(planRoute);
    if (!bodies.isEmpty()) {
        for (const QJsonValue& path : bodies.front().value(u"paths"_s).toArray())
            sent.append(path.toString());
    }
    const std::optional<FilesPlan>& withFiles = files.plan();
    check(shown && sent == docs && withFiles && withFiles->files.size() == 5 && withFiles->files.back().path == folder
              && withFiles->files.back().error == unsupported && withFiles->going().size() == 3,
          u"folder: with files, the folder is not sent and is a row of the question after the files (sent "_s
              + QString::number(sent.size()) + u")"_s);

    files.setPlan(std::nullopt);
    const FilesStub::BodyAnswer tooMany = [](const QJsonObject&) {
        return FilesStub::Reply{400, QJsonObject{{u"error"_s, u"files_error_too_many"_s}}};
    };
    stub.setPlan(tooMany);
    files.ask(mixed);
    co_await until(5000, planShown);
    const std::optional<FilesPlan>& refused = files.plan();
    check(refused && refused->refusal == u"files_error_too_many"_s && refused->files.empty(),
          u"folder: a list refused whole stays refused"_s);
    files.setPlan(std::nullopt);
}
