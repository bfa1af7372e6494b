#pragma once

#include "account/SignInFlow.h"
#include "engine/answers/BrowserSignInStatus.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class Backend;

// The account self-check run ("--account-selftest"): drives the application's own account code
// (readers, sign-in rules, presenter and flow, the model's account glue, plan and guide rules,
// copy) against answers built in memory, scripted transports and, with "--mock", a running
// engine; hands over to the account-switch, split and files runs; ends the process with 0 or 1.
// Keeps no state between groups: the failure list travels through the run.
class AccountSelftest
{
public:
    AccountSelftest() = delete;

    static inline const QString prefix = QStringLiteral("accountselftest: ");
    // Where the live leg's sign-in code may come from besides "--account-code", which every
    // local user can read in the process list.
    static constexpr const char* accountCodeVariable = "KIVO_VAVAD_ACCOUNT_CODE";

    // Begins the run on the event loop and returns at once.
    static void start();

    // --- Fixture tools the groups (and other runs) share ---------------------------------------

    // A JSON value of any kind ("null", a bare string or number too); none when it does not read.
    static std::optional<QJsonValue> parse(const QString& text);
    // A ready mock status answer with the given state and error key; `extra` (members, each
    // opening with ", ") goes after "profiles".
    static QString status(const QString& extra, const QString& state, const std::optional<QString>& error);

    // The code after "--account-code", else the environment variable's non-empty value.
    static std::optional<QString> accountCode();
    // Whether a leg may sign the engine out and in: only stores that keep no person's sign-in.
    static bool liveMayChangeSignIn(const std::optional<QString>& tokenStore);

    // One row of the status table.
    struct StatusExpect
    {
        std::optional<QString> engine;
        bool cloud = false;
        std::optional<bool> signedIn;
        bool asks = false;
    };
    struct StatusCase
    {
        QString label;
        QString json;
        std::optional<StatusExpect> expect;   // none: the text must give no status
    };
    static QList<StatusCase> statusCases();

    // The scripted sign-in transport's state, shared by a walk and the transport it drives.
    struct Script
    {
        int starts = 0;
        int cancels = 0;
        std::optional<QString> startError;
        // Replaced whole, as a new list: a braced list assigned into one that was taken from its
        // front trips the toolkit's own assertion in Qt 6.8.
        using Statuses = QList<BrowserSignInStatus>;
        Statuses statuses;
        std::uint64_t startDelayNS = 0;
    };
    static SignInFlow::Transport scripted(std::shared_ptr<Script> script);

    // The copy keys the account, sign-in and training-selection screens use.
    static const QStringList& keys();

private:
    static QCoro::Task<void> run();
    static QCoro::Task<void> finish(QStringList failures);

    static QCoro::Task<QStringList> checkAccountSwitch();
    static QCoro::Task<QStringList> checkSplit();

    static QStringList checkStatusParsing();
    static QStringList checkAccountParsing();
    static QStringList checkMessageKeys();
    static QStringList checkPresenter();
    static QCoro::Task<QStringList> checkFlow();
    static QCoro::Task<QStringList> checkAppGlue();
    static QStringList checkPlan();
    static QStringList checkGuide();
    static QStringList checkGuideScreens();
    static QCoro::Task<QStringList> checkCopy();
    static QCoro::Task<QStringList> checkLive();
    static QCoro::Task<QStringList> liveSignOut(Backend* client);
    static QCoro::Task<QStringList> liveSignIn(Backend* client);
};
