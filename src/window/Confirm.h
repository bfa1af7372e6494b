#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>
#include <optional>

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
    // A warning with two buttons, the first the default; Escape picks the rejecting one. Not yet
    // shown.
    static std::unique_ptr<QMessageBox> makeTwoButtons(const QString& title, const QString& body, const QString& first,
                                                       QMessageBox::ButtonRole firstRole, const QString& second,
                                                       QMessageBox::ButtonRole secondRole, const QString& uiLanguage);
    // The keep-or-quit question of a quit while long work runs: keep (the default) first.
    static std::unique_ptr<QMessageBox> makeKeepOrQuit(const QString& title, const QString& body, const QString& keep,
                                                       const QString& quit, const QString& uiLanguage);
};
