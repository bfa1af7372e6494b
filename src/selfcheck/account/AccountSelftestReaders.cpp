/*
 * Builds JSON texts for the account self-test and runs two tables against the readers of the
 * status and account answers. A status row goes through parse and StatusSnapshot::fromJson into
 * the shared AppModel, whose isCloud is compared along with the parsed fields; an account row
 * stops at AccountInfo::fromJson. In both tables a row without an expectation has to be refused.
 * Mismatches are gathered as messages, so one wrong row does not hide the next.
 */
#include "selfcheck/account/AccountSelftest.h"
#include "selfcheck/shared/CheckText.h"

#include "core/Boot.h"
#include "core/NativeLog.h"
#include "engine/answers/AccountInfo.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

using CheckText::flag;

// Reaches no real person.
const QString sampleEmail = u"selftest@kivo.invalid"_s;

// Keeps an absent flag apart from false in the failure messages.
QString flagOrNil(const std::optional<bool>& value)
{
    return flag(value, u"nil"_s);
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(u"nil"_s);
}

} // namespace

// An empty text gives no element and "1, 2" gives two, so both are refused. The text "null" gives
// one element: the result then holds a JSON null, which is not the same as nullopt, and the reader
// behind it has to turn it down.
std::optional<QJsonValue> AccountSelftest::parse(const QString& text)
{
    // The document reader takes only objects and arrays; inside a one-element array every JSON
    // value reads, and anything that is not exactly one value leaves more or fewer elements.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(u"["_s.append(text).append(u"\n]"_s).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

// The extra text is pasted in just before the closing brace, so it has to be empty or begin with a
// comma, as in , "engine": "local". Nothing is escaped: state and error must not contain quotes or
// backslashes. Without an error the field is still written, as a bare null.
QString AccountSelftest::status(const QString& extra, const QString& state, const std::optional<QString>& error)
{
    const QString errorValue = error ? u"\""_s + *error + u"\""_s : u"null"_s;
    return u"{\"state\": \""_s + state + u"\", \"stage\": \"ready\", \"model_ok\": true, "
           u"\"ckpt_date\": \"2026-09-23\", \"port\": 8951, \"mock\": true, \"queue\": 0, \"error\": "_s
        + errorValue
        + u", \"profile\": {\"sid\": \"default\", \"date\": \"2026-09-22\"}, \"profiles\": [\"default\"]"_s + extra
        + u"}"_s;
}

// A code from Boot wins over the environment variable, which is looked at only when Boot has none.
std::optional<QString> AccountSelftest::accountCode()
{
    if (const std::optional<QString> given = Boot::accountCode())
        return given;
    const QString fromEnvironment = qEnvironmentVariable(accountCodeVariable);
    // An unset variable and one set to nothing both read as an empty string, so both count as no
    // code.
    if (fromEnvironment.isEmpty())
        return std::nullopt;
    return fromEnvironment;
}

// An absent store name compares unequal to both words and gives false, as does a name in another
// spelling or case.
bool AccountSelftest::liveMayChangeSignIn(const std::optional<QString>& tokenStore)
{
    return tokenStore == u"file"_s || tokenStore == u"test"_s;
}

// The rows pin how forgiving the status reader is. A wrongly typed engine or signed_in reads as
// absent while the rest of the answer stands, but an answer without model_ok, or one that is no
// object, is refused whole. The cloud column is true just for the exact word "cloud", and asks is
// true just where that engine comes with the state error and the sign-in key.
QList<AccountSelftest::StatusCase> AccountSelftest::statusCases()
{
    const QString cloudOut = u", \"engine\": \"cloud\", \"account\": {\"signed_in\": false}"_s;
    const QString cloudIn = u", \"engine\": \"cloud\", \"account\": {\"signed_in\": true}"_s;
    const QString signin = u"status_error_signin"_s;
    // Wrapping the values in an optional separates two meanings of empty: a row whose expect is
    // nullopt must not parse at all, while a nullopt inside StatusExpect means the answer parsed
    // and that field was absent.
    const auto expect = [](std::optional<QString> engine, bool cloud, std::optional<bool> signedIn, bool asks) {
        return std::optional<StatusExpect>(StatusExpect{std::move(engine), cloud, signedIn, asks});
    };
    return {
        {u"v2 server (no engine, no account)"_s, status({}, u"ready"_s, {}), expect({}, false, {}, false)},
        {u"signin key from a server with no engine"_s, status({}, u"error"_s, signin), expect({}, false, {}, false)},
        {u"v9 local, no account"_s, status(u", \"engine\": \"local\""_s, u"ready"_s, {}),
         expect(u"local"_s, false, {}, false)},
        {u"v9 local, account signed out"_s,
         status(u", \"engine\": \"local\", \"account\": {\"signed_in\": false}"_s, u"ready"_s, {}),
         expect(u"local"_s, false, false, false)},
        {u"cloud, signed out, asking"_s, status(cloudOut, u"error"_s, signin), expect(u"cloud"_s, true, false, true)},
        {u"cloud, signed in, ready"_s, status(cloudIn, u"ready"_s, {}), expect(u"cloud"_s, true, true, false)},
        {u"cloud, cut off from the account service"_s, status(cloudIn, u"error"_s, u"status_error_network"_s),
         expect(u"cloud"_s, true, true, false)},
        {u"cloud, asking, account missing"_s, status(u", \"engine\": \"cloud\""_s, u"error"_s, signin),
         expect(u"cloud"_s, true, {}, true)},
        {u"cloud, account not an object"_s, status(u", \"engine\": \"cloud\", \"account\": true"_s, u"ready"_s, {}),
         expect(u"cloud"_s, true, {}, false)},
        {u"cloud, signed_in not a bool"_s,
         status(u", \"engine\": \"cloud\", \"account\": {\"signed_in\": \"yes\"}"_s, u"ready"_s, {}),
         expect(u"cloud"_s, true, {}, false)},
        {u"engine not a string"_s, status(u", \"engine\": 1, \"account\": {\"signed_in\": true}"_s, u"ready"_s, {}),
         expect({}, false, true, false)},
        {u"engine spelled CLOUD"_s, status(u", \"engine\": \"CLOUD\""_s, u"error"_s, signin),
         expect(u"CLOUD"_s, false, {}, false)},
        {u"no model_ok (not our server)"_s,
         u"{\"state\": \"ready\", \"engine\": \"cloud\", \"account\": {\"signed_in\": true}}"_s, std::nullopt},
        {u"not an object"_s, u"[]"_s, std::nullopt},
    };
}

QStringList AccountSelftest::checkStatusParsing()
{
    QStringList failures;
    // Each status read is handed to the model, whose own answer is the cloud column; the status it
    // held before comes back at the end.
    AppModel& model = AppModel::shared();
    // This is a copy by value, taken before the loop because each row that parses replaces the
    // model's status.
    const std::optional<StatusSnapshot> held =
        model.status() ? std::optional<StatusSnapshot>(*model.status()) : std::nullopt;
    const QList<StatusCase> cases = statusCases();
    for (const StatusCase& row : cases) {
        const std::optional<QJsonValue> json = parse(row.json);
        const std::optional<StatusSnapshot> read = json ? StatusSnapshot::fromJson(*json) : std::nullopt;
        const QString topic = u"status ["_s + row.label + u"]"_s;
        // Rows that must be refused end here, before the model is touched.
        if (!row.expect) {
            if (read)
                failures.append(topic + u" parsed; it should not"_s);
            continue;
        }
        if (!read) {
            failures.append(topic + u" did not parse"_s);
            continue;
        }
        const StatusExpect& want = *row.expect;
        // The model has to take the status in before isCloud is asked, or the answer would belong
        // to the row before.
        model.ingestStatusForSelftest(read);
        const bool cloud = model.isCloud();
        // Comparing the optionals themselves makes an absent signed_in differ from false: the
        // signed-out local row expects false, the local row without an account expects nullopt.
        if (read->engine != want.engine || cloud != want.cloud || read->signedIn != want.signedIn
            || read->asksForSignIn() != want.asks) {
            failures.append(topic + u" = engine "_s + text(read->engine) + u" cloud "_s + flag(cloud)
                            + u" signedIn "_s + flagOrNil(read->signedIn) + u" asks "_s + flag(read->asksForSignIn())
                            + u"; expected "_s + text(want.engine) + u" "_s + flag(want.cloud) + u" "_s
                            + flagOrNil(want.signedIn) + u" "_s + flag(want.asks));
        }
        // Each row that gets this far was built by status, which writes one profile named default.
        // An odd engine or account must not cost the reader that list.
        const bool profilesKept = read->profiles.size() == 1 && read->profiles.first().sid == u"default"_s
            && read->profile && read->profile->sid == u"default"_s;
        if (!profilesKept)
            failures.append(topic + u" lost its profiles"_s);
    }
    // The loop leaves a row early with continue and not with return, so this line is reached after
    // mismatches too. If the model held no status before, it gets nullopt back.
    model.ingestStatusForSelftest(held);
    NativeLog::write(prefix + u"status table "_s + QString::number(statusCases().size()) + u" rows, "_s
                     + QString::number(failures.size()) + u" wrong"_s);
    return failures;
}

// This reader is stricter than the status reader about signed_in: the string "true" or a missing
// field refuses the whole answer, where a status would go on without it. An email that is null or
// missing is accepted and stays absent.
QStringList AccountSelftest::checkAccountParsing()
{
    struct Row
    {
        QString json;
        std::optional<AccountInfo> expect;
    };
    const QList<Row> rows{
        {u"{\"signed_in\": false}"_s, AccountInfo{false, std::nullopt}},
        {u"{\"signed_in\": true, \"email\": \""_s + sampleEmail + u"\"}"_s, AccountInfo{true, sampleEmail}},
        {u"{\"signed_in\": true, \"email\": null}"_s, AccountInfo{true, std::nullopt}},
        {u"{\"signed_in\": \"true\"}"_s, std::nullopt},
        {u"{\"email\": \""_s + sampleEmail + u"\"}"_s, std::nullopt},
        {u"{}"_s, std::nullopt},
        {u"[]"_s, std::nullopt},
        {u"null"_s, std::nullopt},
    };
    QStringList failures;
    for (const Row& row : rows) {
        const std::optional<QJsonValue> json = parse(row.json);
        const std::optional<AccountInfo> read = json ? AccountInfo::fromJson(*json) : std::nullopt;
        if (!row.expect) {
            if (read)
                failures.append(u"account "_s + row.json + u" parsed; it should not"_s);
        } else if (!read) {
            failures.append(u"account "_s + row.json + u" did not parse"_s);
        } else if (*read != *row.expect) {
            // Both values exist here, so the whole structs are compared and a wrong email fails
            // the row even when signed_in is right.
            failures.append(u"account "_s + row.json + u" read as "_s + flag(read->signedIn) + u" "_s
                            + text(read->email));
        }
    }
    // The 8 is part of the text and has to change along with the table; the status table above
    // logs its real size.
    NativeLog::write(prefix + u"account table 8 rows, "_s + QString::number(failures.size()) + u" wrong"_s);
    return failures;
}
