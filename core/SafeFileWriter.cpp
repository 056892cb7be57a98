#include "SafeFileWriter.h"

#include "FailureReason.h"
#include "FileReading.h"
#include "Paths.h"
#include "SaveInterruption.h"
#include "TestHooks.h"
#include "platform/Platform.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace quorrin
{

namespace
{

// The pieces of either form of SaveFile, without copying the list.
struct Pieces
{
    const std::string_view* first;
    const std::string_view* last;
    const std::string_view* begin() const { return first; }
    const std::string_view* end() const { return last; }
};

// Each LF as the platform's line end, a bounded piece at a time, so that a
// long list is not copied whole.
int WriteWithLineEnds(platform::File& file, std::string_view text)
{
    const std::string_view lineEnd = kLineEnd;
    if (lineEnd == "\n")
        return platform::WriteAll(file, text);
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    std::string piece;
    while (!text.empty())
    {
        const std::string_view part = text.substr(0, kPiece);
        text.remove_prefix(part.size());
        piece.clear();
        for (std::size_t start = 0; start < part.size();)
        {
            const std::size_t lf = part.find('\n', start);
            piece.append(part, start, lf == std::string_view::npos ? part.npos : lf - start);
            if (lf == std::string_view::npos)
                break;
            piece += lineEnd;
            start = lf + 1;
        }
        if (const int error = platform::WriteAll(file, piece))
            return error;
    }
    return 0;
}

// The size of text as WriteWithLineEnds writes it.
std::uint64_t TextSize(std::string_view text)
{
    std::uint64_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    return text.size() + lines * (kLineEnd.size() - 1);
}

// Tests may act once the first piece is written, when the file is neither
// empty nor whole (firstWritten names that moment; none for a stream).
int WritePieces(platform::File& file, const Pieces& pieces,
                std::string_view firstWritten = std::string_view())
{
    bool first = true;
    for (std::string_view piece : pieces)
    {
        if (const int error = WriteWithLineEnds(file, piece))
            return error;
        if (!firstWritten.empty() && std::exchange(first, false))
            testhooks::Reached(firstWritten);
    }
    return 0;
}

// Where a new file in target's place would lose what target has. Other
// rewrites of the same file wait (advisory locks; where the file system has
// none, it goes ahead as it always could). The earlier bytes are kept in
// memory and put back when anything fails, the close included, through a
// second handle that outlives the first.
SaveResult RewriteInPlace(const std::string& target, const Pieces& pieces)
{
    platform::File file;
    if (const int error = platform::OpenForRewrite(target.c_str(), file))
        return {SaveStatus::OpenError, error};
    if (const int error = platform::LockForRewrite(file);
        error && error != ENOLCK && error != EOPNOTSUPP && error != ENOSYS)
        return {SaveStatus::OpenError, error};
    platform::FileFacts facts;
    if (const int error = platform::Examine(file, facts))
        return {SaveStatus::OpenError, error};
    const std::uint64_t expected = platform::SizeIsContent(file) ? facts.size : 0;
    std::string earlier;
    if (const int error = ReadToEnd(file, expected, earlier))
        return {SaveStatus::OpenError, error};
    if (earlier.size() < expected)
        return {SaveStatus::OpenError, EIO};
    platform::File spare;
    if (const int error = platform::Duplicate(file, spare))
        return {SaveStatus::OpenError, error};
    // A stop signal puts the earlier bytes back before the process ends.
    const RewriteWatched watched(spare, earlier);

    std::uint64_t size = 0;
    for (std::string_view piece : pieces)
        size += TextSize(piece);
    int error = platform::Rewind(file);
    if (!error)
        error = WritePieces(file, pieces, testhooks::kSaveRewriting);
    if (!error && size < earlier.size())
        error = platform::Resize(file, size);
    if (!error)
        error = platform::Sync(file);
    if (!error)
    {
        error = file.Close();
        if (testhooks::Reached(testhooks::kSaveCloseFails))
            error = EIO;
    }
    if (!error)
        return {SaveStatus::Ok, 0};
    // Best effort: the save has failed whatever happens here.
    if (!platform::Rewind(spare) && !platform::WriteAll(spare, earlier) &&
        !platform::Resize(spare, earlier.size()))
        static_cast<void>(platform::Sync(spare));
    return {SaveStatus::WriteError, error};
}

// A name for a new file beside target: hidden, after the target, and short
// enough that it still fits in a name of the folder.
std::string FreshName(std::string_view target, int attempt)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string_view base = BaseName(target);
    if (base.size() > 200)
    {
        // Not cutting a UTF-8 character in two.
        std::size_t end = 200;
        while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80)
            --end;
        base = base.substr(0, end);
    }
    std::uint64_t bits = platform::RandomBits() ^
                         (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
    // Spread a clock's low bits over all of them (splitmix64's finish).
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ULL;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBULL;
    bits ^= bits >> 31;
    std::string name = ".";
    name += base;
    name += '.';
    for (int i = 0; i < 8; ++i, bits /= 62)
        name += kLetters[bits % 62];
    return name;
}

constexpr int kNameAttempts = 100;

// A new file being made beside its target. Until it is committed, a process
// that ends leaves none of it behind: it has no name where the system allows
// it, and otherwise a name that goes should the process end (removed on a
// stop signal; on Windows by the system).
class NewFile
{
public:
    explicit NewFile(const std::string& target) : m_target(target) {}
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // 0 or the error.
    int OpenFolder() { return platform::OpenFolder(FolderOf(m_target), m_folder); }

    // In the folder opened. 0 or the error.
    int Create()
    {
        int error = EOPNOTSUPP;
        if (!testhooks::Reached(testhooks::kSaveNamed))
            error = platform::CreateUnnamed(m_folder, m_file);
        if (error != EOPNOTSUPP)
            return error;
        for (int attempt = 0; attempt < kNameAttempts; ++attempt)
        {
            std::string name = FreshName(m_target, attempt);
            {
                // Watched as it is made, so that a stop signal never finds
                // the name made and not watched.
                const platform::StopSignalsHeld held;
                error = platform::CreatePending(m_folder, name, m_file);
                if (!error)
                    WatchPendingName(m_folder, name);
            }
            if (error != EEXIST)
            {
                if (!error)
                    m_name = std::move(name);
                return error;
            }
        }
        return EEXIST;
    }

    platform::File& File() { return m_file; }
    const platform::Folder& InFolder() const { return m_folder; }

    // Syncs the file, closes it and puts it in place of the target, which is
    // at every moment either its earlier self or the new file. 0 or the
    // error; the new file is then still there, to be discarded.
    int Commit()
    {
        if (const int error = platform::Sync(m_file))
            return error;
        const std::string base(BaseName(m_target));
        if (m_name.empty())
        {
            // Where nothing is in the way, the file takes the target's name
            // at once; otherwise a name of its own, to be renamed over it.
            int error = platform::NameUnnamed(m_folder, m_file, base);
            if (!error)
            {
                error = m_file.Close();
                if (error)
                    platform::RemoveName(m_folder, base.c_str());
                else
                    platform::SyncFolder(m_folder);
                return error;
            }
            if (error != EEXIST)
                return error;
            if ((error = NamePending()))
                return error;
        }
        {
            const platform::StopSignalsHeld held;
            if (const int error = platform::ReplaceWithPending(m_folder, m_file, m_name, base))
                return error;
            UnwatchPendingName();
        }
        m_name.clear();
        platform::SyncFolder(m_folder);
        return 0;
    }

    // Closes and removes the new file, unless committed.
    void Discard()
    {
        if (!m_name.empty())
        {
            const platform::StopSignalsHeld held;
            platform::RemovePending(m_folder, m_file, m_name);
            UnwatchPendingName();
        }
        m_name.clear();
        static_cast<void>(m_file.Close());
    }

private:
    int NamePending()
    {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt)
        {
            std::string name = FreshName(m_target, attempt);
            int error = 0;
            {
                // Watched before the name exists, so that it is never
                // there unwatched.
                const platform::StopSignalsHeld held;
                WatchPendingName(m_folder, name);
                error = platform::NamePending(m_folder, m_file, name);
                if (error)
                    UnwatchPendingName();
            }
            if (error != EEXIST)
            {
                if (!error)
                    m_name = std::move(name);
                return error;
            }
        }
        return EEXIST;
    }

    const std::string& m_target;
    platform::Folder m_folder;
    platform::File m_file;
    std::string m_name; // while the file has a name that is not the target's
};

