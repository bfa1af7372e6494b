/*
 * Each start, status read and sleep files a Pending in the Script and suspends on it. Settling one
 * resumes its coroutine inside the settling call, so the flow has already moved on to its next
 * wait when accept(), answer() or tick() returns. Cancel alone is only counted and finishes at
 * once. Script and Pending are held by shared pointers in the coroutine frames, so a call may
 * outlive the flow that made it.
 */
#pragma once
// A sign-in transport and sleep whose every call waits until the test settles it, so a test
// decides the order in which answers arrive and no real time passes.

#include "account/SignInFlow.h"
#include "engine/APIError.h"
#include "engine/TransportError.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace SignInTesting {

// One call on its way: suspended until the test settles it.
struct Pending {
    std::coroutine_handle<> waiter;
    bool settled = false;
    std::optional<BrowserSignInStatus> answer;
    std::exception_ptr error;

    auto operator co_await()
    {
        // Holds only a reference, so the Pending must outlive the suspension; the call functions
        // keep a shared pointer to it in their frames.
        struct Awaiter {
            Pending& pending;
            bool await_ready() const noexcept { return pending.settled; }
            void await_suspend(std::coroutine_handle<> h) noexcept { pending.waiter = h; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

    void settle()
    {
        // Set before the resume, because the resumed code may ask the Script what is open or file
        // new calls. The handle is taken out first, so settling twice cannot resume it twice.
        settled = true;
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

// The lists only grow, so their sizes count the calls made so far, and sleepLengths runs parallel
// to sleeps.
struct Script {
    std::vector<std::shared_ptr<Pending>> starts;
    std::vector<std::shared_ptr<Pending>> reads;
    std::vector<std::shared_ptr<Pending>> sleeps;
    std::vector<std::chrono::nanoseconds> sleepLengths;
    int cancels = 0;

    // Only the newest call counts here and in the two below: an older one still open behind a
    // settled one is not reported.
    bool startOpen() const { return !starts.empty() && !starts.back()->settled; }
    bool readOpen() const { return !reads.empty() && !reads.back()->settled; }
    bool sleeping() const { return !sleeps.empty() && !sleeps.back()->settled; }

    // Settles the latest start request.
    void accept() { settleLast(starts, std::nullopt, {}); }
    void refuse(std::exception_ptr error) { settleLast(starts, std::nullopt, std::move(error)); }
    // Ends the latest sleep: the poll goes on to its next read.
    void tick() { settleLast(sleeps, std::nullopt, {}); }
    // Settles the latest status read.
    void answer(BrowserSignInStatus status) { settleLast(reads, status, {}); }
    void fail(std::exception_ptr error) { settleLast(reads, std::nullopt, std::move(error)); }

    // Lets every suspended call finish, so no coroutine frame is left behind.
    void drain()
    {
        for (auto* list : {&starts, &reads, &sleeps}) {
            // Walks by index with a copied pointer, because a resumed coroutine may append to
            // these lists and move their storage. The size is read again each round, so calls
            // added to the current list are settled too.
            for (size_t i = 0; i < list->size(); ++i) {
                auto p = (*list)[i];
                if (!p->settled) {
                    // The error keeps a read from reaching its empty answer; a sleep ignores it
                    // and just ends.
                    p->error = std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused")));
                    p->settle();
                }
            }
        }
    }

    // Throws when nothing is open, so a test that is out of step with the flow fails here instead
    // of going on unnoticed.
    static void settleLast(std::vector<std::shared_ptr<Pending>>& list, std::optional<BrowserSignInStatus> answer,
                           std::exception_ptr error)
    {
        if (list.empty() || list.back()->settled)
            throw std::logic_error("no call is waiting");
        auto p = list.back();
        // The result has to be in place before settle(), since the coroutine reads it as soon as
        // it resumes.
        p->answer = std::move(answer);
        p->error = std::move(error);
        p->settle();
    }

    // Takes the script by value: the frame then owns its copy, whereas a coroutine lambda's
    // captures would vanish with the lambda.
    static QCoro::Task<void> startCall(std::shared_ptr<Script> s)
    {
        auto p = std::make_shared<Pending>();
        s->starts.push_back(p);
        co_await *p;
        if (p->error)
            std::rethrow_exception(p->error);
    }

    static QCoro::Task<BrowserSignInStatus> statusCall(std::shared_ptr<Script> s)
    {
        auto p = std::make_shared<Pending>();
        s->reads.push_back(p);
        co_await *p;
        if (p->error)
            std::rethrow_exception(p->error);
        co_return *p->answer;
    }

    static QCoro::Task<void> cancelCall(std::shared_ptr<Script> s)
    {
        ++s->cancels;
        co_return;
    }

    static QCoro::Task<void> sleepCall(std::shared_ptr<Script> s, std::chrono::nanoseconds length)
    {
        auto p = std::make_shared<Pending>();
        s->sleeps.push_back(p);
        s->sleepLengths.push_back(length);
        co_await *p;
    }

    static SignInFlow::Transport transport(const std::shared_ptr<Script>& s)
    {
        // The order is start, status, cancel.
        return {[s] { return startCall(s); }, [s] { return statusCall(s); }, [s] { return cancelCall(s); }};
    }

    static SignInFlow::Sleep sleep(const std::shared_ptr<Script>& s)
    {
        return [s](std::chrono::nanoseconds length) { return sleepCall(s, length); };
    }
};

inline BrowserSignInStatus status(BrowserSignInStatus::State state, std::optional<QString> key = std::nullopt)
{
    return {state, std::move(key)};
}

inline std::exception_ptr refusal(const char* key, int code = 400)
{
    return std::make_exception_ptr(APIError(QString::fromLatin1(key), code));
}

inline std::exception_ptr noAnswer()
{
    return std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused")));
}

} // namespace SignInTesting
