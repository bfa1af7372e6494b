// The stub engine's answers: the onboarding, training, history and key-point routes with the
// per-account rules the account-switch checks test the application against.
#include "selfcheck/shared/StubEngine.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

constexpr int ok = 200;
constexpr int forbidden = 403;
constexpr int notFound = 404;
constexpr int conflict = 409;
constexpr int serverError = 500;
constexpr int unavailable = 503;

// Added to the counter to make the number that ends a session id: a counter of 1 gives 2101.
constexpr int sessionBase = 2100;
// Sent by the tasks, session and piece answers alike, so the application reads one target wherever
// it looks.
constexpr int sessionTarget = 2000;
// What one import adds to a record. Its 4000 characters pass the target of 2000 at once, while
// each import also counts as five pieces.
constexpr int importPieces = 5;
constexpr int importChars = 4000;
constexpr int importUnits = 10;

const QString accountPageForConsent = u"https://kivo.rariz.jp/account?consent=1"_s;

// Leaves the hold null. Only answer() attaches one, after the route has run, so a route never
// decides whether its reply waits.
StubEngine::Answer reply(int code, QJsonObject json)
{
    return StubEngine::Answer{code, std::move(json), nullptr};
}

// One body for a call that no route knows and for a session that open() does not give, so the two
// cannot be told apart by the reply.
StubEngine::Answer gone()
{
    return reply(notFound, {{u"error"_s, u"status_error_generic"_s}});
}

// The 503 of the calls refused while the account loads. The history and key-point reads answer 200
// with "account_loading" instead when they get as far as their route.
StubEngine::Answer accountLoading()
{
    return reply(unavailable, {{u"error"_s, u"onb_account_loading"_s}});
}

// Fixed apart from "write_route", which follows the caller's flag; the target is the same constant
// the session answers use.
QJsonObject tasksAnswer(bool writeRoute)
{
    const QJsonObject units{
        {u"lang"_s, u"ja"_s},
        {u"unit"_s, u"chars"_s},
        {u"rewrite"_s, QJsonObject{{u"min"_s, 50}, {u"max"_s, 30000}}},
        {u"onb"_s, QJsonObject{{u"target"_s, sessionTarget}, {u"piece_min"_s, 100}, {u"warmup_min"_s, 150},
                               {u"task_min"_s, 180}}},
        {u"upload"_s, QJsonObject{{u"min_any"_s, 8000}, {u"min_full"_s, 8000}, {u"cap"_s, 200000},
                                  {u"write_route"_s, writeRoute}}},
    };
    return {
        {u"uses"_s, QJsonArray{QJsonObject{{u"id"_s, u"mail"_s}, {u"label"_s, u"L"_s}, {u"len"_s, 300}}}},
        {u"scenes"_s, QJsonArray{u"S0"_s, u"S1"_s}},
        {u"warmup"_s, QJsonObject{{u"prompt"_s, u"wp"_s}}},
        {u"tasks"_s, QJsonArray{QJsonObject{{u"prompt"_s, u"p1"_s}}, QJsonObject{{u"prompt"_s, u"p2"_s}}}},
        {u"lang"_s, u"ja"_s},
        {u"units"_s, units},
    };
}

// One field that takes a single value and one that takes several, so both kinds are covered. The
// labels are null and "labels" is false.
QJsonObject schemaAnswer()
{
    // The number ends each text, so a field can be recognised by what it shows: "1" gives the name
    // "n1", the hint "h1" and the example "e1".
    const auto field = [](const QString& id, bool multi, const QString& n) {
        return QJsonObject{{u"id"_s, id},
                           {u"label"_s, QJsonValue::Null},
                           {u"multi"_s, multi},
                           {u"name"_s, u"n"_s + n},
                           {u"hint"_s, u"h"_s + n},
                           {u"example"_s, u"e"_s + n}};
    };
    return {{u"use"_s, u"work_mail"_s},
            {u"current_use"_s, u"work_mail"_s},
            {u"labels"_s, false},
            {u"fields"_s, QJsonArray{field(u"party"_s, false, u"1"_s), field(u"points"_s, true, u"2"_s)}}};
}

