#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

// One handed-over file of an upload session; identified by `n`.
struct OnbFile
{
    qint64 n = 0;
    std::optional<QString> name;
    QString type;
    qint64 units = 0;
    qint64 chars = 0;
    std::optional<QString> error;

    // None unless an object with an integer "n".
    static std::optional<OnbFile> fromJson(const QJsonValue& json);
    bool operator==(const OnbFile&) const = default;
};

// One mail sender found in the material; identified by `addr`.
struct OnbSender
{
    QString addr;
    qint64 n = 0;
    bool picked = false;

    // None unless an object with a string "addr" (the empty one included).
    static std::optional<OnbSender> fromJson(const QJsonValue& json);
    bool operator==(const OnbSender&) const = default;
};

// One hidden word of the material.
struct OnbMaskedItem
{
    QString w;
    QString kind; // "company" or "name"
    qint64 n = 0;
    bool kept = false;

    // kind + U+001F + w: the same word under two kinds is two items.
    QString id() const;

    // None unless an object with a non-empty string "w".
    static std::optional<OnbMaskedItem> fromJson(const QJsonValue& json);
    bool operator==(const OnbMaskedItem&) const = default;
};

// One word the user added to be hidden.
struct OnbMaskWord
{
    QString w;
    QString kind; // "company" or "name"

    QString id() const;

    static std::optional<OnbMaskWord> fromJson(const QJsonValue& json);
    bool operator==(const OnbMaskWord&) const = default;
};

// The handed-over material of one upload session, read from the whole session answer.
struct OnbUpload
{
    static constexpr qint64 defaultFloor = 8000;
    static constexpr qint64 defaultCap = 200000;

    std::vector<OnbFile> files;
    qint64 units = 0;
    qint64 chars = 0;
    qint64 counted = 0;
    qint64 minAny = defaultFloor;
    qint64 minFull = defaultFloor;
    qint64 cap = defaultCap;
    qint64 boilerLines = 0;
    // What those lines held, in the session's unit; none from an engine that does not say.
    std::optional<qint64> boilerUnits;
    QMap<QString, qint64> excluded; // reason word -> texts left out
    qint64 mboxCapped = 0;
    std::vector<OnbSender> senders;
    bool storedTexts = false;
    qint64 maskedPlaces = 0;
    qint64 maskedKept = 0;
    std::vector<OnbMaskedItem> maskedItems;
    qint64 maskedMore = 0;
    std::vector<OnbMaskWord> maskWords;
    std::optional<qint64> firedCounted;

    // Never fails: anything unreadable takes its default (a default-made value is the empty
    // upload).
    static OnbUpload fromJson(const QJsonValue& json);
    bool operator==(const OnbUpload&) const = default;
};
