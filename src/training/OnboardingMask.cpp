// Masking of names in the uploaded writing: found names kept or hidden again, the user's own
// words added and removed, and how often a word still occurs.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "training/SessionCall.h"

using namespace Qt::StringLiterals;

// The gate shared by the three mask changes. A call without a session, outside the upload phase,
// or during an import, a send or another mask change returns at once, and its done is dropped
// uncalled.
void Onboarding::runMask(const QString& label, SessionChange call, std::function<void()> done)
{
    if (!m_sid || m_phase != Phase::Upload || m_importing || m_sending || m_maskBusy)
        return;
    const int ticket = markBusy(Busy::Masking);
    setRefusalKey(std::nullopt);
    DetachedTask::start(u"mask change"_s,
                        sendChange(Busy::Masking, label, std::move(call), std::move(done), m_epoch, *m_sid, ticket));
}

void Onboarding::keepMasked(const OnbMaskedItem& item, bool keep)
{
    const QString op = keep ? u"keep"_s : u"unkeep"_s;
    // Any kind but "company" goes back as a name.
    const QString kind = item.kind == u"company"_s ? item.kind : u"name"_s;
    // Copied out of the item because the call runs later in a coroutine, when the caller's
    // reference may no longer hold.
    const QString word = item.w;
    runMask(u"mask "_s + op,
            [op, word, kind](Backend& client, QString sid) { return client.onbMask(sid, op, word, kind); }, {});
}

void Onboarding::addMaskWord(const QString& word, const QString& kind, std::function<void()> done)
{
    runMask(u"mask word_add"_s,
            [word, kind](Backend& client, QString sid) { return client.onbMask(sid, u"word_add"_s, word, kind); },
            std::move(done));
}

void Onboarding::removeMaskWord(const OnbMaskWord& word)
{
    const QString w = word.w;
    const QString kind = word.kind;
    runMask(u"mask word_remove"_s,
            [w, kind](Backend& client, QString sid) { return client.onbMask(sid, u"word_remove"_s, w, kind); }, {});
}

// Nullopt means no answer: no session in the upload phase, or a call that gave no value. A count
// of 0 is a real answer. Nothing of this object is read after the await, so no guard on it is
// kept.
QCoro::Task<std::optional<qint64>> Onboarding::maskedLeft(QString word)
{
    const QPointer<Backend> client = host.client();
    if (!m_sid || !client || m_phase != Phase::Upload)
        co_return std::nullopt;
    const QString sid = *m_sid;
    const SessionCall::Call<qint64> call = [sid, word](Backend& c) { return c.onbMaskFind(sid, word); };
    const CallEnd<qint64> end = co_await SessionCall::settle<qint64>(client, call);
    co_return end.value;
}
