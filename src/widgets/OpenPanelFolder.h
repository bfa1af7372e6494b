#pragma once

#include <QString>

// Where the choosers of files and folders open: the folder that held what the user last chose,
// kept in the user defaults across launches, else the home folder. Never the folder the process
// happened to be started in, nor the one a chooser merely showed when a path was typed.
namespace OpenPanelFolder {

// The user-defaults key of the folder last chosen in.
inline constexpr const char* key = "rariz.kivo.vavad.openPanelFolder";

// The folder a chooser opens in: the kept one while it is still a folder, else home.
QString start();

// Keeps the folder that holds `chosen` (a file's or a folder's path) for the next chooser.
void keepHolderOf(const QString& chosen);

} // namespace OpenPanelFolder
