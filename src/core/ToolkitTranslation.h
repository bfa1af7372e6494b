#pragma once

#include <QString>

#include <memory>

class QTranslator;

// The toolkit's own texts (the "OK" and "Cancel" of its standard buttons) in a UI language. The
// bundle carries one file per UI language, resources/<code>.lproj/qtbase.qm, so the buttons
// follow the application's language rather than whatever the system happens to have installed.
class ToolkitTranslation
{
public:
    ToolkitTranslation() = delete;

    // resources/<code>.lproj/qtbase.qm inside the given resources folder.
    static QString path(const QString& resourcesDir, const QString& code);

    // None when the bundle has no such file or it cannot be read.
    static std::unique_ptr<QTranslator> load(const QString& resourcesDir, const QString& code);

    // What a standard button titled `source` ("OK", "Cancel") reads with the translator in place:
    // the source itself when the translation leaves it as it is.
    static QString buttonTitle(const QTranslator* translator, const char* source);
};
