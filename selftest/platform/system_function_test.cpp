// Newer system functions are found wherever the system keeps them.
#include "platform/system_function.hpp"

#include <gtest/gtest.h>

#include "platform/os.hpp"

namespace {

TEST(SystemFunction, FoundInKernel32OrKernelBase) {
    if (!platform::kWindows) GTEST_SKIP() << "POSIX looks up no system function by name";
    EXPECT_NE(platform::system_function("GetCurrentProcessId"), nullptr);  // kernel32
    // Exported by KernelBase alone (Windows 8 and later, and Wine), as some
    // Windows 10 versions export SetThreadDescription.
    EXPECT_NE(platform::system_function("PathCchAddBackslash"), nullptr);
    EXPECT_EQ(platform::system_function("NoSuchFunctionAnywhere"), nullptr);
}

}  // namespace
