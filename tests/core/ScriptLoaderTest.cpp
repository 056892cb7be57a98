// A script that changes while it is loaded or used: one that shrinks is
// reported as changed (never a crash, even when mapped pages vanish under the
// scan), one that grows is read to the end it has.
#include "ScriptLoader.h"
#include "EnvironmentHooks.h"
#include "FailureReason.h"
#include "GeneratedScripts.h"
#include "ScanCollector.h"
#include "ScanTuning.h"
#include "ScriptArrival.h"
#include "TestFiles.h"
#include "TestHooks.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

enum class Change
{
    Shrink,         // cut to a few pages and a bit
    ShrinkLastPage, // cut by a few bytes, within the last page
    Grow,           // more commands appended
};

struct ChangeCase
{
    const char* name;
    std::string_view point; // where the change comes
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

bool MapsFiles(const std::string& path)
{
    quorrin::platform::File file;
    quorrin::platform::MappedFile probe;
    return quorrin::platform::OpenForReading(path.c_str(), file) == 0 &&
           quorrin::platform::MapForReading(file, 1, probe) != ENOSYS;
}

class ScriptChanges : public testing::TestWithParam<ChangeCase>
{
protected:
    void TearDown() override { WatchEnvironmentHooks(); }
};

TEST_P(ScriptChanges, ShrinkingIsChangedGrowingIsReadToItsEnd)
{
    const ChangeCase& c = GetParam();
    TempDir dir;
    const std::string script = TriggerLines(std::size_t{1} << 20);
    const std::string path = dir.Write("s.ipt", script);
    quorrin::testhooks::SetObserver([&](std::string_view point) {
        if (point == c.point)
            Apply(c.change, path, script.size());
        return false;
    });

    quorrin::ScriptLoader loader;
    ASSERT_EQ(loader.Open(path.c_str()).status, quorrin::ReadStatus::Ok);
    quorrin::ReadResult result = loader.Load();
    const std::string_view bytes = loader.Bytes();
    if (c.point == quorrin::testhooks::kReadLoaded && !MapsFiles(path))
    {
        // Where the platform maps no files (Windows) the script was read
        // whole before it changed: what is used is what it held.
        EXPECT_EQ(bytes, script);
        EXPECT_EQ(loader.Finish().status, quorrin::ReadStatus::Ok);
        return;
    }

    if (result.status == quorrin::ReadStatus::Ok)
    {
        // Scanned on several threads, so that a vanished page can be met on
        // any of them.
        const quorrin::ScanTuning tuning{&quorrin::FastestKernelSet(), std::size_t{64} * 1024, 4};
        ScanCollect(bytes, quorrin::PlainListPrinter(), tuning);
        // Where the pages went, zeros stand.
        if (c.change == Change::Shrink && c.point == quorrin::testhooks::kReadLoaded)
        {
            EXPECT_EQ(bytes.back(), '\0');
        }
        if (c.expected == quorrin::ReadStatus::Ok)
        {
            EXPECT_EQ(bytes, script + kAppended);
        }
        result = loader.Finish();
    }
    EXPECT_EQ(result.status, c.expected);
    EXPECT_EQ(loader.Bytes(), "");
    if (c.expected == quorrin::ReadStatus::Changed)
    {
        EXPECT_EQ(quorrin::FailureReason(result.error), "changed while being read");
    }
}

using quorrin::testhooks::kReadLoaded;
using quorrin::testhooks::kReadSized;

const ChangeCase kChangeCases[] = {
    {"CutBeforeLoading", kReadSized, Change::Shrink, quorrin::ReadStatus::Changed},
    {"GrownBeforeLoading", kReadSized, Change::Grow, quorrin::ReadStatus::Ok},
    {"CutWhileUsed", kReadLoaded, Change::Shrink, quorrin::ReadStatus::Changed},
    {"CutInItsLastPageWhileUsed", kReadLoaded, Change::ShrinkLastPage,
     quorrin::ReadStatus::Changed},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptChanges, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                             return info.param.name;
                         });

