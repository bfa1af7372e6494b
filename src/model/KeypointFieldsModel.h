#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The key-point input's state, owned by the application model. This build has no key-point
// fields yet: it follows the status and the input form without showing anything.
class KeypointFieldsModel : public QObject
{
    Q_OBJECT
public:
    KeypointFieldsModel() = default;

    // After each status.
    void statusChanged() {}
    // Once per account: reads the kept key-point values.
    QCoro::Task<void> readStored() { co_return; }
    // The input form was switched.
    void formChanged() {}

    // A schema shows and the fields are the way in; without fields the box holds the draft.
    bool showsFields() const { return false; }
    // The engine's verdict on the assembled draft ("too_short", "too_long", ...), if any.
    std::optional<QString> assembledError() const { return std::nullopt; }
    // Drops a scheduled assembly.
    void cancelAssembly() {}
    // The account's history was cleared: the kept values went with it.
    void storedCleared() {}
    // Text from elsewhere (a history row) shows as free text, not in the fields.
    void showFreeForExternalText() {}
    // Assembles the fields now and mirrors the draft into the input box; false on failure.
    QCoro::Task<bool> putTogether() { co_return true; }

signals:
    void changed();
};