// The attributes a new file carries over from the one it replaces: those
// of its content and its access; a security label is the system's to give
// each new file, and a default access list is a folder's.
constexpr char kAccessList[] = "system.posix_acl_access";

bool Carried(std::string_view attribute)
{
    return attribute == kAccessList || attribute.rfind("user.", 0) == 0 ||
           attribute.rfind("trusted.", 0) == 0;
}

bool NoAttributesHere(int error)
{
    return error == ENOTSUP || error == ENODATA;
}

// Gives the new file the carried attributes of the file called name in its
// folder. An access list the new file took from its folder, which the
// earlier file lacks, is removed. 0 or the error of an attribute that
// could not be read or set.
int TakeAttributesOf(const platform::Folder& folder, const std::string& name, platform::File& file)
{
    std::vector<platform::Attribute> attributes;
    if (const int error = platform::ReadAttributes(folder, name, Carried, attributes))
        return error;
    bool accessList = false;
    for (const platform::Attribute& attribute : attributes)
    {
        if (const int error = platform::SetAttribute(file, attribute))
            return error;
        accessList = accessList || attribute.name == kAccessList;
    }
    if (accessList)
        return 0;
    const int error = platform::RemoveAttribute(file, kAccessList);
    return NoAttributesHere(error) ? 0 : error;
}

