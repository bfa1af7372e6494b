/*
 * Runs a live check of status and account sign-in against the mock server, and collects what went
 * wrong as texts. checkLive first passes a row of gates (mock mode, a readable config, a cloud
 * engine, a token store that may be changed) and only then alters the sign-in. It signs out if
 * needed and hands over to liveSignIn, which ends by signing out again. The steps share one client
 * owned by checkLive, which awaits each of them, so the pointer they get stays valid.
 */
#include "selfcheck/account/AccountSelftest.h"
#include "selfcheck/shared/CheckText.h"

#include "account/SignInRules.h"
#include "core/Boot.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent>

#include <chrono>
#include <variant>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using CheckText::describe;
using CheckText::flag;

// Reaches no real person.
const QString liveEmail = u"account-selftest@kivo.invalid"_s;
// A wait lasts about 15 seconds with a pause of 250 milliseconds between looks, so at most around
// 60 reads fit in, and fewer when the reads themselves take time.
constexpr std::chrono::seconds liveWait = 15s;
constexpr std::chrono::milliseconds liveLook = 250ms;




// A code that is surely wrong: six zeros, unless that is the right one.
QString wrongCode(const std::optional<QString>& right)
{
    // With no code given the comparison is false and the result is 000000. If the right code is
    // 000000, the result is 000001, so the two never coincide.
    return right == u"000000"_s ? u"000001"_s : u"000000"_s;
}

// One status read that never throws: none when it failed. Each read carries the client's own
// time limit, so a wait can never hang on it.
QCoro::Task<std::optional<StatusSnapshot>> readStatus(Backend* client)
{
    try {
        co_return co_await client->status(u"ja"_s, false);
    } catch (...) {
    }
    co_return std::nullopt;
}

// Reads the status until `done` holds or the deadline passes; the deadline is checked before
// each read, and a read that fails neither ends the wait nor spins: it is followed by the same
// pause as any other look.
QCoro::Task<bool> waitForStatus(Backend* client, std::function<bool(const StatusSnapshot&)> done)
{
    // The steady clock is not moved by changes to the system time. A read begun just before the
    // deadline is still finished, so the wait can run over by the length of one read and one
    // pause.
    const auto deadline = std::chrono::steady_clock::now() + liveWait;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<StatusSnapshot> read = co_await readStatus(client);
        if (read && done(*read))
            co_return true;
        co_await QCoro::sleepFor(liveLook);
    }
    co_return false;
}

} // namespace

QCoro::Task<QStringList> AccountSelftest::checkLive()
{
    // Skipping returns an empty list, which counts as no failures; the log line is the only sign
    // that nothing was tested.
    if (!Boot::mock()) {
        NativeLog::write(prefix + u"live leg skipped (no --mock)"_s);
        co_return QStringList{};
    }
    const auto load = [] { return Boot::loadConfig(); };
    const ConfigResult loaded = co_await QtConcurrent::run(load);
    // Points into loaded, which therefore has to stay in scope for as long as config is used.
    const AppConfig* config = std::get_if<AppConfig>(&loaded);
    if (!config)
        co_return QStringList{u"live: config unreadable"_s};

    // A client of its own: the application model is never touched.
    Backend client(*config, true);
    const int port = client.resolvedMockPort();
    client.adopt(port);
    const QString portText = QString::number(port);
    NativeLog::write(prefix + u"live leg on port "_s + portText);

    StatusSnapshot status;
    try {
        // Read directly and not through readStatus, because the failure text needs the exception
        // that readStatus swallows.
        status = co_await client.status(u"ja"_s, false);
    } catch (...) {
        co_return QStringList{u"live: nothing answered /api/status on port "_s + portText + u" ("_s
                              + describe(std::current_exception()) + u")"_s};
    }
    const QString engine = status.engine.value_or(u"absent"_s);
    NativeLog::write(prefix + u"live status state="_s + status.state + u" error="_s + status.errorKey.value_or(u"-"_s)
                     + u" engine="_s + engine + u" signedIn="_s + flag(status.signedIn, u"absent"_s));
    // A status without an engine is unequal to "cloud" too, so it ends the leg here, before the
    // account is touched.
    if (status.engine != u"cloud"_s) {
        co_return QStringList{u"live: the server on port "_s + portText + u" is not the cloud engine (engine="_s
                              + engine + u")"_s};
    }

    QStringList failures;
    try {
        const AccountInfo account = co_await client.account();
        // A status that leaves signedIn out is counted as signed out for this comparison, while
        // the message still shows it as absent.
        if (account.signedIn != status.signedIn.value_or(false)) {
            failures.append(u"live: /api/account says signed_in="_s + flag(account.signedIn)
                            + u", /api/status says "_s + flag(status.signedIn, u"absent"_s));
        }
    } catch (...) {
        failures = {u"live: GET /api/account failed ("_s + describe(std::current_exception()) + u")"_s};
    }

    if (!liveMayChangeSignIn(status.tokenStore)) {
        NativeLog::write(prefix + u"live leg: token_store="_s + status.tokenStore.value_or(u"absent"_s)
                         + u"; it may keep the person's sign-in, so the leg reads and does not sign out or in"_s);
        co_return failures;
    }
    if (status.signedIn == true) {
        // Without the code the leg could sign out but not in again, so it stops while the server
        // is still signed in.
        if (!accountCode()) {
            NativeLog::write(prefix
                             + u"live server is signed in; pass --account-code to let the leg sign out and back in"_s);
            co_return failures;
        }
        failures += co_await liveSignOut(&client);
    }
    // Runs after the sign-out, so that signing in starts from a signed-out server in both cases.
    failures += co_await liveSignIn(&client);
    co_return failures;
}

