#include <gtest/gtest.h>

#include "platform/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through LogCapture; the console stays quiet unless asked for.
    if (!std::getenv("MW_TEST_LOG")) mw::Log::SetConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
