/*
 * Ties a file flow to plain members that a test can change at will: the host's callbacks read them
 * whenever the flow asks. Changing a member does not notify the flow, so a test that needs a
 * reaction calls the flow's own hook afterwards. Requests travel from the flow through a real
 * engine client to the stub, which keeps them for inspection. The static builders make the answers
 * for the stub to serve, and the plans, links and statuses to hand to the flow directly.
 */
#pragma once

// A file flow with a host of the test's own: a status, the rewrite flags, a catalogue and a
// clock the test sets, and an engine client of an in-process stub engine.
#include "core/AppConfig.h"
#include "engine/Backend.h"
#include "engine/ServerLayout.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/StubEngine.h"
#include "support/EngineFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The host's callbacks capture this, so a fixture must stay where it was constructed; a moved one
// would leave them reading the old object.
struct FlowFixture
{
    int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    std::unique_ptr<Backend> backend;
    // Declared after the engine client, so it is destroyed first and the pointer its host hands
    // out outlasts it.
    std::unique_ptr<FilesFlow> flow = std::make_unique<FilesFlow>();

    bool alive = true;
    bool hasBackend = true;
    std::optional<StatusSnapshot> status;
    bool working = false;
    bool startPending = false;
    QString form = u"draft"_s;
    QString lang = u"ja"_s;
    Strings strings = catalogue();
    double now = 1000;
    int rewriteTabShown = 0;

    FlowFixture()
    {
        AppConfig config;
        config.portStart = port;
        backend = std::make_unique<Backend>(config, false, ServerLayout());
        backend->adopt(port);
        status = ready();
        FilesHost& host = flow->host;
        host.alive = [this] { return alive; };
        host.backend = [this] { return hasBackend ? backend.get() : nullptr; };
        // Points into the member itself, so edits in place show at once. An empty status gives
        // null, which stands for an engine that has not reported.
        host.status = [this] { return status ? &*status : nullptr; };
        host.working = [this] { return working; };
        host.startPending = [this] { return startPending; };
        host.writingLang = [this] { return lang; };
        host.inputForm = [this] { return form; };
        host.appStrings = [this] { return strings; };
        host.showRewriteTab = [this] { ++rewriteTabShown; };
        flow->uptime = [this] { return now; };
        flow->timings.jobPoll = 5ms;
        flow->timings.quietReask = 5ms;
    }

    // Entries in extra win over the defaults: passing files_out_suffix replaces "_rewritten" and
    // leaves the other two as they are.
    static Strings catalogue(QHash<QString, QString> extra = {})
    {
        QHash<QString, QString> raw{{u"files_out_suffix"_s, u"_rewritten"_s},
                                    {u"files_out_suffix_partial"_s, u"_rewritten_partial"_s},
                                    {u"files_pick_title"_s, u"Choose"_s}};
        raw.insert(extra);
        return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
    }

    // A ready engine that offers files.
    static StatusSnapshot ready(const QString& state = u"ready"_s)
    {
        StatusSnapshot s;
        s.state = state;
        s.modelOK = true;
        FilesInfo files;
        files.enabled = true;
        s.files = files;
        return s;
    }

    // An empty state leaves the key out altogether instead of sending an empty string.
    static QJsonObject row(const QString& path, int presses = 1, const QString& state = QString())
    {
        QJsonObject o{{u"path"_s, path}, {u"chars"_s, 100}, {u"presses"_s, presses}};
        if (!state.isEmpty())
            o.insert(u"state"_s, state);
        return o;
    }

    // The totals match the rows, at 100 characters and one press each: three paths give 300 and 3.
    static QJsonObject plan(const QStringList& paths)
    {
        QJsonArray rows;
        for (const QString& p : paths)
            rows.append(row(p));
        return QJsonObject{{u"files"_s, rows}, {u"total_chars"_s, 100 * paths.size()}, {u"total_presses"_s, paths.size()}};
    }

    static QJsonObject job(const QString& state, const QList<QPair<QString, QString>>& rows)
    {
        QJsonArray files;
        for (const auto& [path, rowState] : rows)
            files.append(QJsonObject{{u"path"_s, path}, {u"state"_s, rowState}});
        return QJsonObject{{u"state"_s, state}, {u"files"_s, files}};
    }

    // The parsed plan is dereferenced unchecked, so the paths must make a plan that the parser
    // accepts.
    static FilesPlan shownPlan(const QStringList& paths)
    {
        return *FilesPlan::fromJson(plan(paths));
    }

    static QList<QUrl> urls(const QStringList& paths)
    {
        QList<QUrl> out;
        for (const QString& p : paths)
            out.append(QUrl::fromLocalFile(p));
        return out;
    }

    // Here i picks among the requests kept for that path, counted from 0.
    QJsonObject body(const QString& path, qsizetype i = 0) const { return engine->requests(path).value(i).jsonBody(); }
};
