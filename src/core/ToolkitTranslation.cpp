/*
 * Locates and loads the Qt translation file of one UI language, and looks up button titles in it
 * with the source text as fallback.
 */
#include "core/ToolkitTranslation.h"

#include <QDir>
#include <QTranslator>

using namespace Qt::StringLiterals;

QString ToolkitTranslation::path(const QString& resourcesDir, const QString& code)
{
    return QDir(resourcesDir).filePath(code + u".lproj/qtbase.qm"_s);
}

std::unique_ptr<QTranslator> ToolkitTranslation::load(const QString& resourcesDir, const QString& code)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path(resourcesDir, code)))
        return nullptr;
    return translator;
}

QString ToolkitTranslation::buttonTitle(const QTranslator* translator, const char* source)
{
    // The standard buttons take their titles from this context.
    const QString translated = translator ? translator->translate("QPlatformTheme", source) : QString();
    // An empty result covers both a null translator and a text the translator does not hold.
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}
