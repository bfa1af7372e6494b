// Folders in the open panel are shown, to be opened; folders handed over are never sent: each
// becomes a row the engine does not read, after the documents' rows, and a list refused whole
// stays refused without them.
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/AppPaths.h"
#include "engine/answers/FilesInfo.h"
#include "files/FilesFlow.h"
#include "files/FilesPickFilter.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"
#include "selfcheck/shared/CheckText.h"
#include "window/FilesOpenPanel.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// How long the panel may take to read a folder of a few entries.
constexpr int panelReadMs = 5000;

// The names the open panel shows in the folder, in name order; the panel is built as a pick
// builds it, never shown.
QCoro::Task<QStringList> panelShows(const QString& folder)
{
    FilesOpenPanel panel(FilesPickFilter(FilesInfo::defaultExts()), QString(), nullptr);
    QAbstractProxyModel* shown = panel.proxyModel();
    auto* entries = qobject_cast<QFileSystemModel*>(shown ? shown->sourceModel() : nullptr);
    if (!entries)
        co_return {};
    const auto names = [shown, entries, folder] {
        const QModelIndex root = shown->mapFromSource(entries->index(folder));
        QStringList all;
        for (int row = 0; row < shown->rowCount(root); ++row)
            all.append(shown->index(row, 0, root).data().toString());
        all.sort();
        return all;
    };
    bool loaded = false;
    QObject::connect(entries, &QFileSystemModel::directoryLoaded, &panel,
                     [&loaded, folder](const QString& path) { loaded = loaded || path == folder; });
    panel.setDirectory(folder);
    // Read, and as many entries as the last look found: the panel has settled.
    qsizetype before = -1;
    const auto settled = [&] {
        const qsizetype now = names().size();
        const bool same = now == before;
        before = now;
        return loaded && same;
    };
    co_await FilesSelftest::until(panelReadMs, settled);
    co_return names();
}

} // namespace

QCoro::Task<void> FilesSelftest::folderTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    {
        // This desktop has no packages: a folder is a folder, whatever its name.
        const QTemporaryDir place;
        const QDir dir(place.path());
        bool written = place.isValid() && dir.mkdir(u"Documents"_s);
        for (const QString& name : {u"a.docx"_s, u"B.PDF"_s, u"c.txt"_s, u"d.md"_s, u"x.py"_s, u"README"_s}) {
            QFile file(dir.filePath(name));
            written = written && file.open(QIODevice::WriteOnly) && file.write("x") == 1;
        }
        QStringList shows;
        if (written)
            shows = co_await panelShows(place.path());
        check(written && shows == QStringList{u"B.PDF"_s, u"Documents"_s, u"a.docx"_s, u"c.txt"_s, u"d.md"_s},
              u"folder: a folder opens: the open panel over a real one shows it beside the documents it reads "_s
                  + CheckText::list(shows));
    }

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
