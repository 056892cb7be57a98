#include "FolderWalk.h"

#include "Paths.h"
#include "WalkedFolder.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

namespace quorrin
{

namespace
{

// Folders more than this far above the one being listed give back their
// handle, and are opened again on the way back up.
constexpr std::size_t kOpenLevels = 64;

// Which folder it is, as the system tells.
struct Identity
{
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    bool operator==(const Identity& other) const
    {
        return device == other.device && identity == other.identity;
    }
};

// Opens a folder to list and tells which it is.
int OpenFolder(const platform::Folder* in, const std::string& name, bool followLinks,
               platform::Folder& folder, Identity& identity)
{
    platform::Folder opened;
    if (const int error = platform::OpenFolderToList(in, name, followLinks, opened))
        return error;
    platform::FileFacts facts;
    if (const int error = platform::Examine(opened.handle, facts))
        return error;
    identity = {facts.device, facts.identity};
    folder = std::move(opened);
    return 0;
}

// Whether path ends in a separator (or, on Windows, a drive's "C:").
bool EndsInFolder(const std::string& path)
{
    return !path.empty() && FolderOf(path).size() == path.size();
}

struct Level
{
    WalkedFolder walked;
    Identity identity;
    std::vector<WalkEntry> entries; // in the visitor's order
    std::size_t next = 0;           // the entry being walked is the one before
    std::size_t pathLength = 0;     // of the path shown for it
};

class Walk
{
public:
    Walk(bool followLinks, FolderVisitor& visitor) : m_followLinks(followLinks), m_visitor(visitor)
    {
    }

    WalkResult Run(const std::string& root)
    {
        m_path = root;
        m_separator = SeparatorAfter(root);
        while (EndsInFolder(m_path) && EndsInFolder(m_path.substr(0, m_path.size() - 1)))
            m_path.pop_back();
        m_bare = root.empty();
        if (!Enter(root.empty() ? "." : root, true, 0))
            return m_rootOpened ? WalkResult::Walked : WalkResult::NotAFolder;
        while (!m_levels.empty())
        {
            Level& top = m_levels.back();
            if (top.next == top.entries.size())
            {
                Leave();
                continue;
            }
            const WalkEntry& entry = top.entries[top.next++];
            const std::size_t before = m_path.size();
            if (!(m_bare && m_levels.size() == 1) && !EndsInFolder(m_path))
                m_path += m_separator;
            m_path += entry.name;
            if (entry.error)
                m_visitor.Problem(m_path, WalkProblem::Unreadable, entry.error);
            else if (entry.folder && Enter(entry.name, m_followLinks, before))
                continue; // its path stays until it is left
            else if (!entry.folder && !m_visitor.File(top.walked, entry.name, m_path))
                return WalkResult::Stopped;
            m_path.resize(before);
        }
        return WalkResult::Walked;
    }

private:
    // Opens and lists a folder below the top one (the root when there is
    // none), shown as m_path, and makes it the top one; leaving it, the path
    // is cut back to pathLength. False when it cannot be (reported, but for
    // a root that opens as no folder) or is a loop.
    bool Enter(const std::string& name, bool followLink, std::size_t pathLength)
    {
        Level level;
        level.pathLength = pathLength;
        const platform::Folder* in = m_levels.empty() ? nullptr : &m_levels.back().walked.folder;
        int error = OpenFolder(in, name, followLink, level.walked.folder, level.identity);
        if (m_levels.empty())
        {
            m_rootOpened = error == 0;
            if (error)
                return false;
        }
        for (const Level& above : m_levels)
            if (!error && above.identity == level.identity)
            {
                m_visitor.Problem(m_path, WalkProblem::Loop, 0);
                return false;
            }
        if (!error)
            error = List(level);
        // The listing's own buffer: memory has run out, as for any other.
        if (error == ENOMEM)
            throw std::bad_alloc();
        if (error)
        {
            m_visitor.Problem(m_path.empty() ? "." : m_path, WalkProblem::Unreadable, error);
            return false;
        }
        m_levels.push_back(std::move(level));
        if (m_levels.size() > kOpenLevels + 1)
            static_cast<void>(
                m_levels[m_levels.size() - 1 - kOpenLevels].walked.folder.handle.Close());
        return true;
    }

    int List(Level& level)
    {
        const platform::Folder& folder = level.walked.folder;
        const int error = platform::ListFolder(
            folder, [&](const char* name, bool known, platform::FileKind kind) {
                using Kind = platform::FileKind;
                int unknown = 0;
                if (!known || (kind == Kind::Link && m_followLinks))
                {
                    platform::FileFacts facts;
                    unknown = platform::ExamineIn(folder, name, m_followLinks, facts);
                    // Gone since listed, or a link that leads nowhere.
                    if (unknown == ENOENT)
                        return;
                    kind = facts.kind;
                }
                if (unknown || kind == Kind::Folder ||
                    (kind == Kind::Regular && m_visitor.Wanted(name)))
                    level.entries.push_back({name, kind == Kind::Folder, unknown});
            });
        m_visitor.Order(level.entries);
        return error;
    }

    // Back to the folder above, opened again if it gave its handle back.
    void Leave()
    {
        const Level left = std::move(m_levels.back());
        m_levels.pop_back();
        m_path.resize(left.pathLength);
        if (m_levels.empty() || m_levels.back().walked.folder.handle.IsOpen())
            return;
        Level& top = m_levels.back();
        Identity identity;
        platform::Folder above;
        if (OpenFolder(&left.walked.folder, "..", false, above, identity) == 0 &&
            identity == top.identity)
        {
            top.walked.folder = std::move(above);
            return;
        }
        // Entered through a link, or moved: down again from the nearest
        // folder still open, by the names taken on the way.
        std::size_t open = m_levels.size() - 1;
        while (!m_levels[open].walked.folder.handle.IsOpen())
            --open;
        platform::Folder folder;
        for (std::size_t level = open + 1; level < m_levels.size(); ++level)
        {
            const Level& parent = m_levels[level - 1];
            platform::Folder next;
            const platform::Folder& from = level == open + 1 ? parent.walked.folder : folder;
            if (OpenFolder(&from, parent.entries[parent.next - 1].name, m_followLinks, next,
                           identity) != 0 ||
                !(identity == m_levels[level].identity))
            {
                m_visitor.Problem(m_path, WalkProblem::Moved, 0);
                top.next = top.entries.size();
                return;
            }
            folder = std::move(next);
        }
        top.walked.folder = std::move(folder);
    }

    const bool m_followLinks;
    FolderVisitor& m_visitor;
    std::vector<Level> m_levels;
    std::string m_path;                // of the entry being walked
    char m_separator = kPathSeparator; // put between the names in it
    bool m_bare = false;               // the root's entries shown without it
    bool m_rootOpened = false;         // as a folder
};

} // namespace

WalkResult WalkFolders(const std::string& root, bool followLinks, FolderVisitor& visitor)
{
    return Walk(followLinks, visitor).Run(root);
}

} // namespace quorrin
