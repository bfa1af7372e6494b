#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace TestSupport {

// Far longer than reading a small file takes; a read that waits on a pipe never ends by itself.
inline constexpr std::chrono::seconds pipeReadLimit{5};

// Runs `read` (which reads whatever is at `path`) on a thread of its own. A read still waiting
// after the limit, as one stuck on a pipe without a writer does, is a failure; the pipe is then
// opened for writing and closed, so that the read ends and the test goes on.
template <typename Read>
auto readWithin(const QString& path, Read read) -> decltype(read())
{
    auto running = std::async(std::launch::async, read);
    if (running.wait_for(pipeReadLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the read of " << path.toStdString() << " still waits";
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return running.get();
}

} // namespace TestSupport
