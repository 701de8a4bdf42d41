/*
 * Keeps files and folders in memory as one flat, sorted map from normalized path keys to nodes.
 * Calls that need a node turn the path into a key with MakeKey and look it up under m_Mutex; a
 * node without data is a folder, one with data a file. Open wraps a node's bytes in a MemoryFile
 * that holds its own reference beside the node's, so the bytes outlive a deleted node while a file
 * is open. Close drops that reference and reads the remaining count to decide whether the node is
 * idle again.
 */
#include "runtime/persistence/files/MemoryFileSystem.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/IFile.h"
#include "runtime/persistence/files/MemoryFile.h"
#include "runtime/persistence/files/MultiBlocksMemoryFileData.h"

namespace
{
// The same block size that MemoryFile uses when it is given no backing.
constexpr uint64_t kMemoryFileBlockSize = 8192;

MemoryFile* OpenFile(const FileSystemEntry& entry)
{
    // The cast is unchecked, so the entry's file must be a MemoryFile or null.
    return static_cast<MemoryFile*>(GetEntryFile(entry));
}

// Children of key: keys starting with key + "/" (every other key for the root).
bool IsChildKey(const EngineString& parent, const EngineString& key, bool directOnly)
{
    size_t start;
    if (parent.empty())
    {
        // The root's own key is empty and must not count as its own child.
        if (key.empty())
            return false;
        start = 0;
    }
    else
    {
        if (key.size() <= parent.size() + 1 || key.compare(0, parent.size(), parent) != 0 ||
            key[parent.size()] != '/')
            return false;
        start = parent.size() + 1;
    }
    return !directOnly || key.find('/', start) == EngineString::npos;
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Prefix(prefix != nullptr ? prefix : "")
{
    // Without its trailing slash the prefix can be joined to a key with exactly one "/", as
    // Enumerate does.
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
    // The root folder is a node with the empty key. CreateFile and CreateDir therefore find it
    // taken, and Delete and Move refuse the empty key, so it stays until destruction.
    m_Nodes.emplace(EngineString(), Node());
}

MemoryFileSystem::~MemoryFileSystem()
{
    // Only the nodes' own references are dropped here; a MemoryFile still open keeps its bytes
    // alive.
    for (auto& item : m_Nodes)
        if (item.second.data != nullptr)
            item.second.data->Release();
}

// Drops everything up to and including the prefix, then the outer slashes, then lowers the case.
// With prefix "mem:", "mem:/Dir/File/" becomes "dir/file". The prefix itself is matched with its
// case, since lowering comes last. A null path gives the root's key.
EngineString MemoryFileSystem::MakeKey(const char* path) const
{
    std::string_view text(path != nullptr ? path : "");
    size_t found = m_Prefix.empty() ? std::string_view::npos : text.find(m_Prefix);
    if (found != std::string_view::npos)
        text.remove_prefix(found + m_Prefix.size());
    while (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    return ToLowerCopy(text);
}

// Call with m_Mutex held and use the pointer only while holding it, since another thread could
// erase the node.
MemoryFileSystem::Node* MemoryFileSystem::FindNode(const EngineString& key)
{
    auto it = m_Nodes.find(key);
    return it != m_Nodes.end() ? &it->second : nullptr;
}

// Releases the node's reference before erasing it; the map itself does not release data. The
// iterator must point at a node, not at end().
void MemoryFileSystem::EraseNode(NodeMap::iterator it)
{
    if (it->second.data != nullptr)
        it->second.data->Release();
    m_Nodes.erase(it);
}

bool MemoryFileSystem::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    EngineString key = MakeKey(entry.m_Path);
    MemoryFile* file = nullptr;
    {
        AutoLock lock(m_Mutex);
        Node* node = FindNode(key);
        if (mode == kFileOpenRead)
        {
            // A folder has no bytes to read.
            if (node == nullptr || node->data == nullptr || node->state == kNodeOpenForWriting)
                return false;
            node->state = kNodeOpenForReading;
            file = TavroNew<MemoryFile>(kMemFile, kMemFile, node->data, kFileOpenRead);
        }
        else if (mode >= kFileOpenWrite && mode <= kFileOpenAppend)
        {
            if (node == nullptr)
            {
                Node fresh;
                fresh.data = TavroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, kMemoryFileBlockSize);
                // The new backing's initial reference becomes the node's own, so a file opened on
                // it brings the count to 2.
                node = &m_Nodes.emplace(key, fresh).first->second;
            }
            // One writer at a time. Readers do not hold a writer off, but once the state says
            // writing, new readers are turned away.
            if (node->data == nullptr || node->state == kNodeOpenForWriting)
                return false;
            node->state = kNodeOpenForWriting;
            file = TavroNew<MemoryFile>(kMemFile, kMemFile, node->data, mode);
            bool ok = true;
            // Write mode empties the file and append mode starts at its end; a mode between the
            // two keeps the content and starts at 0.
            if (mode == kFileOpenWrite)
                ok = file->SetSize(0);
            else if (mode == kFileOpenAppend)
                ok = file->Seek(0, kFileSeekEnd);
            if (!ok)
                file->Close();
        }
        else
            return false;
    }
    // A folder node has no backing: the file made over it is not open.
    if (file->IsOpen())
    {
        entry.m_Handler = this;
        entry.m_AccessorHandler = this;
        entry.m_File = static_cast<IFile*>(file);
        return true;
    }
    TavroDelete(file, kMemFile);
    entry.m_Error = kFileErrorOther;
    AutoLock lock(m_Mutex);
    // The file was deleted just before, so a count of 1 means that only the node still refers to
    // the bytes.
    if (Node* node = FindNode(key))
        if (node->data == nullptr || node->data->RefCount() == 1)
            node->state = kNodeIdle;
    return false;
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    // Fetched before the file is deleted and used afterwards only for comparison, never
    // dereferenced, as the bytes may be gone by then.
    MemoryFileData* data = file->Data();
    TavroDelete(file, kMemFile);
    entry.m_File = nullptr;
    entry.m_Error = kFileErrorNone;
    AutoLock lock(m_Mutex);
    Node* node = FindNode(MakeKey(entry.m_Path));
    // The name may meanwhile belong to a node with other bytes, hence the pointer test. With two
    // readers the count is 3: the first Close leaves 2 and the state unchanged, the second leaves
    // 1 and makes the node idle.
    if (node != nullptr && (node->data == nullptr || (node->data == data && node->data->RefCount() == 1)))
        node->state = kNodeIdle;
    return true;
}

uint64_t MemoryFileSystem::Size(FileSystemEntry& entry)
{
    // An open file answers from its own backing, which still works after its node was deleted or
    // moved; folders and unknown paths give 0.
    if (MemoryFile* file = OpenFile(entry))
        return file->Size();
    AutoLock lock(m_Mutex);
    Node* node = FindNode(MakeKey(entry.m_Path));
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

bool MemoryFileSystem::IsHandled(const char* path)
{
    // Accepts the prefix anywhere in the path, as MakeKey does, whereas IsAbsolute wants it at the
    // start. An empty prefix claims no path.
    return path != nullptr && !m_Prefix.empty() && std::strstr(path, m_Prefix.c_str()) != nullptr;
}

EngineString MemoryFileSystem::ToAbsolute(const char* path)
{
    return PathAppend(m_Prefix, path != nullptr ? path : "");
}

bool MemoryFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && !m_Prefix.empty() && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::InitEntry(FileSystemEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

void MemoryFileSystem::ReleaseEntry(FileSystemEntry&) {}

bool MemoryFileSystem::GetParent(const char* path, EngineString& parent)
{
    parent = PathParentFolder(path != nullptr ? path : "");
    AutoLock lock(m_Mutex);
    // The parent string is filled in even when no such node exists and the result is false.
    return FindNode(MakeKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::LastPathComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    // A backslash counts only when the path has no slash at all. The result points into the given
    // path and lives no longer than it; path must not be null.
    if (slash == nullptr)
        slash = std::strrchr(path, '\\');
    return slash != nullptr ? slash + 1 : path;
}

bool MemoryFileSystem::IsDir(FileSystemEntry& entry)
{
    AutoLock lock(m_Mutex);
    Node* node = FindNode(MakeKey(entry.m_Path));
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::QueryEntryFlagA(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::IsSymLink(FileSystemEntry&)
{
    return false;
}

FileTime MemoryFileSystem::GetModificationTime(FileSystemEntry& entry)
{
    AutoLock lock(m_Mutex);
    Node* node = FindNode(MakeKey(entry.m_Path));
    return node != nullptr ? node->time : FileTime();
}

bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    AutoLock lock(m_Mutex);
    Node* node = FindNode(MakeKey(entry.m_Path));
    // Only a writer counts as a lock; a file open for reading reports false.
    return node != nullptr && node->data != nullptr && node->state == kNodeOpenForWriting;
}

bool MemoryFileSystem::QueryEntryFlagB(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool MemoryFileSystem::CreateFile(FileSystemEntry& entry)
{
    EngineString key = MakeKey(entry.m_Path);
    AutoLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
        return false;
    Node node;
    node.data = TavroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, kMemoryFileBlockSize);
    m_Nodes.emplace(key, node);
    return true;
}

bool MemoryFileSystem::CreateDir(FileSystemEntry& entry)
{
    EngineString key = MakeKey(entry.m_Path);
    AutoLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
        return false;
    m_Nodes.emplace(key, Node());
    return true;
}

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    EngineString key = MakeKey(entry.m_Path);
    AutoLock lock(m_Mutex);
    auto it = m_Nodes.find(key);
    if (key.empty() || it == m_Nodes.end())
        return false;
    if (it->second.data != nullptr)
    {
        EraseNode(it);
        return true;
    }
    EngineString childStart = key + "/";
    // Keys sharing the start "a/" lie next to each other in sorted order, so the scan can begin at
    // the first and stop at the first mismatch. "a.txt" sorts before that range and "ab" after it.
    auto first = m_Nodes.lower_bound(childStart);
    bool hasChildren = first != m_Nodes.end() && IsChildKey(key, first->first, false);
    if (hasChildren && !recursive)
        return false;
    while (first != m_Nodes.end() && IsChildKey(key, first->first, false))
    {
        // Taken before the erase, which invalidates the iterator to the erased node.
        auto next = std::next(first);
        EraseNode(first);
        first = next;
    }
    EraseNode(m_Nodes.find(key));
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::ResolveLink(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileSystemEntry&, int)
{
    AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    EngineString fromKey = MakeKey(from.m_Path);
    EngineString toKey = MakeKey(to.m_Path);
    AutoLock lock(m_Mutex);
    auto source = m_Nodes.find(fromKey);
    // Only files move; a folder or the root is refused.
    if (fromKey.empty() || source == m_Nodes.end() || source->second.data == nullptr)
        return false;
    auto destination = m_Nodes.find(toKey);
    if (destination != m_Nodes.end())
    {
        Node& target = destination->second;
        // Refuses to replace a folder, a file being written, or the source itself, whose bytes
        // would otherwise be released before being reused.
        if (target.data == nullptr || target.state == kNodeOpenForWriting || destination == source)
            return false;
        target.data->Release();
        target.data = source->second.data;
    }
    else
    {
        Node fresh;
        fresh.data = source->second.data;
        m_Nodes.emplace(toKey, fresh);
    }
    // The destination took over the source's reference.
    source->second.data = nullptr;
    // Erased directly rather than through EraseNode, as the reference now belongs to the
    // destination.
    m_Nodes.erase(source);
    return true;
}

FileEntryPair MemoryFileSystem::QueryEntryPair(FileSystemEntry&)
{
    return FileEntryPair();
}

bool MemoryFileSystem::ExistsUnlessFlagged(FileSystemEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void*,
                                 uint32_t filterFlags)
{
    // Results follow the form of the request: a path starting with the prefix yields prefixed
    // paths, another yields bare lowercase keys.
    bool absolute = IsAbsolute(path);
    EngineString key = MakeKey(path);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    AutoLock lock(m_Mutex);
    if (!key.empty() && FindNode(key) == nullptr)
        return false;
    auto it = key.empty() ? m_Nodes.begin() : m_Nodes.lower_bound(key + "/");
    for (; it != m_Nodes.end(); ++it)
    {
        if (!IsChildKey(key, it->first, false))
        {
            // For the root the only key that fails the test is its own, so the scan goes on; for a
            // folder the first failure ends its sorted range.
            if (key.empty())
                continue;
            break;
        }
        if (!recursive && !IsChildKey(key, it->first, true))
            continue;
        EngineString itemPath = absolute ? m_Prefix + "/" + it->first : it->first;
        // Paths that are too long are left out silently, and the call still succeeds.
        if (itemPath.size() >= kMaxPathLength)
            continue;
        bool isDirectory = it->second.data == nullptr;
        if (ShouldSkipEnumeratedItem(LastPathComponent(itemPath.c_str()), isDirectory, false, filterFlags))
            continue;
        FileEntryInfo& info = list.emplace_back_uninitialized();
        // The new slot is uninitialized, so it is reset before single fields are set.
        info = FileEntryInfo();
        std::memcpy(info.path, itemPath.c_str(), itemPath.size() + 1);
        info.modificationTime = it->second.time;
        info.isDirectory = isDirectory;
    }
    return true;
}

bool MemoryFileSystem::QueryEntryFlagC(FileSystemEntry&)
{
    AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    AutoLock lock(m_Mutex);
    return FindNode(MakeKey(entry.m_Path)) != nullptr;
}
