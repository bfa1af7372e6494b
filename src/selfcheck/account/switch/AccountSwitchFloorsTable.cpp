// English pieces are counted in words against the built-in floors: Next opens at the floor of
// the task on screen and not one word short.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "core/UnitsTable.h"
#include "training/Onboarding.h"

using namespace Qt::StringLiterals;

namespace {

// One case: how many pieces are already handed in, the floor in words that must then apply, and
// the name used in the messages.
struct FloorRow
{
    qint64 pieces;
    qint64 floor;
    QString name;
};

// Joins the words with single spaces, so words(3) is "word word word" and words(0) is an empty
// string.
QString words(qint64 count)
{
    QStringList all;
    for (qint64 i = 0; i < count; ++i)
        all.append(u"word"_s);
    return all.join(u' ');
}

} // namespace

void AccountSwitchSelftest::englishFloorsTable()
{
    constexpr qint64 warmupFloor = 75;
    constexpr qint64 taskFloor = 90;
    // The number of pieces decides which task is on screen: with 0 it is the warm-up and 75 words,
    // with 2 a later task and 90 words.
    const QList<FloorRow> rows{{0, warmupFloor, u"warmup"_s}, {2, taskFloor, u"task"_s}};
    Onboarding& onboarding = Onboarding::shared();
    // The language is state of the shared screen. It is read before the first row switches to
    // English and given back after the last.
    const QString formerLang = onboarding.lang();

    for (const FloorRow& row : rows) {
        onboarding.showWriteForSelftest(u"mail"_s, 0, row.pieces, u"en"_s);
        const UnitsTable units = onboarding.units();
        const qint64 inForce = onboarding.minimum(onboarding.currentTask());
        check(units.unit == u"words"_s && inForce == row.floor,
              u"English floors: the "_s + row.name + u" floor is "_s + QString::number(inForce) + u" "_s + units.unit
                  + u", not "_s + QString::number(row.floor) + u" words"_s);
        onboarding.setText(words(row.floor - 1));
        // Kept before the text is replaced, because both sides of the edge are needed: for the
        // warm-up 74 words must leave Next shut and 75 must open it.
        const bool shortOpens = onboarding.canGoNext();
        onboarding.setText(words(row.floor));
        check(!shortOpens && onboarding.canGoNext(),
              u"English floors: 次へ opens at "_s + QString::number(row.floor) + u" words for the "_s + row.name
                  + u", not at "_s + QString::number(row.floor - 1));
    }
    onboarding.setText(QString());
    onboarding.showWriteForSelftest(u"mail"_s, 0, 0, formerLang);
    resetWindow();
}
