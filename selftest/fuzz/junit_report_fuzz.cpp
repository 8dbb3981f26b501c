// Feeds arbitrary bytes to the JUnit document as an entry's name, a failure
// message and captured output: the document must be well-formed XML 1.0 (no
// forbidden characters, no "]]>" inside a CDATA section, no raw '<', '&' or
// '"' in an attribute) and read back as the text it promises.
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
    texts.message = provider.ConsumeRandomLengthString(256);
    texts.output = provider.ConsumeRemainingBytesAsString();
    const std::string violation = selftest::junit_violation(texts);
    if (!violation.empty()) {
        std::fprintf(stderr, "%s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
