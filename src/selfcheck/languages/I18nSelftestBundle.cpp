/*
 * Holds the languages the application offers against what its bundle carries.
 * AppLanguage::available() is the yardstick for both comparisons: first the codes the bundle
 * declares, then the .lproj folders in Resources. A language that only the bundle knows is
 * therefore no failure. Failures gather in one CheckList, and each comparison adds at most one
 * line naming the codes concerned.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "selfcheck/shared/CheckList.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Folds separator and case, so "pt_BR" and "pt-BR" both become "pt-br" and a difference in
// spelling alone is not reported.
QString normalised(QString code)
{
    return code.replace(u'_', u'-').toLower();
}

} // namespace

QStringList I18nSelftest::checkBundle()
{
    CheckList list;
    const Bundle& bundle = AppPaths::mainBundle();
    const QStringList declared = bundle.info().localizations();
    QStringList declaredNormalised;
    for (const QString& code : declared)
        declaredNormalised.append(normalised(code));

    QStringList undeclared;
    for (const QString& code : AppLanguage::available()) {
        if (!declaredNormalised.contains(normalised(code)))
            undeclared.append(code);
    }
    if (!undeclared.isEmpty())
        list.fail(u"not in CFBundleLocalizations: "_s + undeclared.join(u','));

    QStringList shown = declared;
    shown.removeDuplicates();
    shown.sort();
    NativeLog::write(prefix + u"bundleLocalizations="_s + shown.join(u' '));

    const std::optional<QString> resources = bundle.resourcesDir();
    // No folder can be looked up without this path, so the check ends here and still returns what
    // the first comparison found.
    if (!resources) {
        list.fail(u"the bundle has no Resources directory"_s);
        return list.failures();
    }
    QStringList withoutFolder;
    for (const QString& code : AppLanguage::available()) {
        // The folder name takes the code exactly as the application spells it, and a plain file of
        // that name counts as absent.
        if (!QFileInfo(QDir(*resources).filePath(code + u".lproj"_s)).isDir())
            withoutFolder.append(code);
    }
    if (!withoutFolder.isEmpty())
        list.fail(u"no .lproj for: "_s + withoutFolder.join(u','));
    return list.failures();
}
