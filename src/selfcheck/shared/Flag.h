#pragma once

#include <QMutex>

// A boolean that a check and a stub answer share across threads: false when made, every read and
// write under its own lock.
class Flag
{
public:
    void set(bool value);
    bool get() const;

private:
    mutable QMutex m_lock;
    bool m_value = false;
};
