// quorrin-commands -o into a folder that every user may write to, with the
// sticky bit: another user's link or file there is refused with the reason,
// exit status 2, and nothing is written.
#include "ExportSupport.h"
#include "FailureReason.h"
#include "SharedFolder.h"

#include <gtest/gtest.h>

namespace
{

using namespace shared_folder;

const char kScript[] = "CHATSTR \"a\" == IF MSG\n";

TEST_F(SharedFolder, CommandLineRefusesAnotherUsersLinkOrFileWithTheReason)
{
    const std::string script = m_dir.Write("quorrin.ipt", kScript);
    for (const Planted planted : {Planted::LinkToFile, Planted::DanglingLink, Planted::File})
    {
        Clear();
        const std::string path = Plant(planted, kUser);
        SCOPED_TRACE(path);
        const std::string before = Snapshot(planted);
        const ProgramResult r = RunCommands({"-o", path, script});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        const int error = planted == Planted::File ? quorrin::kForeignFileInSharedFolder
                                                   : quorrin::kForeignLinkInSharedFolder;
        EXPECT_EQ(r.err, "quorrin-commands: " + path + ": " +
                             std::string(quorrin::FailureReason(error)) + "\n");
        EXPECT_EQ(Snapshot(planted), before);
    }
}

} // namespace
