#pragma once

#include <QString>

#include <unicode/locid.h>
#include <unicode/unistr.h>

// Conversions between Qt's and ICU's UTF-16 texts, and a language code as an ICU locale.
namespace IcuText {

inline icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

inline QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// A BCP 47 code ("ja", "zh-Hant", "pt-BR") with the Gregorian calendar, whatever the language's
// usual calendar (Thai's is Buddhist).
inline icu::Locale gregorianLocale(const QString& code)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
    if (U_FAILURE(status))
        locale = icu::Locale::getRoot();
    status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    return locale;
}

} // namespace IcuText
