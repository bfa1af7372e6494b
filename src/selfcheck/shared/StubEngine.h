#pragma once

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// One onboarding session of the account-switch stub engine.
struct StubRecord
{
    QString sid;
    std::optional<QString> owner;  // none until an account opened it
    QString use{};
    std::optional<QString> route{};
    int pieces = 0;                // an import counts 5
    int chars = 0;
    QString lang = QStringLiteral("ja");
    QString train = QStringLiteral("none");
    QStringList files{};
};

// The next request of one method whose path begins with `path`, kept unanswered until a check
// lets it go. Its flags are set on the stub's worker threads and read under `lock`.
class StubHold : public std::enable_shared_from_this<StubHold>
{
public:
    StubHold(QString method, QString path);

    const QString method;
    const QString path;

    // Lets the held reply go, on the caller's thread; before the request came, it goes out the
    // moment the request arrives.
    void release();
    // The request came; `deliver` sends its reply, now when released already, else on `release`.
    void arrive(std::function<void()> deliver);

    bool arrived() const;
    bool released() const;
    bool responded() const;

private:
    mutable std::mutex m_lock;
    bool m_arrived = false;
    bool m_released = false;
    bool m_responded = false;
    std::function<void()> m_pending;
};

// An in-process engine that holds several accounts' sessions, histories and key-point values at
// once, so the account-switch checks can stage what an engine does while accounts change. One
// lock guards its state; it is never held while a hold's lock is taken or a reply goes out.
class StubEngine
{
public:
    static constexpr int port = 18933;

    struct LogEntry
    {
        std::optional<QString> account;
        QString call;                   // "GET /api/onb/session"
        std::optional<QString> sid;
        int code = 0;
    };

    struct Answer
    {
        int code = 200;
        QJsonObject json;
        std::shared_ptr<StubHold> hold;
    };

    static StubEngine& shared();

    // --- Staging (main thread) -----------------------------------------------------------------
    void reset();
    void setAccount(const std::optional<QString>& account);
    std::optional<QString> account() const;
    void setNoConsent(const QSet<QString>& accounts);
    void setLoading(bool loading);
    void setWriteRoute(bool open);
    void learnsAfter(int answers, const std::optional<QString>& call);
    void failNext(int count, const QString& call);
    std::shared_ptr<StubHold> holdNext(const QString& method, const QString& path);
    void add(const StubRecord& record);
    void setHistory(const QString& account, const QStringList& ids);
    void setKpValues(const QString& account, const QMap<QString, QMap<QString, QString>>& values);

    // --- Reading back --------------------------------------------------------------------------
    std::optional<StubRecord> record(const QString& sid) const;
    int recordCount() const;
    QString use(const QString& sid) const;
    QString train(const QString& sid) const;
    QStringList files(const QString& sid) const;
    QStringList history(const QString& account) const;
    QMap<QString, QMap<QString, QString>> kpValues(const QString& account) const;
    int count(const QString& call, std::optional<int> code = std::nullopt) const;
    bool refused(const std::optional<QString>& account, const QString& sid) const;
    bool served(const std::optional<QString>& account, const QString& sid) const;
    int sessionCalls() const;

    // --- Routes (any thread; StubEngineRoutes.cpp) ---------------------------------------------
    // Applies the request to the state at once, logs it and says whether it is the held one.
    Answer answer(const QString& method, const QString& path, const QMap<QString, QString>& query,
                  const QJsonObject& body);

    // The eight calls an account still loading refuses.
    static const QStringList& loadingCalls();

private:
    StubEngine() = default;

    bool logged(const std::optional<QString>& account, const QString& sid, int code) const;
    // Under `m_lock`: the session id when it opens for the signed-in account, else none.
    std::optional<QString> open(const std::optional<QString>& sid);
    static QJsonObject session(const StubRecord& record);
    // Under `m_lock`: the route's answer for the call.
    Answer route(const QString& call, const std::optional<QString>& sid, const QJsonObject& body,
                 std::optional<QString>* loggedSid);

    mutable std::mutex m_lock;
    std::optional<QString> m_account;
    QMap<QString, StubRecord> m_records;
    int m_counter = 0;
    std::shared_ptr<StubHold> m_hold;
    QList<LogEntry> m_log;
    QSet<QString> m_noConsent;
    bool m_loading = false;
    bool m_writeRoute = true;
    int m_learningAnswers = 0;
    std::optional<QString> m_learningCall;
    int m_failCount = 0;
    std::optional<QString> m_failCall;
    QMap<QString, QStringList> m_histories;
    QMap<QString, QMap<QString, QMap<QString, QString>>> m_kpStore;
};
