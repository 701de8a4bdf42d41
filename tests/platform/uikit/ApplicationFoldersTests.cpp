#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/uikit/ApplicationFolders.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_HadValue = old != nullptr;
        if (m_HadValue)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_HadValue)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadValue = false;
};

bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
} // namespace

TEST(ApplicationFolders, BundleIsTheFolderOfTheExecutable)
{
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    std::string path(executable, size_t(length));
    EXPECT_EQ(std::string(UIKitGetFolder(kUIKitFolderBundle)), path.substr(0, path.rfind('/')));
}

TEST(ApplicationFolders, FollowTheBaseDirectoriesAndAreCreated)
{
    TemporaryFolder scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch / "data").c_str());
    ScopedEnvironment cache("XDG_CACHE_HOME", (scratch / "cache").c_str());
    ScopedEnvironment config("XDG_CONFIG_HOME", (scratch / "config").c_str());
    ScopedEnvironment temporary("TMPDIR", (scratch / "tmp/").c_str());
    mkdir((scratch / "tmp").c_str(), 0700);

    struct Case
    {
        UIKitFolder folder;
        std::string expected;
    };
    const Case cases[] = {
        {kUIKitFolderDocuments, scratch / "data/tavro3d/Documents"},
        {kUIKitFolderLibrary, scratch / "data/tavro3d/Library"},
        {kUIKitFolderCaches, scratch / "cache/tavro3d"},
        {kUIKitFolderConfig, scratch / "config/tavro3d"},
        {kUIKitFolderTemporary, scratch / "tmp/tavro3d-" + std::to_string(getuid())},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(UIKitGetFolder(c.folder)), c.expected);
        EXPECT_TRUE(IsFolder(c.expected)) << c.expected;
    }

    // Without the variables the home folder's usual places are used.
    ScopedEnvironment home("HOME", (scratch / "home").c_str());
    ScopedEnvironment noData("XDG_DATA_HOME", nullptr);
    ScopedEnvironment relativeCache("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(std::string(UIKitGetFolder(kUIKitFolderDocuments)),
              scratch / "home/.local/share/tavro3d/Documents");
    EXPECT_EQ(std::string(UIKitGetFolder(kUIKitFolderCaches)), scratch / "home/.cache/tavro3d");
}

TEST(ApplicationFolders, OverridesReplaceAFolderUntilCleared)
{
    TemporaryFolder scratch;
    std::string chosen = scratch / "chosen/deep";
    UIKitSetFolderOverride(kUIKitFolderCaches, chosen.c_str());
    EXPECT_EQ(std::string(UIKitGetFolder(kUIKitFolderCaches)), chosen);
    EXPECT_TRUE(IsFolder(chosen));
    UIKitSetFolderOverride(kUIKitFolderCaches, nullptr);
    EXPECT_NE(std::string(UIKitGetFolder(kUIKitFolderCaches)), chosen);
}

TEST(ApplicationFolders, BackupExclusionIsAnExtendedAttribute)
{
    TemporaryFolder scratch;
    std::string path = scratch / "file";
    WriteTestFile(path, "x");
    if (!UIKitSetExcludedFromBackup(path.c_str(), true))
    {
        if (errno == ENOTSUP || errno == EOPNOTSUPP)
        {
            GTEST_SKIP() << "extended attributes are not supported here";
        }
        FAIL() << "setxattr failed";
    }
    unsigned char value = 0;
    EXPECT_EQ(getxattr(path.c_str(), UIKitBackupAttributeName(), &value, 1), 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(UIKitIsExcludedFromBackup(path.c_str()));
    EXPECT_TRUE(UIKitSetExcludedFromBackup(path.c_str(), false));
    EXPECT_FALSE(UIKitIsExcludedFromBackup(path.c_str()));
    EXPECT_FALSE(UIKitSetExcludedFromBackup(path.c_str(), false)); // nothing left to remove
    EXPECT_FALSE(UIKitSetExcludedFromBackup((scratch / "missing").c_str(), true));
}
