#include "desktop/Updates.h"

#include "core/Boot.h"
#include "core/NativeLog.h"

using namespace Qt::StringLiterals;

Updates& Updates::shared()
{
    static Updates instance;
    return instance;
}

void Updates::start()
{
    if (Boot::selftest()) {
        NativeLog::write(u"updates: not started (selftest run)"_s);
        return;
    }
    NativeLog::write(u"updates: no update feed configured; not checking"_s);
}
