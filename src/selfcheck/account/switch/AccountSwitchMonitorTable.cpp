// The training monitor's sign-out rule on the monitor alone: whatever it watched, forgetAll
// leaves nothing for the next account to see.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/Backend.h"
#include "engine/answers/TrainStatus.h"
#include "model/AppModel.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

namespace {

TrainStatus trainStatus(const QString& state, const std::optional<QString>& stage, double elapsed, const QString& sid)
{
    TrainStatus status;
    status.state = state;
    status.stage = stage;
    status.elapsedSec = elapsed;
    status.sid = sid;
    return status;
}

} // namespace

void AccountSwitchSelftest::monitorTable()
{
    constexpr double runningFor = 12.0;
    constexpr double finishedAfter = 90.0;
    TrainingMonitor& monitor = TrainingMonitor::shared();
    // No poll of the monitor may reach an engine.
    AppModel::shared().setBackendForSelftest(nullptr);
    // The monitor is shared by the whole process, so whatever an earlier step left on it goes
    // first.
    monitor.forgetAll();

    monitor.ingestForSelftest(trainStatus(u"running"_s, u"learn"_s, runningFor, u"onb-1"_s));
    // Read before forgetAll wipes it. Without this premise the check below would also pass on a
    // monitor that had never taken the status in.
    const bool watchedRunning = monitor.sid() == u"onb-1"_s && monitor.isRunning();
    monitor.forgetAll();
    check(watchedRunning && !monitor.sid() && !monitor.status() && !monitor.isRunning() && !monitor.isOnItsWay()
              && !monitor.doneAt(),
          u"train: forgetAll puts away what was watched, a running training too"_s);

    // Only watched, with no status taken in: the session must count as on its way from the watch
    // alone, and forgetAll has to end that state too.
    monitor.watch(u"onb-2"_s);
    const bool onItsWay = monitor.isOnItsWay();
    monitor.forgetAll();
    check(onItsWay && !monitor.isOnItsWay() && !monitor.sid(),
          u"train: a session that was being watched is not watched any more"_s);

    // A finished training also sets doneAt, which has to go with the status.
    monitor.ingestForSelftest(trainStatus(u"done"_s, std::nullopt, finishedAfter, u"onb-3"_s));
    const bool sawDone = monitor.isDone() && monitor.doneAt().has_value();
    monitor.forgetAll();
    check(sawDone && !monitor.sid() && !monitor.isDone() && !monitor.hasState() && !monitor.doneAt(),
          u"train: a finished one goes too (the next account does not see 「done」)"_s);

    // The monitor is already empty from the forgetAll above, so this is a second one in a row.
    monitor.forgetAll();
    check(!monitor.sid() && !monitor.status(), u"train: forgetAll with nothing watched changes nothing"_s);

    // The model lost its client at the top of this table; the tables that run() starts next talk
    // to the stub engine again.
    AppModel::shared().setBackendForSelftest(stubClient());
}
