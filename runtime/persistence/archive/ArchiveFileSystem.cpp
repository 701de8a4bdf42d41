/*
 * Serves archive nodes as read-only files through a sorted map from mount name plus node path to a
 * reader and its node. Mounting or adding a reader fills the map; lookups strip the handler's
 * prefix from a path and search it under m_Lock. Open wraps the node it finds in an
 * ArchiveReadFile, which the entry then owns until Close. The map points into each reader's
 * directory, so a reader and its directory must stay in place while its names are registered.
 */
#include "runtime/persistence/archive/ArchiveFileSystem.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveReadFile.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/IFile.h"

FileSystemHandler* MountDataArchive(const char* mountPoint, const char* archivePath)
{
    ArchiveFileSystem* handler = TavroNew<ArchiveFileSystem>(kMemFile, mountPoint);
    // No mount name is given, so the nodes answer to their own paths; a failed mount deletes the
    // handler and leaves the caller nothing to free.
    if (!handler->MountArchive(archivePath, nullptr))
    {
        TavroDelete(handler, kMemFile);
        return nullptr;
    }
    return handler;
}

ArchiveFileSystem::ArchiveFileSystem(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : ""), m_Readers(kMemDynamicArray)
{
    // GetNodeName and Enumerate count on the slash following the prefix, not ending it: "<data>/"
    // is kept as "<data>". An empty prefix stays legal, but then StartsWithPrefix matches no path.
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    AutoLock lock(m_Lock);
    // The map of mounted paths holds the reference made in MountArchive; m_Readers also lists
    // readers owned by callers, so it must not be used for releasing.
    for (auto& mounted : m_MountedPaths)
        ThreadSharedObject::Release(mounted.second, kMemFile);
    m_MountedPaths.clear();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountName)
{
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    if (reader->OpenArchive(archivePath, 0) != 0)
    {
        ThreadSharedObject::Release(reader, kMemFile);
        return false;
    }
    // Must come before RegisterNodes, which builds the map keys from the mount name.
    reader->SetMountName(mountName);
    AutoLock lock(m_Lock);
    // The path is claimed before any node is registered, so a second mount of the same path backs
    // out without having touched the node names.
    if (!m_MountedPaths.emplace(EngineString(archivePath), reader).second)
    {
        reader->Close();
        ThreadSharedObject::Release(reader, kMemFile);
        return false;
    }
    RegisterNodes(reader);
    // The archive file stays closed until a node is opened.
    reader->Close();
    return true;
}

bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    AutoLock lock(m_Lock);
    RegisterNodes(reader);
    return true;
}

// The names are rebuilt from the mount name and the directory, so neither may have changed since
// the reader was added. The result is true even when the reader is not in the list.
bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    AutoLock lock(m_Lock);
    for (uint64_t i = 0; i < m_Readers.size(); ++i)
    {
        if (m_Readers[i] != reader)
            continue;
        // Only the names this reader holds: a name another archive exposes stays.
        if (reader->IsDirectoryReady())
            for (const ArchiveNode& node : reader->GetDirectory())
            {
                auto it = m_NodeNames.find(reader->GetMountName() + node.m_Path);
                if (it != m_NodeNames.end() && it->second.reader == reader)
                    m_NodeNames.erase(it);
            }
        m_Readers.erase(m_Readers.begin() + i);
        break;
    }
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    AutoLock lock(m_Lock);
    return !m_Readers.empty();
}

// The caller holds m_Lock. The reader is listed even when its directory is not ready, so
// HasReaders and RemoveReader still see it.
void ArchiveFileSystem::RegisterNodes(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    // An archive whose directory is not known yet exposes no files.
    if (!reader->IsDirectoryReady())
        return;
    for (const ArchiveNode& node : reader->GetDirectory())
    {
        // A damaged or hostile directory may name a node outside the archive
        // ("../x", "/x"), which would stand in for a file the archive does not
        // own: it is not exposed. Of two nodes of one name in one archive the
        // first stays; a later archive still shadows an earlier one.
        if (!IsContainedNodeName(node.m_Path.c_str()))
        {
            WarningFormat("The archive names a node outside itself; it is left out: '%s'",
                          node.m_Path.c_str());
            continue;
        }
        // A new slot starts with a null reader and so is always filled; a slot that already has
        // this reader belongs to an earlier node of the same name.
        NodeRef& slot = m_NodeNames[reader->GetMountName() + node.m_Path];
        if (slot.reader != reader)
            slot = NodeRef{reader, &node};
    }
}

