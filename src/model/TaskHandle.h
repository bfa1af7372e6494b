#pragma once

// The handle of a long-running task (a poll). A coroutine cannot be stopped from outside, so the
// task holds its handle and checks `cancelled()` before each step; a cancelled task starts no
// further step.
class TaskHandle
{
public:
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
};
