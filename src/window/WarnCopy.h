#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The warning codes of a finished rewrite as copy keys.
class WarnCopy
{
public:
    WarnCopy() = delete;

    // The codes the application knows.
    static const QStringList& known();

    // The keys of the known codes, in the engine's order ("warn_" + code); for a key-point job
    // the "_points" variant where the catalogue has it.
    static QStringList keys(const QStringList& codes, const QString& form,
                            const std::function<bool(const QString&)>& has);
};
