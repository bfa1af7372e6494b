#include "widgets/Typesetting.h"

#include "core/AppLanguage.h"

#include <QFont>
#include <QLocale>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView cjkPrefix = "Noto Sans CJK "_L1;

} // namespace

QString Typesetting::appTag(const QString& uiCode)
{
    return uiCode == "yue-Hant"_L1 ? u"zh-Hant-HK"_s : uiCode;
}

QString Typesetting::cjkFamily(const QString& tag)
{
    const QStringList pieces = tag.toLower().split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    const QString& language = pieces.first();
    if (language == "ja"_L1)
        return cjkPrefix + "JP"_L1;
    if (language == "ko"_L1)
        return cjkPrefix + "KR"_L1;
    if (language != "zh"_L1 && language != "yue"_L1)
        return {};
    const auto has = [&](QLatin1StringView piece) { return pieces.contains(piece); };
    if (has("hk"_L1) || has("mo"_L1) || language == "yue"_L1)
        return cjkPrefix + "HK"_L1;
    if (has("hant"_L1) || has("tw"_L1))
        return cjkPrefix + "TC"_L1;
    return cjkPrefix + "SC"_L1;
}

QStringList Typesetting::families(const QString& tag, const QStringList& base)
{
    QStringList out;
    if (const QString cjk = cjkFamily(tag); !cjk.isEmpty())
        out.append(cjk);
    for (const QString& family : base) {
        if (!family.startsWith(cjkPrefix) && !out.contains(family))
            out.append(family);
    }
    return out;
}

void Typesetting::apply(QWidget* widget, const QString& tag)
{
    if (!widget)
        return;
    widget->setLocale(QLocale(tag));
    QFont font = widget->font();
    const QStringList base = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    QStringList chosen = families(tag, base);
    if (chosen.isEmpty())
        chosen = families(tag, QFont().families().isEmpty() ? QStringList{QFont().family()} : QFont().families());
    font.setFamilies(chosen);
    widget->setFont(font);
}

void Typesetting::applyApp(QWidget* widget)
{
    apply(widget, appTag(AppLanguage::current()));
}
