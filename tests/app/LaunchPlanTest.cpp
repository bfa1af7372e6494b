/*
 * Checks how command-line switches become a launch plan: one branch, plus a list of runs that go
 * with the normal start. Each table row is parsed by Boot, turned into a plan and compared in both
 * parts. The rows fix the precedence AXProbe, I18nSelftest, AccountSelftest, NormalStart, and show
 * that the special branches drop the runs.
 */
#include "app/LaunchPlan.h"

#include <gtest/gtest.h>

namespace {

using Branch = LaunchPlan::Branch;
using Run = LaunchPlan::Run;

LaunchPlan planFor(const QStringList& switches)
{
    // The program path takes the first place, as in argv, and the switches under test follow it.
    return LaunchPlan::of(Boot::parse(QStringList{QStringLiteral("/bin/kivo-vavad")} + switches));
}

struct Case
{
    const char* name;
    QStringList switches;
    Branch branch;
    // Compared as a list, so order counts: --shots before --hotkey-selftest must still give
    // Hotkey, then Shots.
    QList<Run> runs;
};

TEST(LaunchPlan, OneBranchBySwitchesAndTheRunsAlongsideTheNormalStart)
{
    const auto s = [](const char* text) { return QString::fromLatin1(text); };
    const Case cases[] = {
        {"no switches", {}, Branch::NormalStart, {}},
        {"mock alone", {s("--mock")}, Branch::NormalStart, {}},
        {"standalone", {s("--standalone-selftest")}, Branch::NormalStart, {Run::Standalone}},
        {"ax probe beats account", {s("--account-selftest"), s("--ax-probe")}, Branch::AXProbe, {}},
        {"ax probe beats i18n", {s("--i18n-selftest"), s("--ax-probe")}, Branch::AXProbe, {}},
        {"i18n beats account", {s("--account-selftest"), s("--i18n-selftest")}, Branch::I18nSelftest, {}},
        {"account alone", {s("--account-selftest")}, Branch::AccountSelftest, {}},
        {"account excludes hot-key run", {s("--hotkey-selftest"), s("--account-selftest")}, Branch::AccountSelftest, {}},
        {"ax probe excludes all runs",
         {s("--v2-selftest"), s("--shots"), s("--ax-probe")},
         Branch::AXProbe,
         {}},
        {"hot-key before shots", {s("--shots"), s("--hotkey-selftest")}, Branch::NormalStart, {Run::Hotkey, Run::Shots}},
        {"every run in its fixed order",
         {s("--compose-selftest"), s("--shots"), s("--standalone-selftest"), s("--v3-selftest"), s("--v2-selftest"),
          s("--hotkey-selftest")},
         Branch::NormalStart,
         {Run::Hotkey, Run::V2, Run::V3, Run::Standalone, Run::Shots, Run::Compose}},
        {"a switch with a value glued on is none", {s("--ax-probe=1"), s("--Account-selftest")}, Branch::NormalStart, {}},
    };
    for (const Case& c : cases) {
        const LaunchPlan plan = planFor(c.switches);
        // The row's name is streamed because the loop would otherwise not tell which case failed.
        EXPECT_EQ(plan.branch, c.branch) << c.name;
        EXPECT_EQ(plan.runs, c.runs) << c.name;
    }
}

} // namespace
