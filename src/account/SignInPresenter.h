#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

// Decides from each engine status whether the sign-in sheet shows. An episode runs from the first
// status that asks for a sign-in to the first that does not; within it the sheet shows once, stays
// away after the user put it away, and stays away for a short grace after a successful sign-in so
// that a status read before the sign-in took effect does not reopen it.
struct SignInPresenter
{
    // How long after a successful sign-in a status that still asks leaves the sheet closed.
    static constexpr std::chrono::seconds grace{5};

    bool shown = false;
    int episode = 0;
    bool asking = false;
    bool dismissed = false;
    std::optional<QDateTime> graceUntil;

    // Takes one status: `cloud` when the engine is the cloud engine, `asking` when the status asks
    // for a sign-in.
    void observe(bool cloud, bool asking, const QDateTime& now);

    // The sign-in succeeded: close the sheet and hold it closed for the grace time.
    void signedIn(const QDateTime& now);
    // The user put the sheet away. Only a shown sheet can be put away; answers whether it was.
    bool putAway();
    // The status line brings the sheet back within the episode (only while the engine asks).
    void reopen();

    bool operator==(const SignInPresenter&) const = default;
};
