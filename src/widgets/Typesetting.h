#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Lays text out for a language rather than for the system's: the widget's locale, and for
// Chinese, Japanese and Korean the regional CJK font first, so shared Han characters take that
// language's forms. Applies to the widget and everything inside it.
class Typesetting
{
public:
    Typesetting() = delete;

    // The typesetting language of a UI language: "yue-Hant" is given as "zh-Hant-HK".
    static QString appTag(const QString& uiCode);

    // The CJK family for a language tag, or empty when the language needs none.
    static QString cjkFamily(const QString& tag);

    // The families to use: the CJK family of the tag (if any) before the base families, without
    // any CJK family an earlier call put there.
    static QStringList families(const QString& tag, const QStringList& base);

    static void apply(QWidget* widget, const QString& tag);

    // In the UI language.
    static void applyApp(QWidget* widget);
};
