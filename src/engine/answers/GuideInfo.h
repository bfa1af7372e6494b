#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

// The account's guide for style training, the answer of GET "/api/guide". Each block reads on its
// own: an unreadable block is absent, never the whole guide.
struct GuideInfo
{
    // One training job: under way on this engine, or open for the account anywhere.
    struct Running
    {
        QString id;
        QString sid;
        QString status; // "queued", "running", ...

        static std::optional<Running> fromJson(const QJsonValue& json);
        bool operator==(const Running&) const = default;
    };

    // The styles the account holds.
    struct Styles
    {
        struct Held
        {
            std::optional<QString> use;
            QString lang;
            bool operator==(const Held&) const = default;
        };
        std::vector<Held> held;

        // Some held style of exactly that language, made for that use or for no use in particular.
        bool has(const QString& use, const QString& lang) const;

        // Taken whole or not at all: one unreadable element makes the block unreadable.
        static std::optional<Styles> fromJson(const QJsonValue& json);
        bool operator==(const Styles&) const = default;
    };

    // The account's training block.
    struct Train
    {
        qint64 done = 0;
        std::optional<Running> open;
        bool canStart = false;
        std::optional<QString> blockedBy; // "job_busy", "policy_consent", ...
        std::optional<Styles> styles;

        static std::optional<Train> fromJson(const QJsonValue& json);
        bool operator==(const Train&) const = default;
    };

    // The engine's training state for the account.
    struct Training
    {
        QString state; // "none", "training", "ready", ...
        std::optional<Running> running;
        qint64 candidates = 0;
        std::optional<QString> lastStatus;

        static std::optional<Training> fromJson(const QJsonValue& json);
        bool operator==(const Training&) const = default;
    };

    bool signedIn = false;
    bool hasVavad = false;
    std::optional<Train> train;
    std::optional<Training> training;
    QMap<QString, QString> uses; // session id -> use id
    std::optional<QString> errorKey;

    // None unless an object whose "signed_in" reads as a flag.
    static std::optional<GuideInfo> fromJson(const QJsonValue& json);
    bool operator==(const GuideInfo&) const = default;
};