// The texts are derived from the id, so a row shows which entry it came from: the id "a1" gives
// "in-a1" and "out-a1".
QJsonObject historyRow(const QString& id)
{
    return {{u"at"_s, 1.0},           {u"id"_s, id},        {u"input"_s, u"in-"_s + id},
            {u"output"_s, u"out-"_s + id}, {u"warns"_s, QJsonArray()}, {u"regen"_s, 0}};
}

// The way back from kpValuesFrom(): the outer key is the use, the inner key the field. A use
// without fields stays in the answer as an empty object.
QJsonObject kpValuesJson(const QMap<QString, QMap<QString, QString>>& values)
{
    QJsonObject out;
    for (auto use = values.constBegin(); use != values.constEnd(); ++use) {
        QJsonObject fields;
        for (auto field = use->constBegin(); field != use->constEnd(); ++field)
            fields.insert(field.key(), *field);
        out.insert(use.key(), fields);
    }
    return out;
}

// "values" when it is an object whose values are objects of strings, else empty.
QMap<QString, QMap<QString, QString>> kpValuesFrom(const QJsonValue& value)
{
    // All or nothing: a single value of the wrong kind drops what was already read. {"mail":
    // {"party": "x", "points": 3}} gives an empty map, not one with "party" alone.
    QMap<QString, QMap<QString, QString>> out;
    if (!value.isObject())
        return {};
    const QJsonObject uses = value.toObject();
    for (auto use = uses.constBegin(); use != uses.constEnd(); ++use) {
        if (!use->isObject())
            return {};
        const QJsonObject fields = use->toObject();
        QMap<QString, QString> texts;
        for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
            if (!field->isString())
                return {};
            texts.insert(field.key(), field->toString());
        }
        out.insert(use.key(), texts);
    }
    return out;
}

} // namespace

// Built anew from the record at each call, so the routes that change a record answer with the
// change already in it.
QJsonObject StubEngine::session(const StubRecord& record)
{
    QJsonArray pieces;
    // The record keeps only how many pieces there are, not their texts, so each one is sent as the
    // same placeholder.
    for (int i = 0; i < record.pieces; ++i)
        pieces.append(QJsonObject{{u"text"_s, u"…"_s}});
    QJsonArray files;
    for (qsizetype i = 0; i < record.files.size(); ++i) {
        // "n" counts from 1 while the list counts from 0. Every file has the same size, whatever
        // its name.
        files.append(QJsonObject{{u"n"_s, static_cast<int>(i + 1)},
                                 {u"name"_s, record.files.at(i)},
                                 {u"type"_s, u"txt"_s},
                                 {u"units"_s, importUnits},
                                 {u"chars"_s, importChars}});
    }
    // The import totals follow from the number of files: two files give 20 units and 8000
    // characters. "chars" above also holds the typed pieces, so it can be larger than the import's
    // count.
    const auto n = static_cast<int>(record.files.size());
    return {
        {u"id"_s, record.sid},
        {u"use"_s, record.use},
        {u"route"_s, record.route ? QJsonValue(*record.route) : QJsonValue(QJsonValue::Null)},
        {u"pieces"_s, pieces},
        {u"chars"_s, record.chars},
        {u"target"_s, sessionTarget},
        {u"lang"_s, record.lang},
        {u"started"_s, 1.0},
        {u"files"_s, files},
        {u"import"_s, QJsonObject{{u"units"_s, importUnits * n}, {u"chars"_s, importChars * n},
                                  {u"counted_chars"_s, importChars * n}, {u"min_any"_s, sessionTarget}}},
    };
}

