/*
 * Turns a caught exception into one line of text and writes it to the log.
 */
#include "core/DetachedTask.h"

#include "core/NativeLog.h"

using namespace Qt::StringLiterals;

// Rethrowing is how the stored exception's type is recovered; a null pointer must not be rethrown
// and keeps the default text.
QString DetachedTask::failureLine(const QString& name, std::exception_ptr failure)
{
    QString what = u"unknown exception"_s;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        what = QString::fromUtf8(error.what());
    } catch (...) {
    }
    return u"task "_s + name + u" failed: "_s + what;
}

void DetachedTask::logFailure(const QString& name, std::exception_ptr failure)
{
    NativeLog::write(failureLine(name, failure));
}
