/*
 * Changes a process-wide signal disposition, so one call covers all threads.
 */
#include "platform/FileSizeLimit.h"

#include <csignal>

namespace FileSizeLimit {

void failWritesPastIt()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace FileSizeLimit
