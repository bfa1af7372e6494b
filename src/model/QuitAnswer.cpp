/*
 * Answers a repeated quit request with Later, after logging it; no state changes.
 */
#include "model/QuitAnswer.h"

#include "core/NativeLog.h"

using namespace Qt::StringLiterals;

QuitAnswer::Reply QuitAnswer::whileStopping()
{
    NativeLog::write(u"quit: asked again while stopping; answered when the first quit ends the app (terminateLater)"_s);
    return Reply::Later;
}
