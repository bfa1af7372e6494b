#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class AppModel;

// The second half of the key-point field pictures: the fields turned into free text and back,
// a draft typed under the other input form, the length hint of a too-short draft, and the
// person's own free text kept behind the offer to replace it. It starts where the first half
// leaves the fields and ends with the key-point model cleared and the input box empty.
class ShotsKeypointFree
{
public:
    ShotsKeypointFree() = delete;

    // Takes the main window's picture under a shot name.
    using Shot = std::function<QCoro::Task<void>(QString name)>;
    static QCoro::Task<void> run(AppModel& app, Shot shot);
};
