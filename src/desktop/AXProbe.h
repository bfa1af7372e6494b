#pragma once

#include <QCoroTask>

#include <chrono>

// The Accessibility diagnostic run ("--ax-probe"): logs what the capture and paste paths would
// do with the application the user selects text in, without pasting anything, then ends the
// process with status 0. The selection itself never reaches the log, only its length.
class AXProbe
{
public:
    AXProbe() = delete;

    static void start();

    static constexpr std::chrono::milliseconds countdownStep{1000};

    // The probe itself, ending the process when `exitWhenDone`; tests shorten the countdown.
    static QCoro::Task<void> run(bool exitWhenDone = true, std::chrono::milliseconds step = countdownStep);
};
