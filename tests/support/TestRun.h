#pragma once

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
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace TestSupport
