/*
 * Maps paths to the handlers that serve them and owns the built-in ones: the local file system,
 * the memory file system, and the data archive with its chain. Lookups ask the registered handlers
 * from newest to oldest under m_Mutex, then fall back to m_Default, which is m_Local until an
 * archive is mounted. A process-wide instance is created on demand by GetFileSystem or explicitly
 * by CreateFileSystem. The current directory is only a stored string with its own mutex, separate
 * from any instance.
 */
#include "runtime/persistence/files/FileSystem.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/archive/ArchiveFileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/HandlerChain.h"
#include "runtime/persistence/files/LocalFileSystemPosix.h"
#include "runtime/persistence/files/MemoryFileSystem.h"

namespace
{
FileSystem* g_FileSystem = nullptr;
// A function-local static is built on first use, so the mutex works even when other static
// initialisers need it.
Mutex& GlobalMutex()
{
    static Mutex mutex;
    return mutex;
}

struct CurrentDirectoryBuffer
{
    Mutex mutex;
    char text[kMaxPathLength] = {};
};

CurrentDirectoryBuffer& CurrentDirectoryState()
{
    static CurrentDirectoryBuffer buffer;
    return buffer;
}

// Constant initialisation makes the shell usable before any dynamic initialiser has run.
constinit IFileSystemShell g_NoShell;
constinit IFileSystemShell* g_Shell = &g_NoShell;
} // namespace

IFileSystemShell& GetFileSystemShell()
{
    return *g_Shell;
}

// The shell is not owned and must outlive its use. The FileSystem constructor asks it for the
// local handler, so a shell set later does not change an existing instance's m_Local.
void SetFileSystemShell(IFileSystemShell* shell)
{
    g_Shell = shell != nullptr ? shell : &g_NoShell;
}

FileSystem::FileSystem()
    : m_Default(nullptr), m_Local(nullptr), m_DataArchive(nullptr), m_Chain(nullptr),
      m_MemoryFileSystem(nullptr), m_Handlers(kMemFile), m_MemoryFileSystemUseCount(0)
{
    m_Local = g_Shell->CreateLocalHandler();
    if (m_Local == nullptr)
        m_Local = TavroNew<LocalFileSystemPosix>(kMemFile);
    m_Default = m_Local;
    // Created here but not registered: its paths are looked up through it only after
    // AcquireMemoryFileSystem.
    m_MemoryFileSystem = TavroNew<MemoryFileSystem>(kMemFile, "mem:/");
}

// m_Default is only an alias of m_Local or m_Chain and must not be deleted as well. Handlers in
// m_Handlers are not freed through that list.
FileSystem::~FileSystem()
{
    TavroDelete(m_MemoryFileSystem, kMemFile);
    TavroDelete(m_DataArchive, kMemFile);
    TavroDelete(m_Chain, kMemFile);
    TavroDelete(m_Local, kMemFile);
}

// Handlers are registered on the main thread (an archive mounted) while other
// threads (the read thread, the cache's index thread) look paths up.
void FileSystem::RegisterHandler(FileSystemHandler* handler)
{
    AutoLock lock(m_Mutex);
    if (handler != nullptr)
        m_Handlers.push_back(handler);
}

void FileSystem::UnregisterHandler(FileSystemHandler* handler)
{
    AutoLock lock(m_Mutex);
    // Walking backwards keeps the indexes still to visit valid after an erase, and removes
    // duplicates too: taking A out of [A, B, A] leaves [B].
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i] == handler)
            m_Handlers.erase(m_Handlers.begin() + i);
}

// The newest registration wins when several handlers accept a path. The lock covers only the
// search, so a handler must stay alive while callers still use the returned pointer.
FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    AutoLock lock(m_Mutex);
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->IsHandled(path))
            return m_Handlers[i];
    return m_Default;
}

EngineString FileSystem::ToAbsolutePath(const char* path)
{
    AutoLock lock(m_Mutex);
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->IsAbsolute(path))
            return EngineString(path);
    // The fallback is m_Local, not m_Default, so mounting an archive does not change how relative
    // paths are resolved.
    return m_Local->ToAbsolute(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    AutoLock lock(m_Mutex);
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->IsAbsolute(path))
            return true;
    return m_Local->IsAbsolute(path);
}

