#pragma once

#include "core/NativeLog.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace TestSupport {

// The body of a test program's main: the sandbox, then every test under an `Application`.
template <typename Application>
int runAll(int argc, char** argv)
{
    const std::unique_ptr<QTemporaryDir> sandbox = makeSandbox();
    if (!sandbox)
        return 2;
    ::testing::InitGoogleMock(&argc, argv);
    int status = 0;
    {
        Application app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    // The log appends on its own thread and drains what is left only when the process ends, after
    // the sandbox is gone: a line still queued then would make its support folder again, outside
    // any test's reach. Every line is in the file before the sandbox is removed.
    NativeLog::flush();
    return status;
}

} // namespace TestSupport
