/*
 * Checks the decision whether this process goes on running, made from the outcome of the instance
 * lock and that of the session bus. SingleInstance::decide gets both outcomes as plain values, so
 * no lock is taken and no bus is contacted. Each row gives the expected decision and the exact log
 * lines in order.
 */
#include "app/SingleInstance.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SingleInstance, TheLockDecidesWhoRunsTheBusCarriesTheReopen)
{
    using Lock = InstanceLock::Outcome;
    using Bus = ReopenService::Outcome;
    const QString path = u"/s/instance.lock"_s;
    const QString name = u"rariz.kivo.vavad.sabc"_s;
    // These two lines come from ReopenService itself, so the table checks when they appear and not
    // how they are worded.
    const QString forwarded = ReopenService::logLine(Bus::Forwarded, name);
    const QString unanswered = ReopenService::logLine(Bus::Unanswered, name);
    const QString taken = u"launch: already running (/s/instance.lock is locked); it cannot be asked to reopen, exiting"_s;
    const QString takenNoBus =
        u"launch: already running (/s/instance.lock is locked); it cannot be asked to reopen without a session bus, exiting"_s;
    const QString failed = u"launch: could not lock /s/instance.lock (Read-only file system); only the session bus "
                           u"tells of a running copy"_s;
    // Held and Failed let the process run unless the bus has forwarded the reopen; Taken stops it
    // whatever the bus says. Failed also logs its own line first, as in {failed, forwarded}.
    const struct
    {
        Lock lock;
        Bus bus;
        bool run;
        QStringList lines;
    } cases[] = {
        {Lock::Held, Bus::Registered, true, {}},
        {Lock::Held, Bus::NoBus, true, {}},
        {Lock::Held, Bus::Unanswered, true, {unanswered}},
        {Lock::Held, Bus::Forwarded, false, {forwarded}},
        {Lock::Taken, Bus::Forwarded, false, {forwarded}},
        {Lock::Taken, Bus::NoBus, false, {takenNoBus}},
        {Lock::Taken, Bus::Registered, false, {taken}},
        {Lock::Taken, Bus::Unanswered, false, {taken}},
        {Lock::Failed, Bus::NoBus, true, {failed}},
        {Lock::Failed, Bus::Registered, true, {failed}},
        {Lock::Failed, Bus::Forwarded, false, {failed, forwarded}},
    };
    int row = 0;
    for (const auto& c : cases) {
        const SingleInstance::Decision decision =
            SingleInstance::decide(c.lock, c.bus, path, u"Read-only file system"_s, name);
        EXPECT_EQ(decision.run, c.run) << row;
        EXPECT_EQ(decision.lines, c.lines) << row;
        ++row;
    }
    EXPECT_EQ(SingleInstance::lockPath(u"/home/u/.local/share/KIVO Vavad"_s),
              u"/home/u/.local/share/KIVO Vavad/instance.lock"_s);
}
