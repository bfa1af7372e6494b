#pragma once

#include <QCoroTask>

// The Accessibility diagnostic run ("--ax-probe"): logs what the capture and paste paths would
// do with the application the user selects text in, without pasting anything, then ends the
// process with status 0. The selection itself never reaches the log, only its length.
class AXProbe
{
public:
    AXProbe() = delete;

    static void start();

    // The probe itself, ending the process when `exitWhenDone`.
    static QCoro::Task<void> run(bool exitWhenDone = true);
};
