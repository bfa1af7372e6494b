#pragma once

#include "core/BundleInfo.h"

#include <QString>

#include <optional>

// An application bundle on disk: the folder holding "bin/<executable>", "info.json" and
// "resources/". Everything here is path arithmetic and existence checks on that folder.
class Bundle
{
public:
    explicit Bundle(QString dir);

    // The bundle around an executable: the parent of the executable's folder.
    static Bundle aroundExecutable(const QString& executablePath);

    QString dir() const { return m_dir; }
    // The folder that holds the bundle.
    QString parentDir() const;

    BundleInfo info() const;
    std::optional<QString> resourcesDir() const;
    // resources/<name>.<extension>, when that file exists.
    std::optional<QString> resource(const QString& name, const QString& extension) const;
    std::optional<QString> embeddedPythonPath() const;
    std::optional<QString> embeddedServerPath() const;
    // The information file says so and the server script is there; the interpreter is not checked.
    bool isEmbeddedBuild() const;

private:
    std::optional<QString> insideResources(const QString& relative) const;

    QString m_dir;
};
