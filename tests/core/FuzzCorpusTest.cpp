// The fuzzer's seed corpus and every finding it saved, run through the
// fuzzer's own checks, so that a fault once found stays fixed.
#include "TestFiles.h"
#include "fuzz/ScannerCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

TEST(FuzzInputs, EverySeedAndFindingPassesTheScannerChecks)
{
    std::size_t seeds = 0;
    for (const char* folder : {"corpus", "regressions"})
    {
        const std::filesystem::path path = std::filesystem::path(QUORRIN_FUZZ_DIR) / folder;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
        {
            if (!entry.is_regular_file() || entry.path().filename().string().front() == '.')
                continue;
            const std::string bytes = ReadBytes(entry.path().string());
            EXPECT_EQ(fuzzing::CheckScanner(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()),
                      "")
                << entry.path();
            seeds += folder == std::string("corpus");
        }
        ASSERT_FALSE(error) << path << ": " << error.message();
    }
    // A moved corpus would otherwise pass unseen.
    EXPECT_GT(seeds, 0u);
}

} // namespace
