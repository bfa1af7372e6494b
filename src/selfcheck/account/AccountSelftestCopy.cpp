/*
 * Checks the texts of the account, sign-in and training-selection screens in the language the app
 * runs in. The key list feeds two tests: that the loader treats each key as required, and that the
 * loaded catalogue has a value for it. A third test fills the pattern texts with sample values and
 * looks for them in the result. Keys already found without a value are left out of that last test,
 * so one missing text is not reported twice.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "core/AppLanguage.h"
#include "core/NativeLog.h"
#include "core/Plural.h"
#include "core/Strings.h"
#include "engine/answers/TrainSelection.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>

using namespace Qt::StringLiterals;

const QStringList& AccountSelftest::keys()
{
    // Built at the first call and kept for the rest of the process, so the returned reference
    // stays valid. The order here is the order in which failure messages name the keys.
    static const QStringList list{
        u"status_error_signin"_s, u"status_error_network"_s, u"signin_title"_s, u"signin_lead"_s,
        u"signin_error_rate_limited"_s, u"signin_browser_button"_s, u"signin_browser_waiting"_s,
        u"signin_browser_reopen_button"_s, u"signin_browser_back_button"_s, u"signin_browser_error_timeout"_s,
        u"signin_browser_error_failed"_s, u"signin_browser_error_unavailable"_s, u"account_menu_open_page"_s,
        u"account_menu_signout"_s, u"account_signout_confirm"_s, u"account_signout_confirm_files"_s,
        u"warn_train_copy"_s, u"selection_title"_s, u"selection_used_pattern"_s, u"selection_dropped_title"_s,
        u"selection_drop_short_or_long_pattern"_s, u"selection_drop_not_ja_pattern"_s,
        u"selection_drop_list_pattern"_s, u"selection_drop_url_symbols_pattern"_s,
        u"selection_drop_twin_pattern"_s, u"selection_drop_register_pattern"_s,
        u"selection_drop_ai_like_pattern"_s, u"selection_drop_near_dup_pattern"_s,
        u"selection_drop_over_budget_pattern"_s,
    };
    return list;
}

QCoro::Task<QStringList> AccountSelftest::checkCopy()
{
    QStringList failures;

    // 1. Every key must be one the loader requires, so a translation borrows what it lacks.
    QStringList unrequired;
    for (const QString& key : keys()) {
        if (!Strings::required().contains(key))
            unrequired.append(key);
    }
    if (!unrequired.isEmpty())
        failures.append(u"copy: not in Strings.required: "_s + unrequired.join(u','));

    // 2. The catalogue of the UI language, read off the event loop.
    const QString language = AppLanguage::current();
    // Captures the language by value, because the lambda runs on a pool thread.
    const auto load = [language] { return Strings::load(u"app_strings"_s, Strings::required(), language); };
    const Strings strings = co_await QtConcurrent::run(load);

    // 3-5. Values.
    const QString missingOpening = u"〔copy:"_s;
    QStringList withoutValue;
    for (const QString& key : keys()) {
        if (strings.t(key).startsWith(missingOpening))
            withoutValue.append(key);
    }
    // With 29 keys of which 2 lack a value, the line ends in "27/29 keys have a value".
    NativeLog::write(prefix + u"copy lang="_s + strings.language() + u" origin="_s + strings.origin() + u" "_s
                     + QString::number(keys().size() - withoutValue.size()) + u"/"_s
                     + QString::number(keys().size()) + u" keys have a value"_s);
    if (!withoutValue.isEmpty())
        failures.append(u"copy: no value in any file for: "_s + withoutValue.join(u','));

    // 6. Placeholders of the pattern texts.
    QList<std::pair<QString, QHash<QString, QString>>> samples{
        {u"selection_used_pattern"_s, {{u"used"_s, u"31"_s}, {u"in"_s, u"40"_s}, {u"chars"_s, u"9,100"_s}}},
    };
    // The reason "twin" gives the key "selection_drop_twin_pattern". Reasons come from
    // TrainSelection, so a new one is sampled here by itself, but the two tests above cover its
    // text only once its key is added to keys().
    for (const QString& reason : TrainSelection::dropReasons())
        samples.append({u"selection_drop_"_s + reason + u"_pattern"_s, {{u"n"_s, u"7"_s}}});
    for (const auto& [key, vars] : samples) {
        if (withoutValue.contains(key) || strings.t(key).isEmpty())
            continue;
        // The plural form is settled first; the placeholders still standing in it are then
        // replaced by hand.
        QString filled = Plural::resolve(strings.t(key), vars, strings.language());
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            filled.replace(u"{"_s + it.key() + u"}"_s, it.value());
        bool takes = true;
        // Both halves are needed: no placeholder may be left over, and its value must appear. With
        // n = 7, "{n} lines" becomes "7 lines" and passes, while a text without "{n}" has no
        // leftover but lacks the 7 and fails.
        for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
            if (filled.contains(u"{"_s + it.key() + u"}"_s) || !filled.contains(it.value()))
                takes = false;
        }
        if (takes)
            continue;
        // A QHash has no fixed order, so the names are sorted to keep the message the same from
        // run to run. It lists all the sample's placeholders, not just the one at fault.
        QStringList names = vars.keys();
        std::sort(names.begin(), names.end());
        QStringList quoted;
        for (const QString& name : names)
            quoted.append(u"\""_s + name + u"\""_s);
        failures.append(u"copy: "_s + key + u" does not take ["_s + quoted.join(u", "_s) + u"]"_s);
    }
    co_return failures;
}
