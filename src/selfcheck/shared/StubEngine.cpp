/*
 * Keeps the staged accounts, sessions and call log of the stub engine, and the holds that delay a
 * reply. Checks set the state up through the setters, let requests run against it, then read back
 * records or count log entries. A hold is shared between the engine and the check that asked for
 * it: the request's arrival and the check's release may come in either order, and whichever comes
 * second sends the reply. Session ownership is decided in one place, open(), which also claims
 * sessions that have no owner.
 */
#include "selfcheck/shared/StubEngine.h"

using namespace Qt::StringLiterals;

StubHold::StubHold(QString method, QString path)
    : method(std::move(method))
    , path(std::move(path))
{
}

// The delivery is moved out under the lock and run after it is freed, because the stored closure
// takes the same non-recursive mutex to mark the response. A second release finds nothing pending
// and does nothing.
void StubHold::release()
{
    std::function<void()> deliver;
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        deliver = std::move(m_pending);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly.
        m_pending = nullptr;
    }
    if (deliver)
        deliver();
}

void StubHold::arrive(std::function<void()> deliver)
{
    std::unique_lock lock(m_lock);
    // Arrival and the released flag are handled under one lock, so a release on another thread
    // either finds the stored delivery or is seen here; the reply cannot fall between the two.
    m_arrived = true;
    if (m_released) {
        // The reply goes out unlocked, so it may query this hold without a deadlock. The responded
        // flag is set only once the delivery has returned.
        lock.unlock();
        deliver();
        lock.lock();
        m_responded = true;
        return;
    }
    // The stored delivery must not keep the hold alive: a table that dropped it is done with it.
    const std::weak_ptr<StubHold> weak = weak_from_this();
    m_pending = [weak, deliver = std::move(deliver)] {
        deliver();
        if (const std::shared_ptr<StubHold> self = weak.lock()) {
            std::lock_guard relock(self->m_lock);
            self->m_responded = true;
        }
    };
}

bool StubHold::arrived() const
{
    std::lock_guard lock(m_lock);
    return m_arrived;
}

bool StubHold::released() const
{
    std::lock_guard lock(m_lock);
    return m_released;
}

bool StubHold::responded() const
{
    std::lock_guard lock(m_lock);
    return m_responded;
}

StubEngine& StubEngine::shared()
{
    // Built on first use, with thread-safe initialization, and the same object for every caller.
    static StubEngine engine;
    return engine;
}

const QStringList& StubEngine::loadingCalls()
{
    static const QStringList calls{
        u"GET /api/onb/session"_s, u"POST /api/onb/start"_s, u"POST /api/onb/use"_s, u"POST /api/onb/route"_s,
        u"POST /api/onb/piece"_s,  u"POST /api/onb/import"_s, u"POST /api/train"_s,  u"GET /api/train/status"_s,
    };
    return calls;
}

void StubEngine::reset()
{
    std::lock_guard lock(m_lock);
    m_account.reset();
    m_records.clear();
    m_counter = 0;
    // Drops only the engine's share; a check that kept the pointer can still release its hold.
    m_hold.reset();
    m_log.clear();
    m_noConsent.clear();
    m_loading = false;
    m_writeRoute = true;
    m_learningAnswers = 0;
    m_learningCall.reset();
    m_failCount = 0;
    m_failCall.reset();
    m_histories.clear();
    m_kpStore.clear();
}

void StubEngine::setAccount(const std::optional<QString>& account)
{
    std::lock_guard lock(m_lock);
    m_account = account;
}

std::optional<QString> StubEngine::account() const
{
    std::lock_guard lock(m_lock);
    return m_account;
}

void StubEngine::setNoConsent(const QSet<QString>& accounts)
{
    std::lock_guard lock(m_lock);
    m_noConsent = accounts;
}

void StubEngine::setLoading(bool loading)
{
    std::lock_guard lock(m_lock);
    m_loading = loading;
}

void StubEngine::setWriteRoute(bool open)
{
    std::lock_guard lock(m_lock);
    m_writeRoute = open;
}

void StubEngine::learnsAfter(int answers, const std::optional<QString>& call)
{
    std::lock_guard lock(m_lock);
    m_learningAnswers = answers;
    m_learningCall = call;
}

