// A script that changes while it is read, read into memory and mapped: one
// that shrinks is reported as changed (never a crash, even when mapped pages
// vanish under the scan), one that grows is read to the end it has.
#include "ScriptReader.h"
#include "GeneratedScripts.h"
#include "ScanCollector.h"
#include "ScanTuning.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

enum class Reader
{
    Read,   // ReadWholeScript, the window's
    Mapped, // LoadScript, the command-line tool's
};

enum class Change
{
    Shrink,         // cut to a few pages and a bit
    ShrinkLastPage, // cut by a few bytes, within the last page
    Grow,           // more commands appended
};

struct ChangeCase
{
    const char* name;
    Reader reader;
    const char* stage; // where the change comes
    Change change;
    quorrin::ReadStatus expected;
};

const std::string kAppended = "CHATSTR \"late\" == IF { \"x\" LOCALMSG }\n";

void Apply(Change change, const std::string& path, std::size_t size)
{
    if (change == Change::Grow)
    {
        std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::app);
        ASSERT_TRUE(out.write(kAppended.data(), static_cast<std::streamsize>(kAppended.size())) &&
                    out.flush());
        return;
    }
    std::error_code error;
    std::filesystem::resize_file(std::filesystem::u8path(path),
                                 change == Change::Shrink ? 3 * 4096 + 100 : size - 10, error);
    ASSERT_FALSE(error) << error.message();
}

bool MapsFiles(const quorrin::platform::File& file)
{
    quorrin::platform::MappedFile probe;
    return quorrin::platform::MapForReading(file, 1, probe) != ENOSYS;
}

class ScriptChanges : public testing::TestWithParam<ChangeCase>
{
protected:
    void TearDown() override { quorrin::SetReadHookForTests({}); }
};

TEST_P(ScriptChanges, ShrinkingIsChangedGrowingIsReadToItsEnd)
{
    const ChangeCase& c = GetParam();
    TempDir dir;
    const std::string script = TriggerLines(std::size_t{1} << 20);
    const std::string path = dir.Write("s.ipt", script);
    quorrin::SetReadHookForTests([&](const char* stage) {
        if (std::string(stage) == c.stage)
            Apply(c.change, path, script.size());
    });

    quorrin::platform::File file;
    ASSERT_EQ(quorrin::OpenScript(path.c_str(), file).status, quorrin::ReadStatus::Ok);
    quorrin::ReadResult result{};
    std::string read;
    quorrin::ScriptBytes mapped;
    if (c.reader == Reader::Read)
        result = quorrin::ReadWholeScript(file, read);
    else
        result = quorrin::LoadScript(file, mapped);
    const std::string_view bytes = c.reader == Reader::Read ? std::string_view(read)
                                                            : mapped.View();
    if (c.reader == Reader::Mapped && std::string(c.stage) == "loaded" && !MapsFiles(file))
    {
        // Where the platform maps no files (Windows) the script was read
        // whole before it changed: what is used is what it held.
        EXPECT_EQ(quorrin::CheckUnchanged(file, mapped).status, quorrin::ReadStatus::Ok);
        EXPECT_EQ(bytes, script);
        return;
    }

    if (result.status == quorrin::ReadStatus::Ok && c.reader == Reader::Mapped)
    {
        // Scanned on several threads, so that a vanished page can be met on
        // any of them.
        const quorrin::ScanTuning tuning{&quorrin::FastestKernelSet(), std::size_t{64} * 1024, 4};
        ScanCollect(bytes, quorrin::PlainListPrinter(), tuning);
        result = quorrin::CheckUnchanged(file, mapped);
        // Where the pages went, zeros stand.
        if (c.change == Change::Shrink && std::string(c.stage) == "loaded")
        {
            EXPECT_EQ(bytes.back(), '\0');
        }
    }
    EXPECT_EQ(result.status, c.expected);
    if (c.expected == quorrin::ReadStatus::Changed)
    {
        EXPECT_EQ(quorrin::ReadFailureReason(result), "changed while being read");
        if (c.reader == Reader::Read)
        {
            EXPECT_TRUE(read.empty());
        }
    }
    else
    {
        EXPECT_EQ(bytes, script + kAppended);
    }
}

const ChangeCase kChangeCases[] = {
    {"ReadCutBeforeReading", Reader::Read, "sized", Change::Shrink, quorrin::ReadStatus::Changed},
    {"ReadGrownBeforeReading", Reader::Read, "sized", Change::Grow, quorrin::ReadStatus::Ok},
    {"MappedCutBeforeMapping", Reader::Mapped, "sized", Change::Shrink,
     quorrin::ReadStatus::Changed},
    {"MappedGrownBeforeMapping", Reader::Mapped, "sized", Change::Grow, quorrin::ReadStatus::Ok},
    {"MappedCutWhileScanned", Reader::Mapped, "loaded", Change::Shrink,
     quorrin::ReadStatus::Changed},
    {"MappedCutInItsLastPage", Reader::Mapped, "loaded", Change::ShrinkLastPage,
     quorrin::ReadStatus::Changed},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptChanges, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                             return info.param.name;
                         });

TEST(ScriptBytes, EmptyFileLoadsAsNothing)
{
    TempDir dir;
    const std::string path = dir.Write("empty.ipt", "");
    quorrin::platform::File file;
    ASSERT_EQ(quorrin::OpenScript(path.c_str(), file).status, quorrin::ReadStatus::Ok);
    quorrin::ScriptBytes bytes;
    EXPECT_EQ(quorrin::LoadScript(file, bytes).status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(bytes.View(), "");
    EXPECT_EQ(quorrin::CheckUnchanged(file, bytes).status, quorrin::ReadStatus::Ok);
}

} // namespace