// A check of a mapped script that cannot be made (the file system cannot
// give the file's facts) stops the list before any more of its text, and is
// the failure Finish reports, with its reason, though a later check would
// pass.
TEST(ScriptLoader, CheckThatCannotBeMadeIsAFailureWithItsReason)
{
    TempDir dir;
    const std::string script = TriggerLines(std::size_t{1} << 20);
    const std::string path = dir.Write("s.ipt", script);
    if (!MapsFiles(path))
        GTEST_SKIP() << "scripts are read, not mapped, here: nothing to check";
    const quorrin::ScanTuning tuning{&quorrin::FastestKernelSet(), std::size_t{64} * 1024, 4};
    const ScanCollected whole = ScanCollect(script, quorrin::PlainListPrinter(), tuning);
    for (const int failing : {1, 3})
    {
        SCOPED_TRACE(failing);
        int checks = 0;
        quorrin::testhooks::SetObserver([&](std::string_view point) {
            return point == quorrin::testhooks::kWholeCheckFails && ++checks == failing;
        });
        quorrin::ScriptLoader loader;
        ASSERT_EQ(loader.Open(path.c_str()).status, quorrin::ReadStatus::Ok);
        ASSERT_EQ(loader.Load().status, quorrin::ReadStatus::Ok);
        const ScanCollected scan = ScanCollect(loader.Bytes(), quorrin::PlainListPrinter(), tuning,
                                               0, &loader);
        EXPECT_EQ(checks, failing);
        // The chunks' text before the failed check, and nothing after.
        EXPECT_TRUE(scan.text == whole.text.substr(0, whole.checkedAt[failing - 1]));
        EXPECT_FALSE(loader.StillWhole());
        const quorrin::ReadResult result = loader.Finish();
        quorrin::testhooks::SetObserver({});
        EXPECT_EQ(result.status, quorrin::ReadStatus::ReadError);
        EXPECT_EQ(result.error, EIO);
        EXPECT_EQ(quorrin::FailureReason(result.error), std::strerror(EIO));
    }
}

TEST(ScriptLoader, EmptyFileLoadsAsNothing)
{
    TempDir dir;
    const std::string path = dir.Write("empty.ipt", "");
    quorrin::ScriptLoader loader;
    ASSERT_EQ(loader.Open(path.c_str()).status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(loader.Load().status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(loader.Bytes(), "");
    EXPECT_EQ(loader.Finish().status, quorrin::ReadStatus::Ok);
}

// A script whose pages are not in memory is fetched in order while it is
// used, and reads as it is on the disk: waited for whole, all of it is in
// memory; a loader let go of while it fetches stops at once. Windows reads
// scripts rather than mapping them.
#ifndef _WIN32
TEST(ScriptLoader, ScriptNotInMemoryIsFetchedInOrderAndReadsTheSame)
{
    TempDir dir;
    std::string text;
    for (int i = 0; text.size() < std::size_t{8} << 20; ++i)
        text += "ON OUTCHAT { IF CHATSTR == \"w" + std::to_string(i) +
                "\" THEN \"x\" SAY ENDIF }\r\n";
    const std::string path = dir.Write("cold.ipt", text);
    const auto dropPages = [&] {
        // Written out, so that its pages can be let go.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fdatasync(fd), 0);
        static_cast<void>(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED));
        ::close(fd);
    };
    dropPages();
    quorrin::platform::File probe;
    ASSERT_EQ(quorrin::platform::OpenForReading(path.c_str(), probe), 0);
    quorrin::platform::MappedFile before;
    ASSERT_EQ(quorrin::platform::MapForReading(probe, text.size(), before), 0);
    if (quorrin::platform::LooksResident(before.Data(), before.Size()))
        GTEST_SKIP() << "this file system keeps the pages in memory";
    {
        quorrin::ScriptLoader loader;
        ASSERT_EQ(loader.Open(path.c_str()).status, quorrin::ReadStatus::Ok);
        ASSERT_EQ(loader.Load().status, quorrin::ReadStatus::Ok);
        const quorrin::ScriptArrival* const arrival = loader.Arrival();
        ASSERT_NE(arrival, nullptr);
        arrival->WaitFor(text.size() / 2);
        arrival->WaitFor(text.size());
        EXPECT_TRUE(quorrin::platform::LooksResident(loader.Bytes().data(), loader.Bytes().size()));
        EXPECT_TRUE(loader.Bytes() == text);
        EXPECT_EQ(loader.Finish().status, quorrin::ReadStatus::Ok);
    }
    dropPages();
    quorrin::ScriptLoader early;
    ASSERT_EQ(early.Open(path.c_str()).status, quorrin::ReadStatus::Ok);
    ASSERT_EQ(early.Load().status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(early.Finish().status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(early.Arrival(), nullptr);
}
#endif

} // namespace
