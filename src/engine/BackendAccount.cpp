// Account endpoints: browser sign-in, sign-out, and the account read, sign-up and code check of
// the live self-check.
#include "engine/Backend.h"

#include "core/AppLanguage.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto browserStatusTimeout = 10s;

// The sign-in pages follow the UI language, never the writing language.
QJsonObject withLocale(QJsonObject body)
{
    // Read anew on every call, so a language switched between two calls is followed. The insert
    // replaces a "locale" already in the body.
    body.insert(u"locale"_s, AppLanguage::current());
    return body;
}

} // namespace

QCoro::Task<void> Backend::accountBrowserStart()
{
    // This is no coroutine: the body is built at once and the task of expectAccountOK is handed
    // back. That is sound because expectAccountOK takes path and body by value, so nothing refers
    // to this call's locals once it has returned.
    return expectAccountOK(u"/api/account/browser/start"_s, withLocale(QJsonObject()));
}

QCoro::Task<BrowserSignInStatus> Backend::accountBrowserStatus()
{
    const EngineAnswer answer = co_await get(u"/api/account/browser/status"_s, browserStatusTimeout);
    // A refusal leaves here as an APIError with its status; a 200 answer the reader cannot use
    // throws too, with code 200.
    co_return accepted(answer, &BrowserSignInStatus::fromJson);
}

QCoro::Task<void> Backend::accountBrowserCancel()
{
    return expectAccountOK(u"/api/account/browser/cancel"_s, QJsonObject());
}

QCoro::Task<void> Backend::accountLogout()
{
    return expectAccountOK(u"/api/account/logout"_s, QJsonObject());
}

QCoro::Task<AccountInfo> Backend::account()
{
    const EngineAnswer answer = co_await get(u"/api/account"_s, accountTimeout);
    co_return accepted(answer, &AccountInfo::fromJson);
}

QCoro::Task<void> Backend::accountSignup(QString email)
{
    return expectAccountOK(u"/api/account/signup"_s, withLocale(QJsonObject{{u"email"_s, email}}));
}

QCoro::Task<void> Backend::accountVerify(QString email, QString code)
{
    return expectAccountOK(u"/api/account/verify"_s, withLocale(QJsonObject{{u"email"_s, email}, {u"code"_s, code}}));
}