// The order matters: first the loading refusal, then the planned failure, then the route, the log
// entry and the hold. A call stopped by one of the first two changes no record and leaves a
// waiting hold in place. The lock is kept throughout, so route() and session() read and change the
// shared state under it.
StubEngine::Answer StubEngine::answer(const QString& method, const QString& path,
                                      const QMap<QString, QString>& query, const QJsonObject& body)
{
    std::lock_guard lock(m_lock);
    const QString call = method + u' ' + path;
    // The query goes before the body. A body "sid" that is not a string counts as none, and the
    // log then keeps an empty optional.
    std::optional<QString> sid;
    if (query.contains(u"sid"_s))
        sid = query.value(u"sid"_s);
    else if (body.value(u"sid"_s).isString())
        sid = body.value(u"sid"_s).toString();

    // Only the listed calls can be refused here. m_loading refuses without counting;
    // m_learningAnswers refuses that many calls and then lets them through. With 2 and no
    // m_learningCall, the next two listed calls get 503 and the third goes on.
    if (loadingCalls().contains(call)) {
        bool refuse = m_loading;
        if (!refuse && m_learningAnswers > 0 && (!m_learningCall || *m_learningCall == call)) {
            --m_learningAnswers;
            refuse = true;
        }
        if (refuse) {
            m_log.append({m_account, call, sid, unavailable});
            return accountLoading();
        }
    }
    // Counts down only for the one call it names, and only when the loading refusal above has let
    // that call pass, so a 503 does not use up a planned 500.
    if (m_failCount > 0 && m_failCall && *m_failCall == call) {
        --m_failCount;
        m_log.append({m_account, call, sid, serverError});
        return reply(serverError, {{u"error"_s, u"status_error_generic"_s}});
    }

    // Starts as the request's sid. The start route replaces it with the id it has just made, which
    // the request could not know.
    std::optional<QString> loggedSid = sid;
    Answer out = route(call, sid, body, &loggedSid);
    m_log.append({m_account, call, loggedSid, out.code});
    // The route has run and the call is logged by now, so a held reply delays only the answer, not
    // its effect. The method must be equal, but the path only has to begin with the hold's:
    // "/api/onb" also catches "/api/onb/tasks".
    if (m_hold && m_hold->method == method && path.startsWith(m_hold->path)) {
        // The hold moves into this answer and is cleared here, so it catches one reply; the next
        // matching call goes out at once unless a new hold is set.
        out.hold = std::move(m_hold);
        m_hold.reset();
    }
    return out;
}

