/*
 * Takes one onboarding session through the engine's masking calls and checks the counts and lists
 * that come back. The leg imports a letter, lets a hidden name through, finds, adds and removes an
 * extra word, then hides the name again. Each masking call answers with a session, and the checks
 * read the upload in that answer. The order matters: the place count after the keep step is the
 * base for the add and remove checks. An exception in this sequence ends the leg, so the length
 * check at the end runs only after a sequence without one.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "selfcheck/onboarding/V3Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These words are tied to the text of letter(): companyWord and keptWord must be in it, and
// extraWord must be there exactly once, since the find check expects 1 and adding the word must
// raise the place count by 1.
const QString companyWord = u"株式会社アオバ商事"_s;
const QString keptWord = u"田中"_s;
const QString extraWord = u"共有しました"_s;
const QString nameKind = u"name"_s;

// A business letter of 154 characters: five places where a person or a company is named, and
// the extra word once.
QString letter()
{
    // The empty entries become blank lines once joined. Editing the text can shift the place
    // counts that maskLeg compares.
    return QStringList{
        u"佐藤さん"_s,
        QString(),
        u"お世話になっております。"_s + companyWord + u"の高橋と申します。"_s + V3Selftest::reportParagraph
            + keptWord + u"部長にも共有しました。"_s,
        QString(),
        u"よろしくお願いします。"_s,
        u"高橋"_s,
    }
        .join(u'\n');
}

OnbUpload uploadOf(const OnbSession& session)
{
    // A session without an upload reads as a default one, so the checks need no branch of their
    // own for it.
    return session.upload.value_or(OnbUpload());
}

bool listed(const OnbUpload& upload, const QString& word, const std::function<bool(const OnbMaskedItem&)>& matches)
{
    // Word and condition must hold for the same item; an empty list gives false.
    return std::any_of(upload.maskedItems.begin(), upload.maskedItems.end(),
                       [&](const OnbMaskedItem& item) { return item.w == word && matches(item); });
}

} // namespace

QCoro::Task<QStringList> V3Selftest::maskLeg(Backend& client, QString sid)
{
    QStringList failures;
    try {
        const QString letterText = letter();
        QCoro::Task<OnbSession> pasting = client.onbImport(sid, QStringList(), letterText);
        OnbSession answer = co_await std::move(pasting);
        OnbUpload upload = uploadOf(answer);
        NativeLog::write(prefix + u"mask places="_s + QString::number(upload.maskedPlaces) + u" items="_s
                         + QString::number(qsizetype(upload.maskedItems.size())) + u" words="_s
                         + QString::number(qsizetype(upload.maskWords.size())));
        const bool company = listed(upload, companyWord, [](const OnbMaskedItem& item) { return item.kind == u"company"_s; });
        // The name has to start out hidden, otherwise the keep step below would prove nothing.
        const bool hidden = listed(upload, keptWord, [](const OnbMaskedItem& item) { return !item.kept; });
        // The letter names five places, so the bound leaves room for one to be missed: 4 passes, 3
        // fails.
        if (!(upload.maskedPlaces > 3 && company && hidden))
            failures.append(u"mask: what was hidden was not counted and listed (places "_s
                            + QString::number(upload.maskedPlaces) + u")"_s);

        const QString keep = u"keep"_s;
        QCoro::Task<OnbSession> keeping = client.onbMask(sid, keep, keptWord, nameKind);
        answer = co_await std::move(keeping);
        upload = uploadOf(answer);
        const bool kept = listed(upload, keptWord, [](const OnbMaskedItem& item) { return item.kept; });
        // The total and the item's own mark are both checked, so a count that rises without the
        // word being marked still fails.
        if (!(upload.maskedKept > 0 && kept))
            failures.append(u"mask: a word set to go as it is was not kept (kept "_s
                            + QString::number(upload.maskedKept) + u")"_s);
        // Base for the next two steps: if it is 4, adding the word must give 5 and removing it
        // must give 4 again.
        const qint64 placesAfterKeep = upload.maskedPlaces;

        QCoro::Task<qint64> finding = client.onbMaskFind(sid, extraWord);
        const qint64 found = co_await std::move(finding);
        if (found != 1)
            failures.append(u"mask: find counted "_s + QString::number(found) + u" places for a word that is in one"_s);

        const QString add = u"word_add"_s;
        QCoro::Task<OnbSession> adding = client.onbMask(sid, add, extraWord, nameKind);
        answer = co_await std::move(adding);
        upload = uploadOf(answer);
        const bool added = std::any_of(upload.maskWords.begin(), upload.maskWords.end(), [](const OnbMaskWord& word) {
            return word.w == extraWord && word.kind == nameKind;
        });
        if (!(added && upload.maskedPlaces == placesAfterKeep + 1))
            failures.append(u"mask: an added word was not hidden (places "_s + QString::number(placesAfterKeep)
                            + u" -> "_s + QString::number(upload.maskedPlaces) + u")"_s);

        const QString remove = u"word_remove"_s;
        QCoro::Task<OnbSession> removing = client.onbMask(sid, remove, extraWord, std::nullopt);
        answer = co_await std::move(removing);
        upload = uploadOf(answer);
        const bool left = std::any_of(upload.maskWords.begin(), upload.maskWords.end(),
                                      [](const OnbMaskWord& word) { return word.w == extraWord; });
        // The word must be gone from the list and its place must be uncovered; either one alone is
        // not enough.
        if (left || upload.maskedPlaces != placesAfterKeep)
            failures.append(u"mask: a removed word is still hidden (places "_s + QString::number(upload.maskedPlaces)
                            + u")"_s);

        const QString unkeep = u"unkeep"_s;
        QCoro::Task<OnbSession> unkeeping = client.onbMask(sid, unkeep, keptWord, nameKind);
        answer = co_await std::move(unkeeping);
        // keptWord is the only word this leg set to be kept, so the count has to fall back to
        // exactly 0.
        if (uploadOf(answer).maskedKept != 0)
            failures.append(u"mask: a word was not hidden again"_s);
    } catch (...) {
        // Failures gathered before the exception are returned along with it.
        failures.append(u"mask: "_s + V3Text::error(std::current_exception()));
        co_return failures;
    }

    // The engine holds an extra word to 60 characters, whatever the sheet lets through.
    try {
        // One character over the limit. Getting past the await means the engine took the word,
        // which is the failure here.
        const QString longWord = QString(61, u'あ');
        const QString add = u"word_add"_s;
        QCoro::Task<OnbSession> adding = client.onbMask(sid, add, longWord, nameKind);
        co_await std::move(adding);
        failures.append(u"mask: a word of 61 characters was accepted"_s);
    } catch (const APIError& refusal) {
        // A 400 is the expected outcome and records nothing; another code, or another kind of
        // exception, is reported.
        if (refusal.code != 400)
            failures.append(u"mask: "_s + V3Text::error(std::current_exception()));
    } catch (...) {
        failures.append(u"mask: "_s + V3Text::error(std::current_exception()));
    }
    co_return failures;
}
