#pragma once

#include <QCoroTask>
#include <QObject>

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

signals:
    void changed();
};
