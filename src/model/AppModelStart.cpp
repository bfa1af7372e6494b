// The start: catalogues and settings read off the GUI thread, the start-up problem, the hot
// keys, and the engine client with its connection task.
#include "model/AppModel.h"

#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/Boot.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/Presenter.h"
#include "training/OnbCopy.h"
#include "training/Onboarding.h"

#include <QCoroTask>
#include <QDir>
#include <QFutureWatcher>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// Carries what the worker thread read back to the GUI thread as one value.
struct StartReads
{
    Strings strings;
    Strings onbStrings;
    ConfigResult config;
};

} // namespace

// The reads run on a pool thread, and finishStart() takes over on the model's own thread once they
// are done. The watcher is a child of the model, so it goes with it if the reads outlast it.
void AppModel::start()
{
    auto* watcher = new QFutureWatcher<StartReads>(this);
    // Connected before the future is set, so a read that ends at once is not missed.
    connect(watcher, &QFutureWatcher<StartReads>::finished, this, [this, watcher] {
        StartReads reads = watcher->result();
        watcher->deleteLater();
        finishStart(std::move(reads.strings), std::move(reads.onbStrings), std::move(reads.config));
    });
    // The lambda captures nothing: the worker must not touch the model, which belongs to the GUI
    // thread.
    watcher->setFuture(QtConcurrent::run([] {
        Strings onbStrings = Strings::load(u"onboarding_page"_s, OnbCopy::required(), AppLanguage::current());
        return StartReads{readCatalogue(), std::move(onbStrings), Boot::loadConfig()};
    }));
}

Strings AppModel::readCatalogue()
{
    return Strings::load(u"app_strings"_s, Strings::required(), AppLanguage::current());
}

// The strings come first, because the problem alert takes its title from them. A config that could
// not be read still gets its alert and the hot key call, but the method then returns before any
// engine client is made.
void AppModel::finishStart(Strings strings, Strings onbStrings, ConfigResult config)
{
    m_strings = std::move(strings);
    emit changed();
    Onboarding::shared().apply(onbStrings);

    // Null when the config holds an error; everything below the early return relies on it being
    // set.
    const AppConfig* settings = std::get_if<AppConfig>(&config);
    if (const ConfigError* error = std::get_if<ConfigError>(&config)) {
        // Name the file whose read actually failed (the bundled default when it was the last read).
        const QString path = error->path.isEmpty() ? QDir(AppPaths::appDir()).filePath(u"config.json"_s) : error->path;
        // The key picks the short text of the status line; the detail, path and description, goes
        // to the alert.
        m_fatalKey = u"status_error_generic"_s;
        m_fatalDetail = path + u'\n' + error->description;
        NativeLog::write(u"config unreadable: "_s + path + u' ' + error->description);
        emit changed();
    }

    // Has to run before m_backend is made, since the fatal detail counts as a start-up problem
    // only while there is no client.
    presentStartupProblemIfNeeded();
    if (m_presenter)
        m_presenter->installHotkeys(settings ? std::optional<AppConfig>(*settings) : std::nullopt);

    if (!settings)
        return;
    restoreHeldInbox();
    m_shuttingDown = false;
    m_backend = std::make_unique<Backend>(*settings, m_isMock);
    Backend* backend = m_backend.get();
    // Used for the log line only: a mock engine names its resolved port, a real one the first port
    // from the settings.
    const int portBase = backend->mock() ? backend->resolvedMockPort() : settings->portStart;
    NativeLog::write(u"start: mock="_s + (m_isMock ? u"true"_s : u"false"_s) + u" portBase="_s + QString::number(portBase)
                     + u" researchRoot="_s + settings->researchRoot + u" layout="_s
                     + ServerLayout::toText(backend->layout().kind));
    // Started last, when the client is in place and m_shuttingDown is cleared. m_backend keeps
    // ownership; the task gets a plain pointer.
    DetachedTask::start(u"engine connection"_s, connectThenPoll(backend));
}

// Only a catalogue read error or a fatal detail leads to an alert. Missing and borrowed keys are
// just logged.
void AppModel::presentStartupProblemIfNeeded()
{
    QStringList problems;
    if (m_strings.readError())
        problems << *m_strings.readError();
    if (m_fatalDetail && !m_backend)
        problems << *m_fatalDetail;

    if (!m_strings.missing().isEmpty())
        NativeLog::write(u"missing copy keys: "_s + m_strings.missing().join(u", "_s));
    if (!m_strings.borrowed().isEmpty())
        NativeLog::write(u"copy: "_s + QString::number(m_strings.borrowed().size()) + u" key(s) fell back to ja: "_s
                         + m_strings.borrowed().join(u", "_s));
    NativeLog::write(u"copy: loaded="_s + (m_strings.loaded() ? u"true"_s : u"false"_s) + u" lang="_s
                     + m_strings.language() + u" missing="_s + QString::number(m_strings.missing().size())
                     + u" borrowed="_s + QString::number(m_strings.borrowed().size()) + u" origin="_s
                     + m_strings.origin());

    if (problems.isEmpty())
        return;
    // A self-check run writes the problems to the log instead of opening an alert.
    if (m_selftest) {
        NativeLog::write(u"startup problem (selftest, no alert): "_s + problems.join(u" | "_s));
        return;
    }
    if (m_presenter)
        DetachedTask::start(u"start-up alert"_s,
                            m_presenter->showStartupAlert(m_strings.t(u"status_error_generic"_s), problems.join(u'\n')));
}
