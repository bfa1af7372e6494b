#include "selfcheck/languages/I18nSelftest.h"

#include "core/NativeLog.h"
#include "core/Strings.h"
#include "desktop/HangulWordLabel.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// Seven words, single spaces, a full stop.
const QString sentence = u"오늘은 날씨가 좋아서 친구와 함께 공원에 갔습니다."_s;

// Where a line may break in the text: every boundary but the two ends.
QList<qsizetype> lineBreaks(const QString& text)
{
    QList<qsizetype> found;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        found.append(at);
    return found;
}

// Just after each space: a line breaks between words only.
QList<qsizetype> afterSpaces(const QString& text)
{
    QList<qsizetype> found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == u' ')
            found.append(i + 1);
    }
    return found;
}

} // namespace

QStringList I18nSelftest::checkKoreanWords()
{
    CheckList list;
    const QString key = u"menu_quit"_s;
    const Strings korean({{key, sentence}}, u"selftest"_s, u"ko"_s, {key}, std::nullopt);
    const QString read = korean.t(key);
    list.check(read == sentence, u"korean: the copy was changed on reading: "_s + CheckText::debug(read));

    // The floating notice shows Korean through this label, which keeps each word in one piece.
    const QString shown = HangulWordLabel::joined(read);
    list.check(lineBreaks(shown) == afterSpaces(shown), u"korean: the toast's label does not break by words"_s);

    NativeLog::write(prefix + u"korean words "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s));
    return list.failures();
}