// Walks the name component by component, so only a whole ".." is refused: "a/../b" fails, while
// "a/..b" passes. Empty components, as in "a//b", are stepped over.
bool ArchiveFileSystem::IsContainedNodeName(const char* name)
{
    if (name[0] == '\0' || name[0] == '/')
        return false;
    for (const char* part = name; *part != '\0';)
    {
        const char* end = std::strchr(part, '/');
        size_t length = end != nullptr ? size_t(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += length;
        if (*part == '/')
            ++part;
    }
    return true;
}

bool ArchiveFileSystem::StartsWithPrefix(const char* path) const
{
    // The prefix must be a whole leading part of the path: "<data>x/level0"
    // is not inside "<data>".
    size_t length = m_Prefix.size();
    if (length == 0 || std::strncmp(path, m_Prefix.c_str(), length) != 0)
        return false;
    // The match above proves that path has at least length characters, so path[length] is at worst
    // the terminator. A prefix ending in ":" needs no slash after it.
    return path[length] == '\0' || path[length] == '/' || m_Prefix.back() == ':';
}

EngineString ArchiveFileSystem::GetNodeName(const char* path) const
{
    // With prefix "<data>", "<data>/level0" loses 6 characters and then one slash, giving
    // "level0". A path without the prefix is taken as a node name already, apart from one leading
    // slash.
    const char* name = StartsWithPrefix(path) ? path + m_Prefix.size() : path;
    if (name[0] == '/')
        ++name;
    return EngineString(name);
}

// The caller must hold m_Lock for as long as it uses the result, which points into the map and can
// be erased or overwritten by another thread's change to the readers.
const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path) const
{
    auto it = m_NodeNames.find(GetNodeName(path));
    return it != m_NodeNames.end() ? &it->second : nullptr;
}

bool ArchiveFileSystem::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    // Held until the file object is built, so the node reference cannot change in between.
    AutoLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.m_Path);
    if (found == nullptr)
        return false;
    ArchiveReadFile* file = TavroNew<ArchiveReadFile>(kMemFile, found->reader, found->node);
    if (!file->IsOpen())
    {
        TavroDelete(file, kMemFile);
        // Set only when the node exists but cannot be opened; an unknown name or another mode
        // returns false with m_Error as it was.
        entry.m_Error = kFileErrorOther;
        return false;
    }
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_File = static_cast<IFile*>(file);
    entry.m_Error = kFileErrorNone;
    return true;
}

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    IFile* file = GetEntryFile(entry);
    if (file == nullptr)
        return false;
    // The entry owns the file object; clearing m_File afterwards makes a second Close return false
    // instead of deleting twice.
    TavroDelete(file, kMemFile);
    entry.m_File = nullptr;
    entry.m_Error = kFileErrorNone;
    return true;
}

bool ArchiveFileSystem::Truncate(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::Size(FileSystemEntry& entry)
{
    // An open entry asks its own file and needs no handler lock. Otherwise the size comes from the
    // directory without opening anything, and 0 stands for an unknown name as well as an empty
    // node.
    if (IFile* file = GetEntryFile(entry))
        return file->Size();
    AutoLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.m_Path);
    return found != nullptr ? found->node->m_Size : 0;
}

bool ArchiveFileSystem::IsHandled(const char* path)
{
    return StartsWithPrefix(path);
}

EngineString ArchiveFileSystem::ToAbsolute(const char* path)
{
    return PathAppend(m_Prefix, path);
}

bool ArchiveFileSystem::IsAbsolute(const char* path)
{
    return StartsWithPrefix(path);
}

