/*
 * Renders one fixed date in Japanese, English and French and checks that the day survives and that
 * neighbouring languages differ. It then compares the application's live date text with the same
 * formatter set to the current language. The last step feeds in text that is no date, which must
 * come back unchanged.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"

using namespace Qt::StringLiterals;

namespace {

// The date written in a language's month and day; unchanged when it does not read.
QString monthDay(const QString& date, const QString& language)
{
    const std::optional<QDateTime> moment = Fmt::iso().parse(date);
    return moment ? Fmt::monthDayFormatter(language).format(*moment) : date;
}

} // namespace

QStringList I18nSelftest::checkDates()
{
    using CheckText::quoted;
    CheckList list;
    // "22" occurs in neither the year nor the month, so finding it in a rendering means that the
    // day is there.
    const QString date = u"2026-09-22"_s;
    const QString ja = monthDay(date, u"ja"_s);
    const QString en = monthDay(date, u"en"_s);
    const QString fr = monthDay(date, u"fr"_s);
    NativeLog::write(prefix + date + u" ja="_s + quoted(ja) + u" en="_s + quoted(en) + u" fr="_s + quoted(fr));

    const QList<QPair<QString, QString>> written{{u"ja"_s, ja}, {u"en"_s, en}, {u"fr"_s, fr}};
    for (const auto& [code, text] : written)
        list.check(text.contains(u"22"_s), u"the "_s + code + u" date lost the day: "_s + quoted(text));
    // This also catches a failed parse: monthDay() would then return the raw date for every
    // language, which still holds "22" but is identical in all three.
    list.check(ja != en, u"ja and en render the date identically: "_s + quoted(ja));
    list.check(en != fr, u"en and fr render the date identically: "_s + quoted(en));

    const QString code = AppLanguage::current();
    const QString live = Fmt::vavadDate(date);
    const QString expected = monthDay(date, code);
    list.check(live == expected, u"the live date is "_s + quoted(live) + u" but "_s + code + u" renders "_s
                                     + quoted(expected));
    const QString notADate = u"not-a-date"_s;
    list.check(Fmt::vavadDate(notADate) == notADate, u"an unparseable date was reformatted"_s);
    return list.failures();
}
