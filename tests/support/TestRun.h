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
        // Every line is in the file and the log's thread has ended before the toolkit and the
        // sandbox go: a later line goes to standard error alone and makes no support folder again
        // outside any test's reach.
        const NativeLog::Owner log;
        status = RUN_ALL_TESTS();
    }
    return status;
}

} // namespace TestSupport
