#pragma once

#include <chrono>

// The waits of the rewrite road. The model holds one copy; tests shorten it.
struct RewriteTimings
{
    // Before the first result read of a job, and between reads while it runs.
    std::chrono::milliseconds resultFirstRead{400};
    std::chrono::milliseconds resultInterval{500};
    // Result reads that got no answer in a row after which the job counts as lost: a dead
    // engine would otherwise keep the job (and the keep-awake hold) running for ever.
    int resultReadFailLimit = 20;
    // A start that loaded the engine looks this often for "ready", for at most `readyDeadline`.
    std::chrono::milliseconds readyLook{1000};
    std::chrono::milliseconds readyDeadline{1200 * 1000};
    // The split note's request waits for the typing to settle.
    std::chrono::milliseconds splitPlanDebounce{400};
    // How long a refused resume shows its key on the status line.
    std::chrono::milliseconds resumeOverride{4000};
    // The history is read again this long after an answer that says it is not complete yet.
    std::chrono::milliseconds historyReread{1000};
    // How long the copy button says "copied", and the note after a saved correction shows.
    std::chrono::milliseconds copiedReset{2000};
    std::chrono::milliseconds editedNote{4000};
};
