#pragma once
// Where the analytics client keeps what it stores: its settings, its value
// store and its batches, in one folder under the application's data path.
// Every file operation goes through AnalyticsFileSystem (the production one
// is the disk; tests put a double in its place), and every failure inside a
// directory object becomes a quiet neutral result: none for reads and
// listings, false for tests, nothing for writes and deletions.
//
// What the client writes replaces its file in one step (a temporary file,
// then a rename), so a crash or a full disk mid-write leaves the old file
// whole; its files and folders are the user's alone.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"

namespace game
{

class AnalyticsFileSystem
{
public:
    virtual ~AnalyticsFileSystem() = default;
    virtual void DeleteDirectory(System::String* path, bool recursive) = 0;
    virtual bool DirectoryExists(System::String* path) = 0;
    virtual void CreateDirectory(System::String* path) = 0;
    virtual pravik::Array<System::String*>* GetDirectories(System::String* path) = 0;
    virtual pravik::Array<System::String*>* GetFiles(System::String* path) = 0;
    virtual bool FileExists(System::String* path) = 0;
    virtual void DeleteFile(System::String* path) = 0;
    virtual pravik::Array<System::String*>* ReadAllLines(System::String* path) = 0;
    virtual System::String* ReadAllText(System::String* path) = 0;
    virtual void WriteAllBytes(System::String* path, pravik::Array<uint8_t>* bytes) = 0;
    virtual void WriteAllLines(System::String* path, pravik::Array<System::String*>* lines) = 0;
    virtual void WriteAllText(System::String* path, System::String* text) = 0;
};

// The disk, through the class library's file and folder operations; writes
// replace their file whole and are readable by the user alone.
class DiskFileSystem final : public pravik::Object, public AnalyticsFileSystem
{
    PRAVIK_OBJECT(DiskFileSystem, pravik::Object)
public:
    void DeleteDirectory(System::String* path, bool recursive) override;
    bool DirectoryExists(System::String* path) override;
    void CreateDirectory(System::String* path) override;
    pravik::Array<System::String*>* GetDirectories(System::String* path) override;
    pravik::Array<System::String*>* GetFiles(System::String* path) override;
    bool FileExists(System::String* path) override;
    void DeleteFile(System::String* path) override;
    pravik::Array<System::String*>* ReadAllLines(System::String* path) override;
    System::String* ReadAllText(System::String* path) override;
    void WriteAllBytes(System::String* path, pravik::Array<uint8_t>* bytes) override;
    void WriteAllLines(System::String* path, pravik::Array<System::String*>* lines) override;
    void WriteAllText(System::String* path, System::String* text) override;
};

class AnalyticsDirectory final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsDirectory, pravik::Object)
public:
    // `fileSystem` is a managed object implementing AnalyticsFileSystem.
    // Creates the folder, with its missing parents, when it is not there.
    void Ctor(pravik::Object* fileSystem, System::String* path);

    System::String* get_Path() { return path; }
    // The last component of the path ("" when it ends in a separator).
    System::String* get_Name();
    AnalyticsDirectory* Subdirectory(System::String* name);
    pravik::Array<System::String*>* GetDirectories();
    System::String* FilePath(System::String* name);

    void WriteAllBytes(System::String* name, pravik::Array<uint8_t>* bytes);
    void WriteAllLines(System::String* name, pravik::Array<System::String*>* lines);
    void WriteAllText(System::String* name, System::String* text);
    pravik::Array<System::String*>* ReadAllLines(System::String* name);
    System::String* ReadAllText(System::String* name);
    bool FileExists(System::String* name);
    void DeleteSubdirectory(System::String* name);
    // Each file in a guard of its own, so one that will not go leaves the
    // others going; listing the files is not guarded.
    void DeleteFiles();
    void Delete();

    // The name joined to the folder's path; a rooted name stands alone.
    static System::String* Combine(System::String* folder, System::String* name);

    System::String* path = nullptr;
    pravik::Object* fileSystem = nullptr;

private:
    AnalyticsFileSystem* Files();
};

} // namespace game