void StubEngine::failNext(int count, const QString& call)
{
    // Count and call change under one lock, so a reader that holds it never sees a new count with
    // an old call.
    std::lock_guard lock(m_lock);
    m_failCount = count;
    m_failCall = call;
}

std::shared_ptr<StubHold> StubEngine::holdNext(const QString& method, const QString& path)
{
    auto hold = std::make_shared<StubHold>(method, path);
    std::lock_guard lock(m_lock);
    // There is room for one hold: a new one replaces a hold that is still waiting for its request.
    m_hold = hold;
    return hold;
}

void StubEngine::add(const StubRecord& record)
{
    std::lock_guard lock(m_lock);
    // A record with the same session id is replaced as a whole, its owner included.
    m_records.insert(record.sid, record);
}

void StubEngine::setHistory(const QString& account, const QStringList& ids)
{
    std::lock_guard lock(m_lock);
    m_histories.insert(account, ids);
}

void StubEngine::setKpValues(const QString& account, const QMap<QString, QMap<QString, QString>>& values)
{
    std::lock_guard lock(m_lock);
    m_kpStore.insert(account, values);
}

std::optional<StubRecord> StubEngine::record(const QString& sid) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_records.constFind(sid);
    if (found == m_records.constEnd())
        return std::nullopt;
    // Returns a copy, so the caller can read it without the lock and changes to it do not reach
    // the engine.
    return *found;
}

int StubEngine::recordCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_records.size());
}

QString StubEngine::use(const QString& sid) const
{
    // Takes no lock here, since record() locks for itself and the mutex cannot be locked twice by
    // one thread.
    const std::optional<StubRecord> found = record(sid);
    return found ? found->use : QString();
}

QString StubEngine::train(const QString& sid) const
{
    const std::optional<StubRecord> found = record(sid);
    // The dash marks an unknown session, distinct from the "none" a new record starts with.
    return found ? found->train : u"-"_s;
}

QStringList StubEngine::files(const QString& sid) const
{
    const std::optional<StubRecord> found = record(sid);
    return found ? found->files : QStringList();
}

QStringList StubEngine::history(const QString& account) const
{
    std::lock_guard lock(m_lock);
    return m_histories.value(account);
}

QMap<QString, QMap<QString, QString>> StubEngine::kpValues(const QString& account) const
{
    std::lock_guard lock(m_lock);
    return m_kpStore.value(account);
}

int StubEngine::count(const QString& call, std::optional<int> code) const
{
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const LogEntry& entry : m_log) {
        // No code matches every code: with one call logged as 200 and again as 404, the count is
        // 2, and 1 when asked for 404.
        if (entry.call == call && (!code || entry.code == *code))
            ++n;
    }
    return n;
}

bool StubEngine::logged(const std::optional<QString>& account, const QString& sid, int code) const
{
    std::lock_guard lock(m_lock);
    for (const LogEntry& entry : m_log) {
        // Accounts are compared as optionals, so a missing account matches only entries logged
        // without one. Entries without a session id never match.
        if (entry.sid && *entry.sid == sid && entry.account == account && entry.code == code)
            return true;
    }
    return false;
}

bool StubEngine::refused(const std::optional<QString>& account, const QString& sid) const
{
    constexpr int notFound = 404;
    return logged(account, sid, notFound);
}

bool StubEngine::served(const std::optional<QString>& account, const QString& sid) const
{
    constexpr int ok = 200;
    return logged(account, sid, ok);
}

int StubEngine::sessionCalls() const
{
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const LogEntry& entry : m_log) {
        if (entry.call.contains("/api/onb/"_L1))
            ++n;
    }
    return n;
}

// The caller must already hold the engine's lock. Opening can change the record: if account A
// opens a session without an owner, A becomes its owner, and a later call under account B gets
// none.
std::optional<QString> StubEngine::open(const std::optional<QString>& sid)
{
    if (!sid)
        return std::nullopt;
    const auto found = m_records.find(*sid);
    if (found == m_records.end())
        return std::nullopt;
    // With no account signed in, any known session opens and its owner stays as it was, even when
    // it belongs to someone.
    if (!m_account)
        return sid;
    if (!found->owner) {
        found->owner = m_account;
        return sid;
    }
    if (*found->owner == *m_account)
        return sid;
    return std::nullopt;
}
