#pragma once

#include "engine/answers/HistoryItem.h"

#include <QList>

// One read of the history: its rows in the engine's order and the engine's two flags.
struct HistoryPage
{
    QList<HistoryItem> items;
    bool redoPending = false; // a redo is still being written; read again a little later
    bool accountLoading = false; // the engine is still loading the account; read again soon
};
