#pragma once

#include <QString>

#include <functional>

// Two-way access to one text of a model: views read it and write the user's changes back.
struct TextBinding
{
    std::function<QString()> get = [] { return QString(); };
    std::function<void(const QString&)> set = [](const QString&) {};
};
