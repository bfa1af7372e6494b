#pragma once

#include "engine/answers/InboxItem.h"

#include <QString>

#include <optional>

// An inbox text taken while the user began typing. Taking it deleted it at the engine, so until
// it reaches the input box it is kept in a private file of the support folder, where a quit or a
// crash cannot lose it.
namespace HeldInbox {

// "inbox-held.json" in the support folder.
QString path();
// The kept text; none when nothing (or nothing readable) is kept.
std::optional<InboxItem> read();
// Keeps the text; false when it could not be written (it is then held in memory only).
bool keep(const InboxItem& item);
// Forgets the kept text.
void drop();

} // namespace HeldInbox
