#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/assetbundle/CacheInfoFiles.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// The shell as it was, with the Library folder in the test's folder.
class LibraryShell final : public IFileSystemShell
{
public:
    LibraryShell(IFileSystemShell& previous, const std::string& library)
        : m_Previous(previous), m_Library(library)
    {
    }
    LocalFileSystemHandler* CreateLocalHandler() override { return m_Previous.CreateLocalHandler(); }
    bool DocumentsFolder(const char*& folder) override { return m_Previous.DocumentsFolder(folder); }
    bool LibraryFolder(const char*& folder) override
    {
        folder = m_Library.c_str();
        return true;
    }

private:
    IFileSystemShell& m_Previous;
    const std::string& m_Library;
};

// A Library folder of the test's own: the caching root lies in it while the
// test runs, and the caching manager is made anew for it on first use.
class TemporaryLibrary
{
public:
    TemporaryLibrary() : m_Previous(GetFileSystemShell()), m_Shell(m_Previous, s_Path)
    {
        DestroyCachingManager();
        s_Path = m_Folder.Path();
        SetFileSystemShell(&m_Shell);
    }
    ~TemporaryLibrary()
    {
        DestroyCachingManager();
        SetFileSystemShell(&m_Previous);
    }
    TemporaryLibrary(const TemporaryLibrary&) = delete;
    TemporaryLibrary& operator=(const TemporaryLibrary&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }
    std::string Root() const { return m_Folder / "TavroCache"; }
    std::string SharedFolder() const { return Root() + "/Shared"; }
    std::string Entry(const std::string& name) const { return SharedFolder() + "/" + name; }

    // An entry folder with a data file of size bytes and, when time is not
    // negative, an info file stamped with it.
    std::string MakeEntry(const std::string& name, size_t size, int64_t time) const
    {
        std::string folder = Entry(name);
        EXPECT_TRUE(CreateDirectoryRecursive(folder.c_str()));
        WriteTestFile(folder + "/__data", std::string(size, 'd'));
        if (time >= 0)
        {
            EngineStringList names;
            names.emplace_back("__data");
            EXPECT_NE(WriteEntryInfo(folder.c_str(), names, uint64_t(time)), 0u);
        }
        return folder;
    }

private:
    inline static std::string s_Path;
    TemporaryFolder m_Folder;
    IFileSystemShell& m_Previous;
    LibraryShell m_Shell;
};

inline uint64_t SecondsNow()
{
    return uint64_t(std::time(nullptr));
}
constexpr uint64_t kSecondsPerDay = 86400;
