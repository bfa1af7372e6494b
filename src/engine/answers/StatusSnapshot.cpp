/*
 * Turns one status answer into a snapshot, and tells from it whether the user has to sign in. A
 * single gate decides whether the answer counts as a status at all; past it, a field that can't be
 * read takes a default or stays unset without spoiling the rest. Nested values go to the readers
 * of their own types, and list or map entries those refuse are left out.
 */
#include "engine/answers/StatusSnapshot.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

std::optional<StatusSnapshot> StatusSnapshot::fromJson(const QJsonValue& json)
{
    const std::optional<QJsonObject> found = JsonRead::object(json);
    // Presence alone is tested here; a model_ok that can't be read as a flag passes and becomes
    // false below.
    if (!found || !found->contains("model_ok"_L1))
        return std::nullopt;
    const QJsonObject& o = *found;

    StatusSnapshot s;
    s.state = JsonRead::text(o, "state"_L1).value_or(u"idle"_s);
    s.stage = JsonRead::text(o, "stage"_L1);
    s.modelOK = JsonRead::flag(o, "model_ok"_L1).value_or(false);
    s.ckptDate = JsonRead::text(o, "ckpt_date"_L1);
    s.port = JsonRead::whole<int>(o, "port"_L1);
    s.mock = JsonRead::flag(o, "mock"_L1).value_or(false);
    s.queue = JsonRead::whole<int>(o, "queue"_L1).value_or(0);
    s.errorKey = JsonRead::text(o, "error"_L1);
    s.profile = ProfileRef::fromJson(o.value("profile"_L1));
    if (const std::optional<QJsonArray> profiles = JsonRead::list(o, "profiles"_L1)) {
        for (const QJsonValue& element : *profiles) {
            if (std::optional<ProfileRef> ref = ProfileRef::fromJson(element))
                s.profiles.append(std::move(*ref));
        }
    }
    s.engine = JsonRead::text(o, "engine"_L1);
    if (const std::optional<QJsonObject> account = JsonRead::object(o, "account"_L1)) {
        const QJsonValue signedIn = account->value("signed_in"_L1);
        s.signedIn = JsonRead::flag(signedIn);
    }
    s.writingLang = JsonRead::text(o, "lang"_L1);
    if (const std::optional<QJsonObject> styles = JsonRead::object(o, "styles"_L1)) {
        for (auto it = styles->begin(); it != styles->end(); ++it) {
            if (std::optional<ProfileRef> ref = ProfileRef::fromJson(it.value()))
                s.styles.insert(it.key(), std::move(*ref));
        }
    }
    s.units = UnitsTable::fromJson(o.value("units"_L1));
    // An unknown form leaves the field unset; an absent one compares unequal to both words and
    // does the same.
    if (const std::optional<QString> form = JsonRead::text(o, "form"_L1);
        form == u"keypoints"_s || form == u"draft"_s)
        s.form = form;
    s.formSwitch = JsonRead::flag(o, "form_switch"_L1).value_or(false);
    s.inbox = JsonRead::flag(o, "inbox"_L1).value_or(false);
    if (const std::optional<QString> use = JsonRead::text(o, "kp_use"_L1); use && !use->isEmpty())
        s.kpUse = use;
    s.files = FilesInfo::fromJson(o.value("files"_L1));
    s.filesJob = JsonRead::flag(o, "files_job"_L1).value_or(false);
    s.tokenStore = JsonRead::text(o, "token_store"_L1);
    return s;
}

bool StatusSnapshot::asksForSignIn() const
{
    // An unset engine or errorKey compares unequal to a string, so no separate check for a value
    // is needed.
    return engine == u"cloud"_s && errorKey == u"status_error_signin"_s;
}
