#pragma once

#include "core/TaskHandle.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "support/EngineFixture.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <functional>
#include <memory>

// Reaches into a model of its own, away from the shared instance, so each test starts fresh.
struct AppModelTestAccess
{
    static std::unique_ptr<AppModel> make(bool selftest)
    {
        std::unique_ptr<AppModel> model(new AppModel());
        model->m_selftest = selftest;
        return model;
    }

    static void setStatus(AppModel& model, std::optional<StatusSnapshot> status)
    {
        model.m_status = status ? std::make_unique<StatusSnapshot>(*status) : nullptr;
    }

    static void setWritingLangQuietly(AppModel& model, const QString& lang) { model.m_writingLang = lang; }
    static void setChosenQuietly(AppModel& model, std::optional<QString> form) { model.m_chosenInputForm = form; }

    static void finishStart(AppModel& model, Strings strings, ConfigResult config)
    {
        model.finishStart(std::move(strings), Strings::placeholder(), std::move(config));
    }

    // Makes the model's client with the given layout and runs the connection as the start does.
    static Backend& connect(AppModel& model, const AppConfig& config, const ServerLayout& layout, bool mock = false)
    {
        model.m_backend = std::make_unique<Backend>(config, mock, layout);
        model.connectThenPoll(model.m_backend.get());
        return *model.m_backend;
    }

    // The model's client of a bundle layout made in `root`: it spawns the reference engine as the
    // embedded build does, and the connection runs as the start does.
    static Backend& connectEmbedded(AppModel& model, const QString& root)
    {
        const AppConfig config = EngineFixture::embeddedConfig(root);
        return connect(model, config, EngineFixture::embeddedLayout(root, config));
    }

    static void stop(AppModel& model) { model.stopPolling(); }

    // The training models ask this model, not the shared one, until the returned guard goes.
    [[nodiscard]] static std::shared_ptr<void> wireTraining(AppModel& model)
    {
        auto saved = std::make_shared<std::pair<TrainingHost, TrainingHost>>(Onboarding::shared().host,
                                                                            TrainingMonitor::shared().host);
        model.wireTraining();
        return std::shared_ptr<void>(nullptr, [saved](void*) {
            Onboarding::shared().host = saved->first;
            TrainingMonitor::shared().host = saved->second;
        });
    }

    // A development client on `port` (a stub's, or a running engine's) without the status poll.
    static Backend& useEngine(AppModel& model, int port, ServerLayout layout = ServerLayout())
    {
        AppConfig config;
        config.portStart = port;
        model.m_backend = std::make_unique<Backend>(config, false, layout);
        model.m_backend->adopt(port);
        return *model.m_backend;
    }

    // A development client of a running engine whose client state lives in `stateDir`, with the
    // short waits and the writing language "ja"; the poll does not run yet.
    static void useDevelopmentEngine(AppModel& model, int port, const QString& stateDir)
    {
        ServerLayout layout;
        layout.kind = ServerLayout::Kind::Development;
        layout.stateDir = stateDir;
        useEngine(model, port, layout);
        fastTimings(model);
        setWritingLangQuietly(model, QStringLiteral("ja"));
    }

    // A fresh model on a running engine of the development layout, as above.
    static std::unique_ptr<AppModel> onRunningEngine(int port, const QString& stateDir)
    {
        std::unique_ptr<AppModel> model = make(true);
        useDevelopmentEngine(*model, port, stateDir);
        return model;
    }

    // Runs the poll as the connection starts it, on the client in use.
    static void startPolling(AppModel& model) { model.startPolling(model.m_backend.get()); }

    static void setStrings(AppModel& model, Strings strings) { model.m_strings = std::move(strings); }

    // The AI-app connection's last outcome and running flag, as a connection would leave them.
    static void setClaudeOutcome(AppModel& model, std::optional<AppModel::ClaudeOutcome> outcome)
    {
        model.m_claudeConnect = outcome;
        emit model.changed();
    }
    static void setClaudeBusy(AppModel& model, bool busy)
    {
        model.m_claudeConnectBusy = busy;
        emit model.changed();
    }

