/*
 * A small state machine fed by engine statuses and user actions: observe() opens and closes
 * episodes, while the other methods adjust the flags its next call reads.
 */
#include "account/SignInPresenter.h"

void SignInPresenter::observe(bool cloud, bool asksNow, const QDateTime& now)
{
    if (!cloud || !asksNow) {
        // The episode is over; the count stays so the next request is a new episode.
        shown = false;
        asking = false;
        dismissed = false;
        graceUntil.reset();
        return;
    }
    if (!asking) {
        asking = true;
        dismissed = false;
        ++episode;
    }
    if (graceUntil) {
        // The end is exclusive: after a sign-in at 12:00:00, a status at 12:00:04 leaves the sheet
        // closed and one at 12:00:05 may show it.
        if (now < *graceUntil)
            return;
        graceUntil.reset();
    }
    if (!dismissed)
        shown = true;
}

void SignInPresenter::signedIn(const QDateTime& now)
{
    shown = false;
    graceUntil = now.addSecs(grace.count());
}

bool SignInPresenter::putAway()
{
    if (!shown)
        return false;
    shown = false;
    // Keeps later statuses of this episode from showing the sheet again.
    dismissed = true;
    return true;
}

void SignInPresenter::reopen()
{
    if (!asking)
        return;
    dismissed = false;
    graceUntil.reset();
    shown = true;
}
