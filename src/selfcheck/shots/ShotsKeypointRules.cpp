/*
 * Supplies the texts typed for the key-point field pictures and judges the draft assembled from
 * them. The sample lists are built on first use, and preview() looks its expected values up in the
 * same work-mail list by field id. The two line builders only return text, leaving the logging to
 * their caller.
 */
#include "selfcheck/shots/ShotsKeypointRules.h"

#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/WaitFor.h"

#include <QStringList>

using namespace Qt::StringLiterals;

const QString ShotsKeypointRules::nameAlone = u"佐藤さん"_s;
const QString ShotsKeypointRules::noteToPerson = u"佐藤さんへの伝言"_s;
const QString ShotsKeypointRules::draftSentence = u"これは下書きの本文です。ここに書いたことは消えません。"_s;
const QString ShotsKeypointRules::ownFreeText =
    u"これは自由欄に自分で打った要点です。ここに書いたことは消えません。"_s;

const ShotsKeypointRules::Samples& ShotsKeypointRules::workMail()
{
    static const Samples samples{
        {u"party"_s, u"他社で働く同期の高橋健一様"_s},
        {u"self"_s, u"丸山商事 営業部の田中浩二"_s},
        {u"subject"_s, u"勉強会の案内を送り、参加できるか聞きたい"_s},
        {u"points"_s, u"会場は駅前の貸し会議室\n自分はまだ申し込んでいない"_s},
        {u"numbers"_s, u"11月20日（木）19時開始、参加費1,000円"_s},
        {u"request"_s, u"今週中に返事がほしい"_s},
    };
    return samples;
}

const ShotsKeypointRules::Samples& ShotsKeypointRules::blog()
{
    static const Samples samples{
        {u"title"_s, u"はじめてのパン作り"_s},
        {u"events"_s, u"材料はすべてスーパーでそろえた\n一回目は生地がふくらまなかった"_s},
    };
    return samples;
}

QString ShotsKeypointRules::sample(const Samples& samples, const QString& field)
{
    for (const auto& [id, text] : samples) {
        if (id == field)
            return text;
    }
    // An unknown id gives a null string, which would leave a bare "- " in the head preview()
    // expects.
    return {};
}

// The condition is held by value across the suspensions, but whatever it captures by reference
// must outlive the wait.
QCoro::Task<bool> ShotsKeypointRules::wait(std::function<bool()> condition)
{
    co_return co_await pollFor(std::move(condition), waitLimit, waitLook);
}

QString ShotsKeypointRules::checkLine(const QString& text, bool result)
{
    return u"shots: "_s + text + CheckText::flag(result) + (result ? QString() : u" FAILED"_s);
}

ShotsKeypointRules::Preview ShotsKeypointRules::preview(const QString& input, bool canRewrite)
{
    const Samples& mail = workMail();
    const QString head = u"- "_s + sample(mail, u"party"_s) + u"\n- "_s + sample(mail, u"self"_s) + u"\n- "_s
        + sample(mail, u"subject"_s) + u'\n';
    Preview out;
    out.lines = input.split(u'\n', Qt::SkipEmptyParts).size();
    out.chars = CheckText::graphemes(input);
    // The work-mail sample gives 7 lines: two from points and one from each of the other five
    // fields, so adding a line there means raising previewLines too. The character count is
    // reported but does not decide the result.
    out.passed = input.startsWith(head) && !input.contains(u"相手:"_s) && out.lines == previewLines && canRewrite;
    return out;
}

QString ShotsKeypointRules::previewLine(const Preview& preview)
{
    return u"shots: the fields put together "_s + QString::number(preview.lines) + u" lines, "_s
        + QString::number(preview.chars) + u" chars"_s + (preview.passed ? QString() : u" FAILED (the text or the button)"_s);
}