// Gives the new file the owner and group of the earlier one, and then its
// mode; ownerKept tells whether owner and group are the earlier ones. A new
// file that could not keep them is not used (the target is rewritten in
// place instead), so its mode is left as it is. 0 or the error of setting
// the mode.
int TakeAccessOf(platform::File& file, const platform::FileFacts& earlier, bool& ownerKept)
{
    platform::FileFacts made;
    if (const int error = platform::Examine(file, made))
        return error;
    ownerKept = (made.owner == earlier.owner && made.group == earlier.group) ||
                platform::SetOwner(file, earlier.owner, earlier.group) == 0;
    if (!ownerKept)
        return 0;
    return platform::SetMode(file, earlier.mode);
}

// Whether the new file's mode grants what the earlier file's did not.
bool OpenToMore(const platform::File& file, const platform::FileFacts& earlier)
{
    platform::FileFacts made;
    return platform::Examine(file, made) != 0 || (made.mode & ~earlier.mode & 07777) != 0;
}

// A new file put in place of an existing target keeps the target's mode,
// owner and group, access list and extended attributes; where it could not
// keep one of them, would break the target's other hard links, or cannot be
// made in the target's folder for want of permission, the target itself is
// rewritten.
SaveResult ReplaceFile(const std::string& target, const platform::FileFacts* existing,
                       const Pieces& pieces)
{
    if (existing && existing->links > 1)
        return RewriteInPlace(target, pieces);
    NewFile created(target);
    if (const int error = created.OpenFolder())
        return {SaveStatus::OpenError, error};
    if (const int error = created.Create())
    {
        if (existing && (error == EACCES || error == EPERM))
            return RewriteInPlace(target, pieces);
        return {SaveStatus::OpenError, error};
    }
    if (existing)
    {
        // The access list first: the mode alone would give the group what
        // the list's mask allows named users.
        if (TakeAttributesOf(created.InFolder(), std::string(BaseName(target)), created.File()) !=
            0)
        {
            created.Discard();
            return RewriteInPlace(target, pieces);
        }
        bool ownerKept = true;
        const int error = testhooks::Reached(testhooks::kSaveModeRefused)
                              ? ENOSYS
                              : TakeAccessOf(created.File(), *existing, ownerKept);
        if (!ownerKept)
        {
            created.Discard();
            return RewriteInPlace(target, pieces);
        }
        if (error)
        {
            // A file system that keeps no modes (FAT through FUSE refuses
            // them) is saved to without one, as cp saves there; but never
            // so that the new file is open to more than the earlier one.
            if (error != ENOSYS && error != EOPNOTSUPP && error != ENOTSUP)
                return {SaveStatus::OpenError, error};
            if (OpenToMore(created.File(), *existing))
            {
                created.Discard();
                return RewriteInPlace(target, pieces);
            }
        }
    }
    int error = WritePieces(created.File(), pieces, testhooks::kSaveWriting);
    if (!error)
        error = created.Commit();
    if (error)
        return {SaveStatus::WriteError, error};
    return {SaveStatus::Ok, 0};
}

// A FIFO, a device or an open descriptor: nothing can be renamed over it,
// and it holds no earlier content to lose.
SaveResult WriteThrough(platform::File& file, const Pieces& pieces)
{
    int error = WritePieces(file, pieces);
    const int closed = file.Close();
    if (!error)
        error = closed;
    return {error ? SaveStatus::WriteError : SaveStatus::Ok, error};
}

