#include "selfcheck/FilesSelftest.h"

#include "core/NativeLog.h"

using namespace Qt::StringLiterals;

// Not in this build yet: one honest failure so the account run cannot pass without these checks.
QCoro::Task<QStringList> FilesSelftest::run()
{
    const QStringList failures{u"files: not built yet"_s};
    NativeLog::write(u"accountselftest: files: 0 checks, "_s + QString::number(failures.size()) + u" failed"_s);
    co_return failures;
}
