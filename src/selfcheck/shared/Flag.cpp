/*
 * Each accessor holds the mutex for its whole body; the value returned is a copy that another
 * thread may already have changed.
 */
#include "selfcheck/shared/Flag.h"

#include <QMutexLocker>

void Flag::set(bool value)
{
    QMutexLocker lock(&m_lock);
    m_value = value;
}

bool Flag::get() const
{
    QMutexLocker lock(&m_lock);
    return m_value;
}