    // The rewrite road's waits in milliseconds, for tests that take no time.
    static void fastTimings(AppModel& model)
    {
        using std::chrono::milliseconds;
        RewriteTimings& t = model.rewriteTimings;
        t.resultFirstRead = milliseconds(5);
        t.resultInterval = milliseconds(10);
        t.readyLook = milliseconds(10);
        t.splitPlanDebounce = milliseconds(40);
        t.resumeOverride = milliseconds(150);
        t.historyReread = milliseconds(5);
        t.copiedReset = milliseconds(150);
        t.editedNote = milliseconds(150);
    }

    static void openEditor(AppModel& model, const QString& text)
    {
        model.m_isEditing = true;
        model.m_editingText = text;
    }
    static void closeEditor(AppModel& model) { model.m_isEditing = false; }
    static QCoro::Task<void> rewriteFromFields(AppModel& model) { return model.rewriteFromFields(); }
    static void restoreHeldInbox(AppModel& model) { model.restoreHeldInbox(); }
    static double quitWait(bool filesBusy, bool signOutStoppedRun) { return AppModel::quitWait(filesBusy, signOutStoppedRun); }
    // One pass of the status poll on the model's client.
    static QCoro::Task<void> pollOnce(AppModel& model)
    {
        return model.pollOnce(model.m_backend.get(), std::make_shared<TaskHandle>(&model));
    }

    static void setResult(AppModel& model, ResultState result, std::optional<QString> jobID = std::nullopt)
    {
        model.m_result = std::move(result);
        model.m_jobID = std::move(jobID);
    }

    static void setRun(AppModel& model, qint64 units, std::optional<QString> form)
    {
        model.m_runUnits = units;
        model.m_runForm = std::move(form);
    }

    // The panes as a sign-out leaves them.
    static void forgetWritingPanes(AppModel& model) { model.forgetWritingPanes(); }
    static int panesEpoch(const AppModel& model) { return model.m_panesEpoch; }

    // The history as a sign-out puts it away.
    static void forgetHistory(AppModel& model) { model.forgetHistory(); }
    // The history as a read of the engine answers it.
    static void setHistory(AppModel& model, QList<HistoryItem> rows)
    {
        model.m_history = std::move(rows);
        model.m_historyKnown = true;
        emit model.changed();
    }
    static void setStartPending(AppModel& model, bool value) { model.m_startPending = value; }
    static void startStoppedWatch(AppModel& model, const QString& id) { model.startStoppedWatch(id); }
    static bool watching(const AppModel& model) { return model.m_stoppedWatchTask != nullptr; }
    static const std::optional<QString>& restoredRowID(const AppModel& model) { return model.m_restoredRowID; }

    // Redo, sign-out, guide and inbox.
    static void setRedoTarget(AppModel& model, std::optional<QString> id) { model.m_redoTargetID = std::move(id); }
    static void setRestoredRow(AppModel& model, std::optional<QString> id) { model.m_restoredRowID = std::move(id); }
    static bool guideDecided(const AppModel& model) { return model.m_guideDecided; }
    static bool signedInSeen(const AppModel& model) { return model.m_signedInSeen; }
    static void setInputBaseline(AppModel& model, const QString& text) { model.m_inputBaseline = text; }
    static bool restoreWatchPending(const AppModel& model) { return model.m_restoreWatchPending; }
    static void ingestStatus(AppModel& model, const QJsonObject& json)
    {
        model.m_status = std::make_unique<StatusSnapshot>(*StatusSnapshot::fromJson(json));
    }
};

// The status line's inputs that only the poll and the timers set.
struct StatusLineTestAccess
{
    static void setFatal(AppModel& model, std::optional<QString> key) { model.m_fatalKey = std::move(key); }
    static void setOverride(AppModel& model, std::optional<QString> key) { model.m_statusOverrideKey = std::move(key); }
    static void setLastVavadRow(AppModel& model, std::optional<QString> sid) { model.m_lastVavadRowSid = std::move(sid); }
    static void setSplitNotePlan(AppModel& model, std::optional<SplitPlan> plan) { model.setSplitNotePlan(plan); }
};
