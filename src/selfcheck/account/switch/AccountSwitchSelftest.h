#pragma once

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Backend;
class StubEngine;
class StubHold;
struct StatusSnapshot;

// The account-switch checks: one screen used by several accounts in turn never shows, sends or
// resumes one account's work for another. Runs only as a step of the account self-check run, in
// process, against the stub engine on 127.0.0.1:18933; no engine starts.
class AccountSwitchSelftest
{
public:
    AccountSwitchSelftest() = delete;

    struct Outcome
    {
        int checks = 0;
        QStringList failures;  // each begins with "switch: "
    };

    // Runs the checks, puts back what it changed and never ends the process.
    static QCoro::Task<Outcome> run();

    // Records one check; a broken rule adds "switch: " and its text.
    static void check(bool holds, const QString& text);

    // --- Waits and helpers (AccountSwitchWaits.cpp) ---------------------------------------------

    // Looks at the condition every 10 ms until it holds or `limitMs` of sleeps have passed, then
    // takes a last look. Time is counted in sleeps, not read from a clock.
    static QCoro::Task<bool> until(int limitMs, std::function<bool()> condition);
    // Whether the held request reached the stub within 5 s.
    static QCoro::Task<bool> arrived(std::shared_ptr<StubHold> hold);
    // Lets the held reply go, waits up to 5 s for it to be delivered, then 300 ms more.
    static QCoro::Task<void> letGo(std::shared_ptr<StubHold> hold);
    // Removes every user default of the onboarding store.
    static void clearOnb();

    // --- Status fixtures and window reset (AccountSwitchFixtures.cpp) ---------------------------

    // A status read from JSON text as the engine client reads one; none when it does not read.
    static std::optional<StatusSnapshot> parse(const QString& json);
    // A cloud engine's status around an account block ({"signed_in": true}), a state and an
    // optional error key.
    static std::optional<StatusSnapshot> status(const QString& account, const QString& state,
                                                const std::optional<QString>& error);
    // Rewrite tab in front, nobody seen signed in, no session on screen and nothing watched.
    static void resetWindow();

    // --- Tables ---------------------------------------------------------------------------------

    static void storeTable();
    static void monitorTable();
    static QCoro::Task<void> restoreTable(StubEngine& engine);
    // The account walk, accounts A to E then F to H: always 25 checks.
    static QCoro::Task<void> flow(StubEngine& engine);
    static QCoro::Task<void> anotherUse(StubEngine& engine);
    static QCoro::Task<void> closedRouteTable(StubEngine& engine);
    static void triggerTable();
    static void englishFloorsTable();
    static QCoro::Task<void> gateTable(StubEngine& engine);
    static QCoro::Task<void> loadingTable(StubEngine& engine);
    static QCoro::Task<void> historyTable(StubEngine& engine);
    static QCoro::Task<void> kpValuesTable(StubEngine& engine);
    static void panesTable();

private:
    // A mock client on the stub's port that never starts an engine.
    static std::unique_ptr<Backend> stubClient();
    static QCoro::Task<void> flowUploads(StubEngine& engine);

    // The walk's user actions: each calls the model's action and waits up to 5 s for the model
    // to take in the engine's answer; one that does not settle shows in the next check.
    static QCoro::Task<void> pick(QString use);
    static QCoro::Task<void> route(QString route);
    static QCoro::Task<void> submit();
    static QCoro::Task<void> paste(QString text);
    // Sign-in and sign-out as the application plays them for the style training.
    static void signIn(StubEngine& engine, const QString& account);
    static void signOut(StubEngine& engine);
    // The use "mail", then the route.
    static QCoro::Task<void> mailOn(QString route);
    // Waits for the held request, signs out while it is held, then lets it go: its answer reaches
    // an application that has put the account away. Answers whether the request came.
    static QCoro::Task<bool> signOutWhileHeld(StubEngine& engine, std::shared_ptr<StubHold> hold);

    static Outcome outcome;
};
