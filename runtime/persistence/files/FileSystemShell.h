#pragma once

class LocalFileSystemHandler;

// What the application shell supplies to the file system. The engine never
// includes the shell: the shell installs its implementation at start-up,
// before the file system is created. Until then the interface's own answers
// hold: the plain POSIX handler and the local handler's persistent folder.
class IFileSystemShell
{
public:
    virtual ~IFileSystemShell() = default;
    // Makes the local handler (with TavroNew under kMemFile; the file system
    // deletes it the same way). Null: the plain POSIX handler.
    virtual LocalFileSystemHandler* CreateLocalHandler() { return nullptr; }
    // The device's documents folder, where persistent data lives, in folder
    // (null or "" when there is none); false when the shell names none, and
    // the local handler's persistent folder holds.
    virtual bool DocumentsFolder(const char*& folder)
    {
        folder = nullptr;
        return false;
    }
    // The application's Library folder, which holds the download cache, in
    // folder (null or "" when there is none); false as for the documents.
    virtual bool LibraryFolder(const char*& folder)
    {
        folder = nullptr;
        return false;
    }
};

// A file system created earlier keeps its local handler; null restores the
// interface's own. The caller keeps ownership.
IFileSystemShell& GetFileSystemShell();
void SetFileSystemShell(IFileSystemShell* shell);
