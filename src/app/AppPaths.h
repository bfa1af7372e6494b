#pragma once

#include <QString>

// Where things are: the bundle, its resources, the support folder. (Minimal for now.)
class AppPaths
{
public:
    AppPaths() = delete;
    static QString supportDir();
};