constexpr int kStandardClosed[] = {kStandardInputClosed, kStandardOutputClosed,
                                   kStandardErrorClosed};

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// Whether path is /dev/fd/N, /proc/self/fd/N or the like, and then N.
bool NamesOwnDescriptor(const std::string& path, int& number)
{
    const std::string_view name = BaseName(path);
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (!platform::IsOwnDescriptorFolder(FolderOf(path)))
        return false;
    return std::from_chars(name.data(), name.data() + name.size(), number).ec == std::errc();
}

// A name in a folder that every user may write to and whose sticky bit
// keeps each name its owner's (/tmp) may have been put there by anyone, to
// have a save write where they chose or into a file they can read. As the
// kernel's link protections have it, whatever the machine's settings: a
// link there is followed, and an existing file there written to, only when
// it is the saver's own or the folder owner's. The error that refuses the
// name with its facts at path, or 0.
int SharedFolderRefusal(const std::string& path, const platform::FileFacts& facts)
{
    std::string folderPath(FolderOf(path));
    if (folderPath.empty())
        folderPath = ".";
    platform::FileFacts folder;
    if (platform::ExamineName(folderPath.c_str(), true, folder) != 0 || !folder.sticky ||
        !folder.writableByAll)
        return 0;
    if (facts.owner == platform::EffectiveUser() || facts.owner == folder.owner)
        return 0;
    return facts.kind == platform::FileKind::Link ? kForeignLinkInSharedFolder
                                                  : kForeignFileInSharedFolder;
}

SaveResult Save(const char* path, const Pieces& pieces)
{
    if (!*path)
        return {SaveStatus::OpenError, ENOENT};
    // Followed through its symbolic links to what it leads to.
    std::string current = path;
    for (int hops = 0;; ++hops)
    {
        int number = -1;
        if (NamesOwnDescriptor(current, number))
        {
            platform::File descriptor;
            if (int error = platform::DuplicateForWriting(number, descriptor))
            {
                if (error == ENOENT && number <= 2)
                    error = kStandardClosed[number];
                return {SaveStatus::OpenError, error};
            }
            return WriteThrough(descriptor, pieces);
        }
        platform::FileFacts facts;
        if (const int error = platform::ExamineName(current.c_str(), false, facts))
        {
            // Nothing there yet (for a dangling link, where it points).
            if (error == ENOENT)
                return ReplaceFile(current, nullptr, pieces);
            return {SaveStatus::OpenError, error};
        }
        if (facts.kind != platform::FileKind::Folder)
            if (const int refused = SharedFolderRefusal(current, facts))
                return {SaveStatus::OpenError, refused};
        switch (facts.kind)
        {
        case platform::FileKind::Folder:
            return {SaveStatus::OpenError, EISDIR};
        case platform::FileKind::Pipe:
        case platform::FileKind::Other:
        {
            platform::File file;
            if (const int error = platform::OpenForWriting(current.c_str(), file))
                return {SaveStatus::OpenError, error};
            return WriteThrough(file, pieces);
        }
        case platform::FileKind::Regular:
            if (const int error = platform::CheckWritable(current.c_str()))
                return {SaveStatus::OpenError, error};
            return ReplaceFile(current, &facts, pieces);
        case platform::FileKind::Link:
            break;
        }
        if (hops == kMaxLinks)
            return {SaveStatus::OpenError, ELOOP};
        std::string link;
        if (const int error = platform::ReadLink(current.c_str(), link))
            return {SaveStatus::OpenError, error};
        if (link.empty() || link[0] != '/')
            link.insert(0, FolderOf(current));
        current = std::move(link);
    }
}

SaveResult SavePieces(const char* path, const Pieces& pieces)
{
    try
    {
        return Save(path, pieces);
    }
    catch (const std::bad_alloc&)
    {
        return {SaveStatus::WriteError, ENOMEM};
    }
}

} // namespace

SaveResult SaveFile(const char* path, std::initializer_list<std::string_view> pieces)
{
    return SavePieces(path, Pieces{pieces.begin(), pieces.end()});
}

SaveResult SaveFile(const char* path, const std::vector<std::string_view>& pieces)
{
    return SavePieces(path, Pieces{pieces.data(), pieces.data() + pieces.size()});
}

} // namespace quorrin
