#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace {

// The GL driver is loaded and unloaded by SDL; once unloaded, the leak checker cannot name the
// driver's own allocations, so they cannot be told apart from ours. Loading the driver libraries
// once for good keeps them nameable, and tests/lsan.supp names them.
void PinGraphicsDriver() {
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL);
}

}  // namespace

int main(int argc, char** argv) {
    PinGraphicsDriver();
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through LogCapture; the console stays quiet unless asked for.
    if (!std::getenv("MW_TEST_LOG")) mw::Log::SetConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