// Expects the lock to be held and `loggedSid` not to be null. Calls that need no open session come
// first; what is left must be a session route and pass open().
StubEngine::Answer StubEngine::route(const QString& call, const std::optional<QString>& sid,
                                     const QJsonObject& body, std::optional<QString>* loggedSid)
{
    if (call == "GET /api/onb/tasks"_L1)
        return reply(ok, tasksAnswer(m_writeRoute));
    if (call == "POST /api/onb/start"_L1) {
        // Counted up before use, so each start gets a new id, and the record belongs to the
        // account of this moment, or to none when nobody is signed in.
        ++m_counter;
        StubRecord made;
        made.sid = u"onb-20261005-"_s + QString::number(m_counter + sessionBase);
        made.owner = m_account;
        made.lang = body.value(u"lang"_s).isString() ? body.value(u"lang"_s).toString() : u"ja"_s;
        m_records.insert(made.sid, made);
        *loggedSid = made.sid;
        return reply(ok, {{u"sid"_s, made.sid}});
    }
    // A session that open() does not give is no error here: the answer is 200 with the state
    // "none", and the sid comes back as it was asked, or empty.
    if (call == "GET /api/train/status"_L1) {
        const std::optional<QString> opened = open(sid);
        return reply(ok, {{u"state"_s, opened ? m_records.value(*opened).train : u"none"_s},
                          {u"sid"_s, sid.value_or(QString())}});
    }
    // While loading, the empty list carries a flag that tells it from an account without history.
    // With no account the list is empty and has no flag.
    if (call == "GET /api/history"_L1) {
        if (m_loading)
            return reply(ok, {{u"items"_s, QJsonArray()}, {u"account_loading"_s, true}});
        QJsonArray items;
        if (m_account) {
            for (const QString& id : m_histories.value(*m_account))
                items.append(historyRow(id));
        }
        return reply(ok, {{u"items"_s, items}});
    }
    // Clears the account's key-point values along with its history. Without an account nothing
    // changes, yet the answer is still ok.
    if (call == "POST /api/history/clear"_L1) {
        if (m_loading)
            return accountLoading();
        if (m_account) {
            m_histories.insert(*m_account, {});
            m_kpStore.remove(*m_account);
        }
        return reply(ok, {{u"ok"_s, true}, {u"items"_s, QJsonArray()}});
    }
    if (call == "GET /api/kp/schema"_L1)
        return reply(ok, schemaAnswer());
    // The counts fit the fixed text: "- stub" is six characters on one line.
    if (call == "POST /api/kp/assemble"_L1)
        return reply(ok, {{u"text"_s, u"- stub"_s}, {u"chars"_s, 6}, {u"lines"_s, 1}, {u"blocks"_s, 1}});
    // "owner" names the account the values belong to; a later save has to send the same name back.
    if (call == "GET /api/kp/values"_L1) {
        if (m_loading)
            return reply(ok, {{u"values"_s, QJsonObject()}, {u"account_loading"_s, true}});
        if (!m_account)
            return reply(ok, {{u"values"_s, QJsonObject()}, {u"owner"_s, QJsonValue::Null}});
        return reply(ok, {{u"values"_s, kpValuesJson(m_kpStore.value(*m_account))}, {u"owner"_s, *m_account}});
    }
    if (call == "POST /api/kp/values"_L1) {
        if (m_loading)
            return accountLoading();
        if (!m_account)
            return reply(ok, {{u"ok"_s, true}, {u"saved"_s, false}});
        const QJsonValue owner = body.value(u"owner"_s);
        // Values read under one account and saved after a switch to another are refused with 409,
        // so they never land in the new account's store.
        if (!owner.isString() || owner.toString() != *m_account)
            return reply(conflict, {{u"error"_s, u"kp_values_owner_changed"_s}});
        const auto values = kpValuesFrom(body.value(u"values"_s));
        // An empty map removes the account's entry, and a malformed "values" ends here too, since
        // it is read as empty. A use with no fields still counts as content and is stored.
        if (values.isEmpty())
            m_kpStore.remove(*m_account);
        else
            m_kpStore.insert(*m_account, values);
        return reply(ok, {{u"ok"_s, true}, {u"saved"_s, true}});
    }

    // The session routes: another account's session looks exactly like a missing one.
    static const QStringList sessionRoutes{u"GET /api/onb/session"_s, u"POST /api/onb/use"_s,
                                           u"POST /api/onb/route"_s,  u"POST /api/onb/piece"_s,
                                           u"POST /api/onb/import"_s, u"POST /api/train"_s};
    // Every call in the list needs its own branch below, except the last: a call that matches none
    // of them is handled as "POST /api/train".
    if (!sessionRoutes.contains(call))
        return gone();
    const std::optional<QString> opened = open(sid);
    if (!opened)
        return gone();
    // A reference into the store, so the branches below change the kept record itself and later
    // calls see it.
    StubRecord& record = m_records[*opened];
    if (call == "GET /api/onb/session"_L1)
        return reply(ok, session(record));
    if (call == "POST /api/onb/use"_L1) {
        record.use = body.value(u"use"_s).toString();
        return reply(ok, {{u"ok"_s, true}});
    }
    if (call == "POST /api/onb/route"_L1) {
        const QJsonValue route = body.value(u"route"_s);
        // Anything but a string clears the route, and the session answer then sends null.
        record.route = route.isString() ? std::optional<QString>(route.toString()) : std::nullopt;
        return reply(ok, session(record));
    }
    if (call == "POST /api/onb/piece"_L1) {
        // The piece counts even without a text. Characters are counted as code points, so one
        // outside the basic plane, two units in a QString, adds 1.
        ++record.pieces;
        const QJsonValue text = body.value(u"text"_s);
        if (text.isString())
            record.chars += static_cast<int>(text.toString().toUcs4().size());
        return reply(ok, {{u"ok"_s, true}, {u"chars"_s, record.chars}, {u"target"_s, sessionTarget},
                          {u"n"_s, record.pieces}});
    }
    if (call == "POST /api/onb/import"_L1) {
        // The name carries the record's owner, so a file list shows whose session it is; "-"
        // stands for a session made without an account.
        record.files.append(u"mail-of-"_s + record.owner.value_or(u"-"_s) + u".txt"_s);
        record.pieces += importPieces;
        record.chars += importChars;
        return reply(ok, session(record));
    }
    // "POST /api/train"
    if (m_account && m_noConsent.contains(*m_account)) {
        // Refused before the state is set, so the session's training state stays as it was and the
        // status route keeps reporting it.
        return reply(forbidden, {{u"error"_s, u"policy_consent_required"_s},
                                 {u"sid"_s, *opened},
                                 {u"account_url"_s, accountPageForConsent}});
    }
    // No route moves the state on from here, so the status keeps answering "running" for this
    // session.
    record.train = u"running"_s;
    return reply(ok, {{u"ok"_s, true}});
}
