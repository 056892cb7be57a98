// libFuzzer entry: every input goes through the scanner's checks, and any
// failure is a finding (libFuzzer keeps the input that caused it).
#include "ScannerCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string failure = fuzzing::CheckScanner(data, size, false);
    if (!failure.empty())
    {
        std::fprintf(stderr, "scanner check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
