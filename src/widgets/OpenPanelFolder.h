#pragma once

#include <QString>

class QFileDialog;

// Where the choosers of files and folders open: the folder the user last confirmed a choice
// in, kept in the user defaults across launches, else the home folder. Never the folder the
// process happened to be started in.
namespace OpenPanelFolder {

// The user-defaults key of the folder last chosen in.
inline constexpr const char* key = "rariz.kivo.vavad.openPanelFolder";

// The folder a chooser opens in: the kept one while it is still a folder, else home.
QString start();

// Opens the chooser in `start()` and, when the user confirms a choice, keeps the folder the
// chooser then shows.
void follow(QFileDialog& chooser);

} // namespace OpenPanelFolder
