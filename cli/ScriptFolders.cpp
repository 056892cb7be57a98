#include "ScriptFolders.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

bool IsScriptName(const fs::path& path)
{
    constexpr std::string_view kExtension = ".ipt";
    const std::string name = path.filename().string();
    return name.size() >= kExtension.size() &&
           name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

void Walk(const fs::path& folder, std::vector<FoundScript>& found)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
    {
        const fs::directory_entry& entry = *entries;
        std::error_code unknown;
        const bool link = entry.is_symlink(unknown);
        // A link is followed only to what it names, never into a folder.
        if (entry.is_directory(unknown))
        {
            if (!link)
                Walk(entry.path(), found);
        }
        else if (IsScriptName(entry.path()))
        {
            found.push_back({entry.path().string(), {}});
        }
    }
    if (error)
        found.push_back({folder.string(), error.message()});
}

} // namespace

bool IsFolder(const std::string& path)
{
    std::error_code unknown;
    return fs::is_directory(path, unknown);
}

std::vector<FoundScript> ScriptsBelow(const std::string& folder)
{
    std::vector<FoundScript> found;
    Walk(folder, found);
    std::sort(found.begin(), found.end(),
              [](const FoundScript& a, const FoundScript& b) { return a.path < b.path; });
    return found;
}
