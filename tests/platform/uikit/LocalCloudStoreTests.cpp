// The device's local cloud store: values by key in one folder, names that
// cannot leave it, and two stores on one folder seeing each other's writes as
// changes on the server.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/uikit/LocalCloudStore.h"

namespace
{

class LocalCloudStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder =
            (std::filesystem::temp_directory_path() /
             ("tavro-cloud-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                .string();
        std::filesystem::remove_all(m_Folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    std::string m_Folder;
};

TEST_F(LocalCloudStore, ValuesComeBackAndTheirFilesStayInsideTheFolder)
{
    UIKitLocalCloudStore store(m_Folder);
    ASSERT_TRUE(store.IsAvailable());
    std::string value;
    EXPECT_FALSE(store.GetString("auto", value));
    ASSERT_TRUE(store.SetString("../../escape/\x01key", "one"));
    ASSERT_TRUE(store.GetString("../../escape/\x01key", value));
    EXPECT_EQ(value, "one");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
    {
        ++files;
        std::string key;
        EXPECT_TRUE(UIKitLocalCloudStore::KeyOf(entry.path().filename().string(), key));
        EXPECT_EQ(key, "../../escape/\x01key");
    }
    EXPECT_EQ(files, 1) << "no temporary file is left";
    std::string key;
    EXPECT_FALSE(UIKitLocalCloudStore::KeyOf("zz.value", key));
    EXPECT_FALSE(UIKitLocalCloudStore::KeyOf("abc.value", key));
    EXPECT_FALSE(UIKitLocalCloudStore::KeyOf("6162", key));
    EXPECT_FALSE(store.SetString("big", std::string(UIKitLocalCloudStore::kMaxValueBytes + 1, 'x')));
}

TEST_F(LocalCloudStore, TwoStoresOnOneFolderSeeEachOthersWritesAtTheirNextSynchronisation)
{
    UIKitLocalCloudStore first(m_Folder);
    UIKitLocalCloudStore second(m_Folder);
    first.SetString("kept", "a");
    EXPECT_TRUE(first.Synchronise().empty()) << "the first synchronisation only records";
    EXPECT_TRUE(second.Synchronise().empty());
    second.SetString("auto", "from the other device");
    EXPECT_TRUE(second.Synchronise().empty()) << "its own write is no outside change";
    EXPECT_EQ(first.Synchronise(), std::vector<std::string>{"auto"});
    EXPECT_TRUE(first.Synchronise().empty());
    std::filesystem::remove(m_Folder + "/" + UIKitLocalCloudStore::FileNameOf("kept"));
    EXPECT_EQ(second.Synchronise(), std::vector<std::string>{"kept"});
}

TEST_F(LocalCloudStore, WithoutAnAccountEverythingIsRefused)
{
    UIKitLocalCloudStore store("");
    std::string value;
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_FALSE(store.SetString("auto", "x"));
    EXPECT_FALSE(store.GetString("auto", value));
    EXPECT_TRUE(store.Synchronise().empty());
}

} // namespace
