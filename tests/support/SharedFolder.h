// A folder that every user may write to, with the sticky bit (as /tmp is),
// for the tests of saves there: root plants links and files of its own or
// of the ordinary user in it, leading to a private folder beside it.
#ifndef QUORRIN_TESTS_SHAREDFOLDER_H
#define QUORRIN_TESTS_SHAREDFOLDER_H

#include "ExportSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace shared_folder
{

using Names = std::vector<std::string>;

inline constexpr uid_t kUser = kOrdinaryUser;
inline constexpr gid_t kGroup = kOrdinaryGroup;
inline constexpr uid_t kRoot = 0;

inline constexpr char kEarlier[] = "earlier\n";

enum class Planted
{
    LinkToFile,   // to a file of root's that only root may read
    DanglingLink, // to a name in the private folder that is not there yet
    File,         // a file that anyone may write
};

// A shared folder (root's, 1777) and beside it a private one (0755), where a
// planted link leads.
class SharedFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to make files of another user";
        ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
        std::filesystem::create_directory(m_dir.Path() / "shared");
        ASSERT_EQ(::chmod(Shared().c_str(), 01777), 0);
        std::filesystem::create_directory(m_dir.Path() / "private");
    }

    std::string Shared() const { return m_dir / "shared"; }
    std::string Private() const { return m_dir / "private"; }

    // The file that is written when the save goes ahead.
    std::string Written(Planted planted) const
    {
        return planted == Planted::File         ? m_dir / "shared/list.txt"
               : planted == Planted::LinkToFile ? m_dir / "private/secret"
                                                : m_dir / "private/new";
    }

    // Plants list.txt in the shared folder, owned by owner; the save's path.
    std::string Plant(Planted planted, uid_t owner)
    {
        const gid_t group = owner == kRoot ? 0 : kGroup;
        const std::string path = m_dir / "shared/list.txt";
        if (planted == Planted::File)
        {
            m_dir.Write("shared/list.txt", kEarlier);
            EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
            EXPECT_EQ(::chmod(path.c_str(), 0666), 0);
            return path;
        }
        if (planted == Planted::LinkToFile)
        {
            const std::string secret = m_dir.Write("private/secret", kEarlier);
            EXPECT_EQ(::chmod(secret.c_str(), 0600), 0);
        }
        EXPECT_EQ(::symlink(Written(planted).c_str(), path.c_str()), 0);
        EXPECT_EQ(::lchown(path.c_str(), owner, group), 0);
        return path;
    }

    // What the folders hold, and the written file's bytes ("" when absent).
    std::string Snapshot(Planted planted) const
    {
        std::string names;
        for (const std::string& folder : {Shared(), Private()})
            for (const std::string& name : FolderNames(folder))
                names += name + " ";
        const std::string written = Written(planted);
        return names + "| " +
               (std::filesystem::exists(written) ? ReadBytes(written) : std::string());
    }

    void Clear()
    {
        for (const std::string& folder : {Shared(), Private()})
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                std::filesystem::remove(entry.path());
    }

    TempDir m_dir;
};

} // namespace shared_folder

#endif