void ArchiveFileSystem::InitEntry(FileSystemEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

// InitEntry only stores pointers to this handler, so there is nothing to free; an open file is
// freed by Close.
void ArchiveFileSystem::ReleaseEntry(FileSystemEntry&) {}

bool ArchiveFileSystem::GetParent(const char* path, EngineString& parent)
{
    // The parent is written even when the result is false; true means that the archive has a node
    // of that name.
    parent = PathParentFolder(path);
    AutoLock lock(m_Lock);
    return FindNode(parent.c_str()) != nullptr;
}

const char* ArchiveFileSystem::LastPathComponent(const char* path)
{
    return path;
}

bool ArchiveFileSystem::IsDir(FileSystemEntry& entry)
{
    AutoLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.m_Path);
    // Only a node flagged as a directory counts: a folder that merely appears inside longer node
    // names is reported as none.
    return found != nullptr && (found->node->m_Flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::QueryEntryFlagA(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::IsSymLink(FileSystemEntry&)
{
    return false;
}

FileTime ArchiveFileSystem::GetModificationTime(FileSystemEntry&)
{
    // Nodes store an offset, a size, flags and a path but no time, so a default value is returned.
    return FileTime();
}

bool ArchiveFileSystem::IsLocked(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::QueryEntryFlagB(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool ArchiveFileSystem::CreateFile(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::CreateDir(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::Delete(FileSystemEntry&, bool)
{
    return false;
}

bool ArchiveFileSystem::DeleteRecursive(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::ResolveLink(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::Lock(FileSystemEntry&, int)
{
    return false;
}

bool ArchiveFileSystem::Copy(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::Move(FileSystemEntry& from, FileSystemEntry&)
{
    // Unlike Copy or Delete, which leave m_Error alone, this refusal has to tell the caller its
    // reason.
    from.m_Error = kFileErrorNotSupported;
    return false;
}

FileEntryPair ArchiveFileSystem::QueryEntryPair(FileSystemEntry&)
{
    return FileEntryPair();
}

bool ArchiveFileSystem::ExistsUnlessFlagged(FileSystemEntry&, uint32_t)
{
    return false;
}

// Relies on the map's sorted order: names sharing a leading text are neighbours, so the scan
// starts just after the directory's own node and stops at the first name without that text. A
// directory with no node of its own gives false, as does an archive set with no names. Items are
// appended to the list, and carry the prefix when the path asked for had it.
bool ArchiveFileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void*,
                                  uint32_t filterFlags)
{
    EngineString directory = GetNodeName(path);
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    bool fullPaths = StartsWithPrefix(path);
    AutoLock lock(m_Lock);
    if (m_NodeNames.empty())
        return false;
    NodeNames::const_iterator it = m_NodeNames.begin();
    if (!directory.empty())
    {
        it = m_NodeNames.find(directory);
        if (it == m_NodeNames.end())
            return false;
        ++it;
    }
    for (; it != m_NodeNames.end(); ++it)
    {
        const EngineString& name = it->first;
        if (name.compare(0, directory.size(), directory) != 0)
            break;
        size_t childStart = 0;
        if (!directory.empty())
        {
            // Only names below the directory: "d/a", not "d-x".
            if (name.size() <= directory.size() || name[directory.size()] != '/')
                continue;
            childStart = directory.size() + 1;
        }
        // For directory "d" the search starts at index 2, so "d/a" is kept and "d/a/b" is left to
        // recursive listings.
        if (!recursive && name.find('/', childStart) != EngineString::npos)
            continue;
        EngineString itemPath = fullPaths ? m_Prefix + "/" + name : name;
        // Equality is refused too, since the copy below needs one more byte for the terminating
        // zero.
        if (itemPath.size() >= kMaxPathLength)
        {
            ErrorFormat("Archive item left out of the listing: its path is too long ('%s')", name.c_str());
            continue;
        }
        bool isDirectory = (it->second.node->m_Flags & kArchiveNodeDirectory) != 0;
        size_t slash = itemPath.rfind('/');
        const char* itemName = itemPath.c_str() + (slash == EngineString::npos ? 0 : slash + 1);
        if (ShouldSkipEnumeratedItem(itemName, isDirectory, false, filterFlags))
            continue;
        // Added only after all the checks, so a skipped item leaves no half-filled entry; the new
        // slot is raw memory and is given default values before its fields are set.
        FileEntryInfo& info = list.emplace_back_uninitialized();
        info = FileEntryInfo();
        std::memcpy(info.path, itemPath.c_str(), itemPath.size() + 1);
        info.isDirectory = isDirectory;
    }
    return true;
}

bool ArchiveFileSystem::QueryEntryFlagC(FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    AutoLock lock(m_Lock);
    return FindNode(entry.m_Path) != nullptr;
}
