// Feeds arbitrary bytes to the JSON event stream as an entry's name and
// ignore message, a failure message and captured output; every line must be
// one JSON object whose strings read back as the lossy text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "selftest/machine/report_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    selftest::HostileTexts texts;
    texts.name = provider.ConsumeRandomLengthString(64);
    texts.ignore_message = provider.ConsumeRandomLengthString(64);
    texts.message = provider.ConsumeRandomLengthString(256);
    texts.output = provider.ConsumeRemainingBytesAsString();
    const std::string violation = selftest::json_violation(texts);
    if (!violation.empty()) {
        std::fprintf(stderr, "%s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
