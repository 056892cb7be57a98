/*
 * Lists the scripts below a folder by adapting the core's folder walk to a ScriptVisitor. The walk
 * asks Wanted which files to keep, has Order sort each folder's entries, then hands on files and
 * problems in that order. A false from the visitor's Script goes back through File and stops the
 * walk.
 */
#include "ScriptFolders.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

using quorrin::WalkEntry;

namespace
{

// .ipt in any case, as the window's Load dialog offers scripts.
bool IsScriptName(std::string_view name)
{
    constexpr std::string_view kExtension = ".ipt";
    if (name.size() < kExtension.size())
        return false;
    // A name that is just ".ipt" passes too, since only the last four bytes are compared.
    const std::string_view end = name.substr(name.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(), [](char got, char wanted) {
        // Folds A to Z only, so the result doesn't depend on the locale.
        return (got >= 'A' && got <= 'Z' ? static_cast<char>(got - 'A' + 'a') : got) == wanted;
    });
}

// Byte order of whole paths written with '/': a folder's name counts as
// followed by it, which comes before everything under it. The same order on
// every system, whatever separator the paths are shown with.
bool Before(const WalkEntry& a, const WalkEntry& b)
{
    const std::size_t common = std::min(a.name.size(), b.name.size());
    const int order = std::memcmp(a.name.data(), b.name.data(), common);
    if (order != 0)
        return order < 0;
    // What follows the common part: the next byte, '/' for a folder that ends there, or -1 for a
    // file, below every byte. Folder "a" against file "a.ipt" compares '/' (47) with '.' (46), so
    // "a.ipt" comes first. The unsigned casts match memcmp's order for bytes above 127.
    const auto after = [](const WalkEntry& e, std::size_t at) {
        return at < e.name.size() ? static_cast<unsigned char>(e.name[at])
                                  : (e.folder ? static_cast<unsigned char>('/') : -1);
    };
    return after(a, common) < after(b, common);
}

class ScriptWalk : public quorrin::FolderVisitor
{
public:
    explicit ScriptWalk(ScriptVisitor& visitor) : m_visitor(visitor) {}

    bool Wanted(std::string_view name) override { return IsScriptName(name); }

    void Order(std::vector<WalkEntry>& entries) override
    {
        std::sort(entries.begin(), entries.end(), Before);
    }

    bool File(const quorrin::WalkedFolder& folder, const std::string& name,
              const std::string& path) override
    {
        return m_visitor.Script(folder, name, path);
    }

    void Problem(const std::string& path, quorrin::WalkProblem problem, int error) override
    {
        switch (problem)
        {
        case quorrin::WalkProblem::Unreadable:
            // Only this case uses error; the walk passes 0 with the other two.
            m_visitor.Problem(path, std::strerror(error), false);
            return;
        case quorrin::WalkProblem::Loop:
            m_visitor.Problem(path, "warning: recursive directory loop", true);
            return;
        case quorrin::WalkProblem::Moved:
            m_visitor.Problem(path, "folder moved while being listed", false);
            return;
        }
    }

private:
    ScriptVisitor& m_visitor;
};

} // namespace

quorrin::WalkResult WalkScripts(const std::string& root, bool followLinks, ScriptVisitor& visitor)
{
    ScriptWalk walk(visitor);
    return quorrin::WalkFolders(root, followLinks, walk);
}
