#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMessageBox;

// Builds the application's modal questions. The copy comes in the UI language, which may not be
// the system's, so the texts carry the language they are to be typeset in where the system's
// default would pick the wrong glyph forms.
class Confirm
{
public:
    Confirm() = delete;

    // "zh-Hant-HK" for Cantonese, the UI language itself otherwise.
    static QString typesettingLanguage(const QString& uiLanguage);

    // Tags the alert's message and informative labels with the typesetting language; does
    // nothing unless that differs from the UI language.
    static void typeset(QMessageBox& alert, const QString& uiLanguage);

    // A warning question with the toolkit's own "OK" (yes) and "Cancel" (no), not yet shown.
    static std::unique_ptr<QMessageBox> makeAlert(const QString& message, const std::optional<QString>& detail,
                                                  const QString& uiLanguage);
};
