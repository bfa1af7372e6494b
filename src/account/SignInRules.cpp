/*
 * Reduces engine refusals and transport failures to a small set of copy keys; keys it does not
 * list become the generic one.
 */
#include "account/SignInRules.h"

#include "engine/APIError.h"
#include "engine/TransportError.h"

using namespace Qt::StringLiterals;

QString SignInRules::messageKey(const APIError& error)
{
    // Engine keys are compared exactly: a key in other letters is not the same refusal.
    const QString& key = error.key;
    if (key == "too_many_requests"_L1)
        return u"signin_error_rate_limited"_s;
    // The prefix is swapped: "browser_timeout" loses its first eight characters and becomes
    // "signin_browser_error_timeout".
    if (key == "browser_timeout"_L1 || key == "browser_failed"_L1 || key == "browser_unavailable"_L1)
        return u"signin_"_s + u"browser_error_"_s + key.mid(QLatin1String("browser_").size());
    if (key == "status_error_network"_L1)
        return key;
    return u"status_error_generic"_s;
}

QString SignInRules::messageKey(const std::exception_ptr& error)
{
    // Rethrowing lets the catch clauses sort the error by type. A null pointer throws nothing and
    // falls through to the generic key.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError& refusal) {
        return messageKey(refusal);
    } catch (const TransportError&) {
        return u"status_error_network"_s;
    } catch (...) {
    }
    return u"status_error_generic"_s;
}
