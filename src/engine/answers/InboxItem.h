#pragma once

#include <QString>

// A text an AI desktop application sent in through the engine, waiting for the input box.
struct InboxItem
{
    QString text; // never empty, taken as sent
    QString form; // "keypoints" or "draft"

    bool operator==(const InboxItem&) const = default;
};
