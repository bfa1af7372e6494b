/*
 * Checks two parts of signing in without a server: the table from errors to message keys, and the
 * presenter that decides whether the sign-in prompt is up. The errors are built in place and
 * handed to SignInRules::messageKey as exception pointers. The presenter is one object walked
 * through a fixed series of polls and user actions, with times passed in, so each step depends on
 * the ones before it and cannot be moved alone. Both checks return their mismatches as messages
 * and log how many there were.
 */
#include "selfcheck/account/AccountSelftest.h"
#include "selfcheck/shared/CheckText.h"

#include "account/SignInPresenter.h"
#include "account/SignInRules.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/TransportError.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using CheckText::describe;
using CheckText::flag;



} // namespace

QStringList AccountSelftest::checkMessageKeys()
{
    struct Row
    {
        std::exception_ptr error;
        QString expected;
    };
    const auto refusal = [](const char* key, int code) {
        return std::make_exception_ptr(APIError(QString::fromLatin1(key), code));
    };
    const auto transport = [](QNetworkReply::NetworkError error, const char* description) {
        return std::make_exception_ptr(TransportError(error, QString::fromLatin1(description)));
    };
    // The rows cover four outcomes. The rate limit and the three browser keys get sign-in messages
    // of their own, status_error_network passes through unchanged, and the other server keys fall
    // back to the generic message whatever their code, such as 401 or 503. The three transport
    // failures all become the network message, and an exception of neither type becomes the
    // generic one.
    const QList<Row> rows{
        {refusal("too_many_requests", 429), u"signin_error_rate_limited"_s},
        {refusal("browser_timeout", 0), u"signin_browser_error_timeout"_s},
        {refusal("browser_failed", 0), u"signin_browser_error_failed"_s},
        {refusal("browser_unavailable", 500), u"signin_browser_error_unavailable"_s},
        {refusal("invalid_code", 400), u"status_error_generic"_s},
        {refusal("status_error_network", 502), u"status_error_network"_s},
        {refusal("status_error_generic", 500), u"status_error_generic"_s},
        {refusal("status_error_generic", 404), u"status_error_generic"_s},
        {refusal("bad_request", 400), u"status_error_generic"_s},
        {refusal("not_configured", 503), u"status_error_generic"_s},
        {refusal("unauthorized", 401), u"status_error_generic"_s},
        {transport(QNetworkReply::TimeoutError, "the request timed out"), u"status_error_network"_s},
        {transport(QNetworkReply::ConnectionRefusedError, "could not connect to the server"),
         u"status_error_network"_s},
        {transport(QNetworkReply::RemoteHostClosedError, "the connection was lost"), u"status_error_network"_s},
        {std::make_exception_ptr(std::runtime_error("the file could not be read")), u"status_error_generic"_s},
    };
    QStringList failures;
    for (const Row& row : rows) {
        const QString key = SignInRules::messageKey(row.error);
        if (key != row.expected)
            failures.append(u"refusal "_s + describe(row.error) + u" -> "_s + key + u", expected "_s + row.expected);
    }
    // The 15 is written into the text and has to follow the table when rows are added or removed.
    NativeLog::write(prefix + u"refusal table 15 rows, "_s + QString::number(failures.size()) + u" wrong"_s);
    return failures;
}

QStringList AccountSelftest::checkPresenter()
{
    // A fixed UTC instant keeps the walk independent of the clock and the time zone of the
    // machine.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'790'000'000, QTimeZone::utc());
    // Seconds may be fractional: at(11.5) is the base plus 11500 ms.
    const auto at = [&base](double seconds) { return base.addMSecs(qint64(seconds * 1000)); };
    SignInPresenter p;
    QStringList failures;
    // Shown and episode are compared together, since hiding the prompt must leave the episode
    // number alone. The lambda sees p by reference and so reports its state at the time of the
    // call.
    const auto expect = [&](const QString& label, bool shown, int episode) {
        if (p.shown == shown && p.episode == episode)
            return;
        failures.append(u"presenter ["_s + label + u"] shown="_s + flag(p.shown) + u" episode="_s
                        + QString::number(p.episode) + u", expected "_s + flag(shown) + u" "_s
                        + QString::number(episode));
    };

    p.observe(false, false, at(0));
    expect(u"local server"_s, false, 0);
    p.observe(false, true, at(0));
    expect(u"a local server cannot ask"_s, false, 0);
    p.observe(true, false, at(0));
    expect(u"cloud, signed in"_s, false, 0);
    // Asking begins here, which raises the episode from 0 to 1; the poll after it still asks and
    // must not raise it again.
    p.observe(true, true, at(1));
    expect(u"cloud starts asking"_s, true, 1);
    p.observe(true, true, at(2));
    expect(u"still asking, same episode"_s, true, 1);
    p.putAway();
    expect(u"cancel"_s, false, 1);
    p.observe(true, true, at(3));
    expect(u"the next poll leaves it put away"_s, false, 1);
    p.reopen();
    expect(u"the status line's link"_s, true, 1);
    p.putAway();
    expect(u"a second cancel changes nothing"_s, false, 1);
    p.observe(true, false, at(4));
    expect(u"asking stops"_s, false, 1);
    p.reopen();
    expect(u"nothing to reopen once it stopped"_s, false, 1);
    // The stop at 4 closed episode 1, so asking again counts as episode 2, and the earlier putAway
    // no longer holds the prompt back.
    p.observe(true, true, at(5));
    expect(u"a new episode forgets the cancel"_s, true, 2);
    p.signedIn(at(6));
    expect(u"browser accepted"_s, false, 2);
    p.observe(true, true, at(7));
    expect(u"a stale poll inside the grace"_s, false, 2);
    // The sign-in was at 6. A poll 1 second later is still ignored, but this one, 5.5 seconds
    // later, brings the prompt back. Asking never stopped in between, so the episode stays 2.
    p.observe(true, true, at(11.5));
    expect(u"still asking after the grace: it did not take"_s, true, 2);
    p.signedIn(at(20));
    p.observe(true, false, at(21));
    expect(u"signed in"_s, false, 2);
    // This is just 2 seconds after the sign-in at 20, but the poll at 21 saw asking stop. That
    // ends the grace, so the prompt comes up at once as episode 3.
    p.observe(true, true, at(22));
    expect(u"signed out later: no grace left over"_s, true, 3);
    p.observe(false, false, at(23));
    expect(u"the server came back local"_s, false, 3);
    // Nothing is shown at this point, so putAway must leave no mark; otherwise the prompt of
    // episode 4 would stay hidden.
    p.putAway();
    p.observe(true, true, at(24));
    expect(u"a no-op cancel does not count as putting it away"_s, true, 4);

    NativeLog::write(prefix + u"presenter walk, "_s + QString::number(failures.size()) + u" wrong"_s);
    return failures;
}