QCoro::Task<QStringList> AccountSelftest::liveSignOut(Backend* client)
{
    try {
        co_await client->accountLogout();
    } catch (...) {
        co_return QStringList{u"live: logout refused ("_s + describe(std::current_exception()) + u")"_s};
    }
    QStringList failures;
    // All three conditions must hold in the same snapshot. signedIn is optional, and comparing it
    // with false means that a missing value does not count as signed out.
    const std::function<bool(const StatusSnapshot&)> asking = [](const StatusSnapshot& s) {
        return s.engine == u"cloud"_s && s.errorKey == u"status_error_signin"_s && s.signedIn == false;
    };
    if (!co_await waitForStatus(client, asking))
        failures.append(u"live: after logout the status never asked for a sign-in"_s);
    try {
        const AccountInfo account = co_await client->account();
        if (account.signedIn)
            failures.append(u"live: /api/account still signed in after logout"_s);
    } catch (...) {
        // A failed read after a logout says nothing about the logout.
    }
    NativeLog::write(prefix + u"live sign-out done, "_s + QString::number(failures.size()) + u" problems"_s);
    co_return failures;
}

// The order matters: the signup comes first, then the wrong code, then the right one. Trying the
// wrong code after a successful sign-in would no longer test a pending one.
QCoro::Task<QStringList> AccountSelftest::liveSignIn(Backend* client)
{
    try {
        co_await client->accountSignup(liveEmail);
    } catch (...) {
        co_return QStringList{u"live: signup refused -> "_s + SignInRules::messageKey(std::current_exception())};
    }
    const std::optional<QString> code = accountCode();
    QStringList failures;
    try {
        co_await client->accountVerify(liveEmail, wrongCode(code));
        // Reached only if accountVerify did not throw, so getting this far is itself the failure.
        // The expected outcome is an APIError with the key invalid_code.
        failures.append(u"live: a wrong code was accepted"_s);
    } catch (const APIError& refusal) {
        if (refusal.key != u"invalid_code"_s)
            failures.append(u"live: a wrong code gave "_s + refusal.key);
    } catch (...) {
        failures.append(u"live: a wrong code gave "_s + describe(std::current_exception()));
    }
    if (!code) {
        NativeLog::write(prefix
                         + u"live leg stops before signing in (no --account-code); nothing on the server changed"_s);
        co_return failures;
    }
    try {
        co_await client->accountVerify(liveEmail, *code);
    } catch (...) {
        failures.append(u"live: --account-code was refused -> "_s + SignInRules::messageKey(std::current_exception()));
        co_return failures;
    }
    const std::function<bool(const StatusSnapshot&)> signedIn = [](const StatusSnapshot& s) {
        return s.signedIn == true && !s.asksForSignIn();
    };
    if (!co_await waitForStatus(client, signedIn))
        failures.append(u"live: the status never said signed in after the code"_s);
    try {
        const AccountInfo account = co_await client->account();
        // A missing email is unequal to the address as well, so being signed in without one is
        // reported.
        if (!account.signedIn || account.email != liveEmail) {
            failures.append(u"live: /api/account after sign-in: signed_in="_s + flag(account.signedIn) + u" email="_s
                            + account.email.value_or(u"nil"_s));
        }
    } catch (...) {
        failures.append(u"live: GET /api/account after sign-in failed ("_s + describe(std::current_exception())
                        + u")"_s);
    }
    NativeLog::write(prefix + u"live sign-in done, "_s + QString::number(failures.size()) + u" problems"_s);
    // Leaves the server signed out and not under the test address, and tests the sign-out from a
    // state that this leg made itself.
    failures += co_await liveSignOut(client);
    co_return failures;
}
