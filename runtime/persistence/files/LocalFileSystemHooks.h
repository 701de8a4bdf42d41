#pragma once

class LocalFileSystemHandler;

// What the application shell supplies to the file system. The engine never
// includes the shell: the shell installs these at start-up, before the file
// system is created. Until then, and for any entry left null, the engine's own
// answers hold.
struct LocalFileSystemHooks
{
    // Makes the local handler (with TavroNew under kMemFile; the file system
    // deletes it the same way). Null: the plain POSIX handler.
    LocalFileSystemHandler* (*createLocalHandler)() = nullptr;
    // The device's documents folder, where persistent data lives (null or ""
    // when there is none). Null: the local handler's persistent folder.
    const char* (*documentsFolder)() = nullptr;
    // The application's Library folder, which holds the download cache (null
    // or "" when there is none). Null: the local handler's persistent folder.
    const char* (*libraryFolder)() = nullptr;
};

// Replaces the hooks; a file system created earlier keeps its local handler.
void SetLocalFileSystemHooks(const LocalFileSystemHooks& hooks);
const LocalFileSystemHooks& GetLocalFileSystemHooks();
