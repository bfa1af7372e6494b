#pragma once

#include <QString>

// Why a settings file could not be read, and which file it was.
struct ConfigError
{
    QString path;         // the file whose read failed
    QString description;  // a sentence for the log and the start-up problem text
};
