// The one source of intake_gtest_pch, the target that makes the precompiled
// header every test program reuses (selftest/CMakeLists.txt); nothing of its
// own.
