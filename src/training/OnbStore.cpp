/*
 * Maps unsent input and remembered sessions onto flat user-defaults keys under one prefix, holding
 * no state of its own between calls. Drafts are keyed by session and piece, variants and paste
 * text by session, the pointer and recent list by language. A session id enters through
 * setLastSid, which uses sidsFor to keep older ids behind the new one. It leaves through dropSid,
 * which forget calls last, after removing the session's own input.
 */
#include "training/OnbStore.h"

#include "core/JsonRead.h"
#include "core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString prefix = u"rariz.kivo.vavad.onb."_s;
// Also the search prefix in dropSid, so the pointer keys of the other languages must keep starting
// with this text.
const QString pointerJa = u"rariz.kivo.vavad.onb.sid"_s;
const QString recentPrefix = u"rariz.kivo.vavad.onb.recent."_s;

QString pasteKey(const QString& sid)
{
    return prefix + u"paste."_s + sid;
}

QString variantsKey(const QString& sid)
{
    return prefix + u"variants."_s + sid;
}

// A decimal integer with an optional sign, nothing else.
std::optional<qint64> decimal(QStringView text)
{
    QStringView digits = text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked character by character because toLongLong also accepts surrounding spaces, which
    // would let a key such as " 3" through.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // A minus sign stays in the parsed text so that the smallest 64-bit value still fits; a number
    // out of range gives none.
    const qint64 value = text.startsWith(u'+') ? digits.toLongLong(&ok) : text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString OnbStore::draftKey(const QString& sid, qint64 idx)
{
    return prefix + u"draft."_s + sid + u'.' + QString::number(idx);
}

QString OnbStore::pointerKey(const QString& lang)
{
    // Japanese has no language suffix here, while recentKey adds one for every language: "ja"
    // gives onb.sid but onb.recent.ja.
    return lang == u"ja"_s ? pointerJa : pointerJa + u'.' + lang;
}

QString OnbStore::recentKey(const QString& lang)
{
    return recentPrefix + lang;
}

std::optional<QStringList> OnbStore::textList(const QString& key)
{
    const QJsonValue value = UserDefaults::json(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue item : value.toArray()) {
        // One element of another kind rejects the whole list, while an empty array gives an empty
        // list rather than none.
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

void OnbStore::setDraft(const QString& text, const QString& sid, qint64 idx)
{
    if (text.isEmpty())
        UserDefaults::remove(draftKey(sid, idx));
    else
        UserDefaults::setString(draftKey(sid, idx), text);
}

std::optional<QString> OnbStore::draft(const QString& sid, qint64 idx)
{
    return UserDefaults::string(draftKey(sid, idx));
}

void OnbStore::setPasteDraft(const QString& text, const QString& sid)
{
    if (text.trimmed().isEmpty())
        UserDefaults::remove(pasteKey(sid));
    else
        UserDefaults::setString(pasteKey(sid), text);
}

std::optional<QString> OnbStore::pasteDraft(const QString& sid)
{
    return UserDefaults::string(pasteKey(sid));
}

std::optional<QString> OnbStore::lastSid(const QString& lang)
{
    return UserDefaults::string(pointerKey(lang));
}

QStringList OnbStore::sidsFor(const QString& lang)
{
    QStringList sids;
    if (const std::optional<QString> pointer = lastSid(lang); pointer && !pointer->isEmpty())
        sids.append(*pointer);
    for (const QString& sid : textList(recentKey(lang)).value_or(QStringList())) {
        if (!sid.isEmpty() && !sids.contains(sid))
            sids.append(sid);
    }
    return sids;
}

void OnbStore::setLastSid(const std::optional<QString>& sid, const QString& lang)
{
    if (!sid) {
        UserDefaults::remove(pointerKey(lang));
        UserDefaults::remove(recentKey(lang));
        return;
    }
    // Read before the pointer is overwritten, so the previous pointer moves into the list even if
    // the stored list lacked it.
    QStringList rest = sidsFor(lang);
    rest.removeAll(*sid);
    UserDefaults::setString(pointerKey(lang), *sid);
    QJsonArray recent{*sid};
    // With the new id in front, seven older ones fit; of eight others the last falls off.
    for (const QString& older : rest.mid(0, recentLimit - 1))
        recent.append(older);
    UserDefaults::setJson(recentKey(lang), recent);
}

void OnbStore::dropSid(const QString& sid)
{
    for (const QString& key : UserDefaults::keys(pointerJa)) {
        if (UserDefaults::string(key) == sid)
            UserDefaults::remove(key);
    }
    for (const QString& key : UserDefaults::keys(recentPrefix)) {
        std::optional<QStringList> list = textList(key);
        if (!list || !list->contains(sid))
            continue;
        list->removeAll(sid);
        if (list->isEmpty())
            UserDefaults::remove(key);
        else
            UserDefaults::setJson(key, QJsonArray::fromStringList(*list));
    }
}

void OnbStore::forget(const QString& sid, qint64 upTo)
{
    // Found by their keys rather than counted up, so a huge piece count costs nothing.
    const QString drafts = prefix + u"draft."_s + sid + u'.';
    const qint64 highest = std::max<qint64>(upTo, 0);
    for (const QString& key : UserDefaults::keys(drafts)) {
        const QStringView index = QStringView(key).mid(drafts.size());
        bool plain = !index.isEmpty();
        for (const QChar c : index)
            plain = plain && c >= u'0' && c <= u'9';
        // The key search also finds sessions whose id extends this one: for "a", the draft key of
        // session "a.b", piece 3, leaves "b.3", which is not all digits and must stay.
        if (!plain)
            continue;
        bool ok = false;
        const qint64 idx = index.toLongLong(&ok);
        if (ok && idx <= highest)
            UserDefaults::remove(key);
    }
    UserDefaults::remove(variantsKey(sid));
    UserDefaults::remove(pasteKey(sid));
    dropSid(sid);
}

QMap<qint64, qint64> OnbStore::variants(const QString& sid)
{
    const QJsonValue stored = UserDefaults::json(variantsKey(sid));
    if (!stored.isObject())
        return {};
    const QJsonObject object = stored.toObject();
    QMap<qint64, qint64> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<qint64> value = JsonRead::whole<qint64>(it.value(), JsonRead::Bools::Refuse);
        // One value that is no whole number voids the whole map, whereas a key that is no decimal
        // only loses its own entry.
        if (!value)
            return {};
        if (const std::optional<qint64> idx = decimal(it.key()))
            out.insert(*idx, *value);
    }
    return out;
}

void OnbStore::setVariants(const QMap<qint64, qint64>& variants, const QString& sid)
{
    QJsonObject object;
    // Keys are written as plain decimals, the form decimal() reads back in variants; an empty map
    // is stored as an empty object.
    for (auto it = variants.begin(); it != variants.end(); ++it)
        object.insert(QString::number(it.key()), it.value());
    UserDefaults::setJson(variantsKey(sid), object);
}
