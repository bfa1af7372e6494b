// The onboarding store's rules, proved on the real user defaults through the store's own
// operations: ordering, the limit of eight, one list per writing language, dropping and
// forgetting, and what an older version stored.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "core/UserDefaults.h"
#include "training/OnbStore.h"

using namespace Qt::StringLiterals;

// The steps build on one another: each starts from the lists the one before left, so their order
// matters. The first needs an empty store, which run() provides by clearing the keys beforehand.
void AccountSwitchSelftest::storeTable()
{
    const QString ja = u"ja"_s;
    const QString en = u"en"_s;
    const auto remember = [](const QString& sid, const QString& lang) { OnbStore::setLastSid(sid, lang); };

    remember(u"onb-1"_s, ja);
    remember(u"onb-2"_s, ja);
    remember(u"onb-3"_s, ja);
    check(OnbStore::sidsFor(ja) == QStringList{u"onb-3"_s, u"onb-2"_s, u"onb-1"_s}
              && OnbStore::lastSid(ja) == u"onb-3"_s,
          u"store: the sessions remembered for a language are kept, the latest first (the pointer is the first)"_s);

    // The list was onb-3, onb-2, onb-1; the last entry moves to the front and the other two keep
    // their order.
    remember(u"onb-1"_s, ja);
    check(OnbStore::sidsFor(ja) == QStringList{u"onb-1"_s, u"onb-3"_s, u"onb-2"_s},
          u"store: a session that is remembered again moves to the front and is not listed twice"_s);

    remember(u"en-1"_s, en);
    check(OnbStore::sidsFor(en) == QStringList{u"en-1"_s} && OnbStore::lastSid(en) == u"en-1"_s
              && OnbStore::lastSid(ja) == u"onb-1"_s,
          u"store: each writing language has its own list"_s);

    // Ten more on top of the three already there: cap-9 down to cap-2 fill the eight places, while
    // cap-0, cap-1 and the three onb sessions fall out.
    for (int i = 0; i < 10; ++i)
        remember(u"cap-"_s + QString::number(i), ja);
    const QStringList capped = OnbStore::sidsFor(ja);
    // The text is built even when the check holds or the list is empty, hence the isEmpty() guards
    // around first() and last().
    check(capped.size() == OnbStore::recentLimit && capped.first() == u"cap-9"_s && capped.last() == u"cap-2"_s,
          u"store: eight are kept, the oldest go ("_s + QString::number(capped.size()) + u": "_s
              + (capped.isEmpty() ? u"-"_s : capped.first()) + u".."_s + (capped.isEmpty() ? u"-"_s : capped.last())
              + u")"_s);

    // Drops the front entry, which is also the pointer, so both have to change; eight less one
    // leaves seven.
    OnbStore::dropSid(u"cap-9"_s);
    const QStringList dropped = OnbStore::sidsFor(ja);
    check(!dropped.contains(u"cap-9"_s) && dropped.size() == 7 && OnbStore::lastSid(ja) != u"cap-9"_s,
          u"store: a session that is over is dropped from the list and from the pointer"_s);

    // The English list still holds en-1 from the step above, which shows that the clearing stays
    // within one language.
    OnbStore::setLastSid(std::nullopt, ja);
    check(OnbStore::sidsFor(ja).isEmpty() && !OnbStore::lastSid(ja) && OnbStore::sidsFor(en) == QStringList{u"en-1"_s},
          u"store: no session clears that language's pointer and list, and only that language's"_s);

    // Written straight to the key instead of through setLastSid, which gives a pointer with no
    // list beside it; the Japanese list was emptied just above.
    UserDefaults::setString(u"rariz.kivo.vavad.onb.sid"_s, u"onb-old"_s);
    OnbStore::setDraft(u"書きかけ"_s, u"onb-old"_s, 3);
    check(OnbStore::sidsFor(ja) == QStringList{u"onb-old"_s}
              && UserDefaults::string(OnbStore::draftKey(u"onb-old"_s, 3)) == u"書きかけ"_s,
          u"store: what an older version kept reads as a list of the pointer"_s);

    // The old pointer was never in a stored list, so it has to be carried over before the new
    // session takes its place.
    remember(u"onb-new"_s, ja);
    check(OnbStore::sidsFor(ja) == QStringList{u"onb-new"_s, u"onb-old"_s},
          u"store: the old pointer is kept behind the new one"_s);

    // The 3 matches the number the draft was stored under above, so draftKey names the same entry.
    OnbStore::forget(u"onb-old"_s, 3);
    check(OnbStore::sidsFor(ja) == QStringList{u"onb-new"_s} && !UserDefaults::contains(OnbStore::draftKey(u"onb-old"_s, 3)),
          u"store: forgetting a session takes it out of the list too, with its drafts"_s);

    // One session in both lists: dropSid takes no language and so has to look through each of
    // them.
    remember(u"both-1"_s, ja);
    remember(u"both-1"_s, en);
    OnbStore::dropSid(u"both-1"_s);
    check(!OnbStore::sidsFor(ja).contains(u"both-1"_s) && !OnbStore::sidsFor(en).contains(u"both-1"_s),
          u"store: a session that is over is dropped from every language's list"_s);
}
