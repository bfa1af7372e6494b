#pragma once
// The endpoint calls as rows of the endpoint tables: each call renders its result as a short text
// so that one column can state what every endpoint gives.

#include "engine/Backend.h"

#include <QCoroTask>
#include <QString>

namespace EndpointCalls {

using namespace Qt::StringLiterals;

using Call = QCoro::Task<QString> (*)(Backend&);

inline QString show(const QString& s) { return s; }
inline QString show(bool b) { return b ? u"true"_s : u"false"_s; }
inline QString show(int n) { return QString::number(n); }
inline QString show(qint64 n) { return QString::number(n); }
inline QString show(const SplitPlan& p) { return QString::number(p.parts) + u" parts"_s; }
inline QString show(const JobResult& r) { return u"state "_s + r.state; }
inline QString show(const HistoryPage& p)
{
    return QString::number(p.items.size()) + u" rows"_s + (p.redoPending ? u" redo"_s : QString())
        + (p.accountLoading ? u" loading"_s : QString());
}
inline QString show(const InboxItem& i) { return i.text + u'/' + i.form; }
inline QString show(const BrowserSignInStatus& s) { return BrowserSignInStatus::toText(s.state); }
inline QString show(const AccountInfo& a) { return a.signedIn ? u"signed in"_s : u"signed out"_s; }
inline QString show(const QJsonObject& o) { return QString::number(o.size()) + u" keys"_s; }
inline QString show(const OnbSession& s) { return u"session "_s + s.sid; }
inline QString show(const OnbPieceResult& r)
{
    return QString::number(r.chars) + u'/' + QString::number(r.target) + u'/' + QString::number(r.n);
}
inline QString show(const TrainStatus& s) { return u"state "_s + s.state + u' ' + s.sid; }
inline QString show(const GuideInfo& g) { return g.signedIn ? u"guide in"_s : u"guide out"_s; }
inline QString show(const FilesPlan& p) { return QString::number(p.files.size()) + u" planned"_s; }
inline QString show(const FilesJob& j) { return u"job "_s + j.state; }
inline QString show(const KPSchema& s) { return u"schema "_s + s.use; }
inline QString show(const KPStoredValues& v) { return QString::number(v.values.size()) + u" uses"_s; }
inline QString show(const KPAssembled& a) { return a.text + u' ' + QString::number(a.chars); }
template <typename T>
QString show(const std::optional<T>& v)
{
    return v ? show(*v) : u"none"_s;
}

// The result, or the failure as "APIError <key> <code>" or "transport".
inline QCoro::Task<QString> outcome(Backend& backend, Call call)
{
    try {
        co_return co_await call(backend);
    } catch (const APIError& e) {
        co_return u"APIError "_s + e.key + u' ' + QString::number(e.code);
    } catch (const TransportError&) {
        co_return u"transport"_s;
    }
}

} // namespace EndpointCalls

// A row's call: the expression's result, rendered.
// The call is made in a statement of its own: GCC 12 refuses braced arguments inside co_await.
#define ENDPOINT_CALL(expr) \
    +[](Backend& b) -> QCoro::Task<QString> { \
        auto task = (expr); \
        co_return EndpointCalls::show(co_await std::move(task)); \
    }
// A call that returns nothing renders as "ok".
#define ENDPOINT_DONE(expr) \
    +[](Backend& b) -> QCoro::Task<QString> { \
        auto task = (expr); \
        co_await std::move(task); \
        co_return QStringLiteral("ok"); \
    }
