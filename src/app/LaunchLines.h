#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The fixed log lines of a launch and of its window wait. Every run's log begins with them, so
// their wording and order never change.
namespace LaunchLines {

QString switches(bool mock, bool hotkeySelftest, bool v2Selftest, bool v3Selftest, const QString& bundlePath);
QString appDir(const QString& path);
QString supportDir(const QString& path, bool bundledCopy, bool bundledConfig);
// The bundle's localisations are de-duplicated and sorted here.
QString language(const QStringList& bundleLocalizations, const std::optional<QString>& preferredLocalization,
                 const QStringList& copyBundled);
// The localisation the bundle would pick for the preferred languages: the best match, else
// the default language when the bundle has it, else its first; none without localisations.
std::optional<QString> preferredLocalization(const QStringList& bundleLocalizations, const QStringList& preferred);
QString ax(const QString& diagnostics);
QString windows(qsizetype count);

QString stillWaiting();
// "window: " + class + " visible=" + … + " frame=" + the frame as "QRect(x,y wxh)".
QString windowFound(const QString& className, bool visible, const QRect& frame);
// One entry per window: its class and whether it is a main-window kind of window.
struct WindowEntry
{
    QString className;
    bool hasContent = false;
};
QString noWindow(const QList<WindowEntry>& windows);

// A class name without its namespace ("kivo::Foo" gives "Foo").
QString bareClassName(const char* className);

} // namespace LaunchLines
