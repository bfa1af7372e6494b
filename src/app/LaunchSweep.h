#pragma once

#include "platform/OwnFiles.h"

#include <QList>
#include <QString>

// The start's sweep of the folders an older build may have left open to other users: the
// support folder and the preferences' folder, before anything in them is opened.
namespace LaunchSweep {

// Every name that the application and the toolkit open in `folder` (one of the two), with its
// use; the log comes first, since the sweep's own lines are appended to it.
QList<OwnFiles::Name> names(const QString& folder);

// Sweeps both folders (the preferences' only when it is not the support folder) with their names.
void run();

} // namespace LaunchSweep
