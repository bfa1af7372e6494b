/*
 * Builds the wording of the launch's log lines from values the caller has already gathered;
 * nothing here writes to a log or keeps state. Each line joins fixed text with its arguments, and
 * yes-or-no values share one spelling. The only real choice made here is the localisation a bundle
 * would pick, found through the same matching rules as the UI language.
 */
#include "app/LaunchLines.h"

#include "core/AppLanguage.h"

using namespace Qt::StringLiterals;

namespace {

QString flag(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

} // namespace

QString LaunchLines::switches(bool mock, bool hotkeySelftest, bool v2Selftest, bool v3Selftest,
                              const QString& bundlePath)
{
    return u"launch: mock="_s + flag(mock) + u" hotkeySelftest="_s + flag(hotkeySelftest) + u" v2Selftest="_s
        + flag(v2Selftest) + u" v3Selftest="_s + flag(v3Selftest) + u" bundle="_s + bundlePath;
}

QString LaunchLines::appDir(const QString& path)
{
    return u"launch: appDir="_s + path;
}

QString LaunchLines::supportDir(const QString& path, bool bundledCopy, bool bundledConfig)
{
    return u"launch: supportDir="_s + path + u" bundledCopy="_s + flag(bundledCopy) + u" bundledConfig="_s
        + flag(bundledConfig);
}

QString LaunchLines::language(const QStringList& bundleLocalizations,
                              const std::optional<QString>& preferredLocalization, const QStringList& copyBundled)
{
    // The de-duplicating and sorting work on a copy, since the argument is const; copyBundled
    // keeps the order it is given in.
    QStringList localizations = bundleLocalizations;
    localizations.removeDuplicates();
    localizations.sort();
    // For the localisations ja, en, ja the line reads "bundleLocalizations=en ja"; an absent
    // preferred localisation shows as "-".
    return u"language: bundleLocalizations="_s + localizations.join(u' ') + u" preferredLocalization="_s
        + preferredLocalization.value_or(u"-"_s) + u" copyBundled=["_s + copyBundled.join(u' ') + u']';
}

std::optional<QString> LaunchLines::preferredLocalization(const QStringList& bundleLocalizations,
                                                         const QStringList& preferred)
{
    // The fallback to first() below needs at least one entry.
    if (bundleLocalizations.isEmpty())
        return std::nullopt;
    const QString code = AppLanguage::resolve(preferred, bundleLocalizations).code;
    // resolve() can end on "ja" even when the list lacks it, so its code is checked here: a bundle
    // with only "fr" and a preference of "de" resolves to "ja" and gives "fr".
    return bundleLocalizations.contains(code) ? code : bundleLocalizations.first();
}

QString LaunchLines::ax(const QString& diagnostics)
{
    return u"launch: ax "_s + diagnostics;
}

QString LaunchLines::windows(qsizetype count)
{
    return u"launch: windows="_s + QString::number(count);
}

QString LaunchLines::stillWaiting()
{
    return u"window: none after 4 s; still waiting (up to 60 s)"_s;
}

QString LaunchLines::windowFound(const QString& className, bool visible, const QRect& frame)
{
    const QString rect = u"QRect(%1,%2 %3x%4)"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    return u"window: "_s + className + u" visible="_s + flag(visible) + u" frame="_s + rect;
}

QString LaunchLines::noWindow(const QList<WindowEntry>& windows)
{
    QStringList entries;
    for (const WindowEntry& w : windows)
        entries.append(w.className + u"(vc="_s + flag(w.hasContent) + u')');
    return u"window: none after waiting; close button not intercepted ["_s + entries.join(u' ') + u']';
}

QString LaunchLines::bareClassName(const char* className)
{
    const QString name = QString::fromLatin1(className);
    const qsizetype colon = name.lastIndexOf(u"::"_s);
    // Cuts after the last "::", two characters long: in "a::b::Foo" it stands at 4, so the name
    // starts at 6.
    return colon < 0 ? name : name.mid(colon + 2);
}
