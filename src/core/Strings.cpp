#include "core/Strings.h"

#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/IcuText.h"
#include "core/NativeLog.h"
#include "core/Plural.h"
#include "core/WritingLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <unicode/stringoptions.h>

using namespace Qt::StringLiterals;

namespace {

const QString japanese = u"ja"_s;

// The file's path as the log and the catalogue's origin show it: absolute, without "..".
QString fullPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The catalogue's key-to-text map, or why the file could not be read. A well-formed JSON value
// that is not an object is an empty map, not an error.
QHash<QString, QString> readMap(const QString& path, std::optional<QString>& readError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        readError = path + u": "_s + file.errorString();
        return {};
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        readError = path + u": "_s + file.errorString();
        return {};
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The parser takes only an object or an array at the top; a lone scalar is still JSON.
        QJsonParseError wrappedError;
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + data + ']', &wrappedError);
        if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return {};
        readError = path + u": "_s + parseError.errorString();
        return {};
    }
    if (!doc.isObject())
        return {};

    QHash<QString, QString> map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            map.insert(it.key(), it.value().toString());
    }
    return map;
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Replaces each "{name}" of the map in one pass, so a value that itself holds "{other}" (a file
// name, a sender's address) is shown as it is and never filled again.
QString substitute(const QString& text, const QHash<QString, QString>& vars)
{
    if (vars.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close > i) {
                const auto found = vars.constFind(text.mid(i + 1, close - i - 1));
                if (found != vars.constEnd()) {
                    out += found.value();
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

} // namespace

Strings::Sources Strings::Sources::app()
{
    Sources sources;
    sources.development = &AppPaths::copyPath;
    sources.bundled = &AppPaths::bundledCopyPath;
    sources.embedded = AppPaths::isEmbeddedBuild();
    sources.log = &NativeLog::write;
    return sources;
}

Strings Strings::load(const QString& name, const QStringList& required, const QString& language)
{
    return load(name, required, language, Sources::app());
}

Strings Strings::load(const QString& name, const QStringList& required, const QString& language,
                      const Sources& sources)
{
    QStringList codes{language};
    for (const QString& fallback : {u"en"_s, japanese}) {
        if (!codes.contains(fallback))
            codes.append(fallback);
    }

    std::optional<Strings> taken;
    for (const QString& code : std::as_const(codes)) {
        QString reason;
        if (sources.embedded) {
            reason = u"embedded build: bundled copy only"_s;
        } else {
            const QString path = fullPath(sources.development(name, code));
            Strings development(path, path, code, required);
            if (!development.readError()) {
                taken = std::move(development);
                break;
            }
            reason = path + u" unreadable ("_s + *development.readError() + u')';
        }

        const QString head = u"copy: "_s + name + u'.' + code + u" — "_s + reason;
        if (const std::optional<QString> bundled = sources.bundled(name, code)) {
            sources.log(head + u"; using the bundled copy"_s);
            taken = Strings(*bundled, u"bundled:"_s + QFileInfo(*bundled).fileName(), code, required);
            break;
        }
        sources.log(head + u" and none is bundled"_s);
    }

    if (taken) {
        if (taken->language() == japanese || taken->missing().isEmpty())
            return *taken;
        return taken->backed(load(name, required, japanese, sources));
    }

    sources.log(u"copy: "_s + name + u" — NOTHING READABLE in any of ["_s + codes.join(u' ')
                + u"] — this build is broken"_s);
    const QString path = fullPath(sources.development(name, language));
    return Strings(path, path, language, required);
}

Strings::Strings(const QString& path, const QString& origin, const QString& language,
                 const QStringList& required)
{
    std::optional<QString> readError;
    const QHash<QString, QString> raw = readMap(path, readError);
    *this = Strings(raw, origin, language, required, readError);
}

Strings::Strings(const QHash<QString, QString>& raw, const QString& origin, const QString& language,
                 const QStringList& required, const std::optional<QString>& readError)
    : m_readError(readError)
    , m_loaded(true)
    , m_origin(origin)
    , m_language(language)
{
    for (const QString& key : required) {
        const auto found = raw.constFind(key);
        if (found == raw.constEnd()) {
            m_missing.append(key);
        } else if (!isBlank(found.value())) {
            m_values.insert(key, found.value());
        } else if (language == japanese) {
            // A Japanese line may be empty on purpose; it then shows nothing.
            m_values.insert(key, QString());
        } else {
            m_missing.append(key);
        }
    }
}

Strings Strings::backed(const Strings& other) const
{
    Strings result = *this;
    result.m_missing.clear();
    for (const QString& key : m_missing) {
        const auto found = other.m_values.constFind(key);
        if (found != other.m_values.constEnd()) {
            result.m_values.insert(key, found.value());
            result.m_borrowed.append(key);
        } else {
            result.m_missing.append(key);
        }
    }
    result.m_loaded = true;
    return result;
}

QString Strings::t(const QString& key) const
{
    // Before the copy is read a key stands for its text as it is: the missing-text brackets are
    // CJK punctuation, and measuring them in the window's first layout would load a CJK face in
    // every weight the labels use, kept for the life of the process.
    if (!m_loaded)
        return key;
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return missingText(key);
    static const QString langSlot = u"{lang}"_s;
    if (!found.value().contains(langSlot))
        return found.value();
    const QString code = WritingLanguage::stored();
    const QString name = m_values.value(u"writing_lang_name_"_s + code, code);
    QString text = found.value();
    return text.replace(langSlot, name);
}

QString Strings::fill(const QString& key, const QHash<QString, QString>& vars) const
{
    return substitute(Plural::resolve(t(key), vars, m_language), vars);
}

QString Strings::menuTitle(const QString& key) const
{
    const QString text = t(key);
    if (!m_values.contains(key))
        return text;
    icu::UnicodeString title = IcuText::toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(m_language.toStdString(), status);
    // One title-cased letter at the start, by the language's own case mapping (a Turkish dotted
    // İ, a Dutch IJ); the rest keeps the catalogue's own case. Taking the text as one whole
    // needs no break rules: a word or sentence iterator would map ICU's break data, over a
    // megabyte, for one letter.
    title.toTitle(nullptr, U_FAILURE(status) ? icu::Locale::getRoot() : locale,
                  U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE);
    return IcuText::fromIcu(title);
}

const Strings& Strings::placeholder()
{
    static const Strings empty = [] {
        Strings s;
        s.m_loaded = false;
        s.m_origin = u"placeholder"_s;
        s.m_language = AppLanguage::current();
        return s;
    }();
    return empty;
}

QString Strings::missingText(const QString& key)
{
    return u"〔copy:"_s + key + u"〕"_s;
}
