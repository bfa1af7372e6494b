#pragma once

#include "core/UnitsTable.h"
#include "engine/answers/FilesInfo.h"
#include "engine/answers/ProfileRef.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The engine's status answer: the application's one view of the engine.
struct StatusSnapshot
{
    QString state = QStringLiteral("idle");
    std::optional<QString> stage;
    bool modelOK = false;
    std::optional<QString> ckptDate;
    std::optional<int> port;
    bool mock = false;
    int queue = 0;
    std::optional<QString> errorKey;
    std::optional<ProfileRef> profile;
    QList<ProfileRef> profiles;
    std::optional<QString> engine;       // "cloud" is the account service's client
    std::optional<bool> signedIn;
    std::optional<QString> writingLang;
    QMap<QString, ProfileRef> styles;    // writing language code -> its style
    std::optional<UnitsTable> units;
    std::optional<QString> form;         // "keypoints" or "draft"
    bool formSwitch = false;
    bool inbox = false;
    std::optional<QString> kpUse;        // never empty
    std::optional<FilesInfo> files;
    bool filesJob = false;
    std::optional<QString> tokenStore;

    // Needs an object with a "model_ok" member of any value: another server's 200 is no status.
    static std::optional<StatusSnapshot> fromJson(const QJsonValue& json);

    // A cloud engine that reports the sign-in error; both comparisons are exact.
    bool asksForSignIn() const;

    // Every member: the poll publishes a read only when it differs from the one shown.
    bool operator==(const StatusSnapshot&) const = default;
};
