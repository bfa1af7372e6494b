#include "engine/answers/FilesRules.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

std::optional<qint64> FilesRules::count(const QJsonValue& v)
{
    return JsonRead::whole<qint64>(v, JsonRead::Bools::Accept);
}

qint64 FilesRules::amount(const QJsonValue& v)
{
    const auto n = count(v);
    return n && *n >= 1 ? *n : 0;
}

std::optional<qint64> FilesRules::whole(const QJsonValue& v)
{
    return JsonRead::whole<qint64>(v, JsonRead::Bools::Refuse);
}

std::optional<qint64> FilesRules::pages(const QJsonValue& v)
{
    const auto n = whole(v);
    if (!n || *n <= 0)
        return std::nullopt;
    return n;
}

std::optional<QString> FilesRules::nonEmptyText(const QJsonValue& v)
{
    auto text = JsonRead::text(v);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString FilesRules::lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == u"/"_s)
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString FilesRules::dottedExtension(const QString& path)
{
    const QString name = lastComponent(path);
    // A leading dot names a hidden file, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return u"."_s;
    return u"."_s + name.mid(dot + 1);
}
