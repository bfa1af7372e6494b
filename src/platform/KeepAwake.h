#pragma once

#include <QString>

#include <memory>

// A held keep-awake activity: while it lives, the system neither idles to sleep nor suspends.
// On Linux it is a logind "idle:sleep" block inhibitor, held by keeping its file descriptor
// open. Without a system bus (or when logind refuses) the activity still exists, holds nothing,
// and says so once in the log.
class KeepAwakeActivity
{
public:
    ~KeepAwakeActivity();
    KeepAwakeActivity(const KeepAwakeActivity&) = delete;
    KeepAwakeActivity& operator=(const KeepAwakeActivity&) = delete;

    // Begins an activity with the reason shown to the user by the system. Never fails.
    static std::unique_ptr<KeepAwakeActivity> begin(const QString& reason);

    const QString& reason() const { return m_reason; }
    // The system took the inhibit.
    bool inhibiting() const;

private:
    explicit KeepAwakeActivity(QString reason);

    struct Inhibitor;

    QString m_reason;
    std::unique_ptr<Inhibitor> m_inhibitor;   // closing it lets go
};