EngineString FileSystem::CurrentDirectory()
{
    CurrentDirectoryBuffer& state = CurrentDirectoryState();
    AutoLock lock(state.mutex);
    return EngineString(state.text);
}

// Returns the previous directory whether or not the change was made. Null is stored as an empty
// string.
EngineString FileSystem::SetCurrentDirectory(const char* path)
{
    CurrentDirectoryBuffer& state = CurrentDirectoryState();
    AutoLock lock(state.mutex);
    EngineString previous(state.text);
    if (path == nullptr)
        path = "";
    size_t length = std::strlen(path);
    // The terminator needs a byte as well, so a length equal to kMaxPathLength is already too
    // long.
    if (length >= kMaxPathLength)
    {
        ReportMessageFormat(
            kLogModeError, 0, __LINE__,
            "Current directory not changed: the path is too long (%zu characters, at most %zu)", length,
            kMaxPathLength - 1);
        return previous;
    }
    std::memcpy(state.text, path, length + 1);
    return previous;
}

void FileSystem::MountPlayerDataArchive(const char* mountPoint, const char* archivePath)
{
    MountPlayerDataArchive(mountPoint, archivePath, &MountDataArchive);
}

// The mounter supplies the handler, which this object then owns and deletes in its destructor.
void FileSystem::MountPlayerDataArchive(const char* mountPoint, const char* archivePath,
                                        PlayerDataArchiveMounter mount)
{
    FileSystemEntry archive(archivePath);
    // An absent archive is no error: nothing is logged and m_Default stays the local handler.
    if (archive.m_Handler == nullptr || !archive.Exists())
        return;
    if (m_DataArchive != nullptr)
    {
        ConsolePrintf("Player data archive is already mounted!\n");
        return;
    }
    FileSystemHandler* handler = mount(mountPoint, archivePath);
    if (handler == nullptr)
    {
        ConsolePrintf("Failed to install Player data archive: %s!\n", archivePath);
        return;
    }
    m_Chain = TavroNew<HandlerChain>(kMemFile);
    m_Chain->Add(m_Local);
    m_Chain->Add(handler);
    m_DataArchive = handler;
    // From here on, paths that no registered handler claims go to the chain of local handler and
    // archive.
    m_Default = m_Chain;
}

MemoryFileSystem* FileSystem::AcquireMemoryFileSystem()
{
    AutoLock lock(m_Mutex);
    // Only the first acquisition registers the handler; later ones just raise the count. The
    // returned object stays owned by the FileSystem.
    if (m_MemoryFileSystemUseCount++ == 0)
        RegisterHandler(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.m_Handler != nullptr && entry.m_Handler->Delete(entry, recursive);
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                           uint32_t filterFlags)
{
    FileSystemEntry entry(path);
    return entry.m_Handler != nullptr &&
           entry.m_Handler->Enumerate(entry.Path(), list, recursive, nullptr, filterFlags);
}

EngineString FileSystem::GetApplicationContentsPath()
{
    return m_Local->GetLocalContentsPath();
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    // Asks the local handler whichever handler serves the path.
    return m_Local->GetLocalFreeSpace(path, bytes);
}

EngineString FileSystem::GetLocalAuxiliaryPath()
{
    return m_Local->GetLocalAuxiliaryPath();
}

void CreateFileSystem()
{
    AutoLock lock(GlobalMutex());
    if (g_FileSystem == nullptr)
        g_FileSystem = TavroNew<FileSystem>(kMemFile);
}

// References obtained earlier become invalid, and a later GetFileSystem call builds a new
// instance.
void DestroyFileSystem()
{
    AutoLock lock(GlobalMutex());
    TavroDelete(g_FileSystem, kMemFile);
    g_FileSystem = nullptr;
}

FileSystem& GetFileSystem()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the constructed object, without taking the mutex.
    FileSystem* fileSystem = __atomic_load_n(&g_FileSystem, __ATOMIC_ACQUIRE);
    if (fileSystem == nullptr)
    {
        AutoLock lock(GlobalMutex());
        // Checked again under the mutex, because another thread may have created the instance
        // since the first load.
        if (g_FileSystem == nullptr)
            __atomic_store_n(&g_FileSystem, TavroNew<FileSystem>(kMemFile), __ATOMIC_RELEASE);
        fileSystem = g_FileSystem;
    }
    return *fileSystem;
}
