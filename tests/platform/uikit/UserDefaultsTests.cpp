#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/uikit/UserDefaults.h"
#include "tests/platform/uikit/UIKitReportCapture.h"
#include "tests/support/TemporaryFolder.h"

TEST(UserDefaults, TypedValuesSurviveAReopen)
{
    TemporaryFolder scratch;
    std::string path = scratch / "defaults";
    {
        UIKitUserDefaults store(path.c_str());
        store.SetInteger("count", 5000000000ll);
        store.SetBool("flag", true);
        store.SetFloat("ratio", 0.1f);
        store.SetDouble("precise", 1.0 / 3.0);
        store.SetString("name", "tab\there\nnew line \\ back");
        store.SetString("key\twith\ttabs", "");
        EXPECT_TRUE(store.Synchronize());
    }
    UIKitUserDefaults store(path.c_str());
    UIKitUserDefaults::Value value;
    ASSERT_TRUE(store.Get("count", value));
    EXPECT_EQ(value.kind, UIKitUserDefaults::Value::kNumber);
    EXPECT_EQ(value.typeCode, 'q');
    EXPECT_EQ(value.integer, 5000000000ll);
    ASSERT_TRUE(store.Get("flag", value));
    EXPECT_EQ(value.typeCode, 'c');
    EXPECT_EQ(value.integer, 1);
    ASSERT_TRUE(store.Get("ratio", value));
    EXPECT_EQ(value.typeCode, 'f');
    EXPECT_EQ(float(value.real), 0.1f);
    ASSERT_TRUE(store.Get("precise", value));
    EXPECT_EQ(value.typeCode, 'd');
    EXPECT_EQ(value.real, 1.0 / 3.0);
    ASSERT_TRUE(store.Get("name", value));
    EXPECT_EQ(value.kind, UIKitUserDefaults::Value::kString);
    EXPECT_EQ(std::string(value.text), "tab\there\nnew line \\ back");
    ASSERT_TRUE(store.Get("key\twith\ttabs", value));
    EXPECT_EQ(std::string(value.text), "");
    EXPECT_FALSE(store.Get("absent", value));
    EXPECT_EQ(store.Keys().size(), 6u);
}

TEST(UserDefaults, DestroyingTheStoreWritesIt)
{
    TemporaryFolder scratch;
    std::string path = scratch / "defaults";
    {
        UIKitUserDefaults store(path.c_str());
        store.SetInteger("a", 1);
        store.Remove("missing");
    }
    UIKitUserDefaults reopened(path.c_str());
    UIKitUserDefaults::Value value;
    EXPECT_TRUE(reopened.Get("a", value));
    reopened.Remove("a");
    EXPECT_FALSE(reopened.Get("a", value));
}

TEST(UserDefaults, AFailedWriteKeepsThePreviousFile)
{
    TemporaryFolder scratch;
    std::string path = scratch / "defaults";
    {
        UIKitUserDefaults store(path.c_str());
        store.SetString("kept", "old");
    }
    std::string before = ReadTestFile(path);
    // The temporary file cannot be made where a folder of its name stands.
    std::string temporary = path + ".tmp-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    {
        UIKitUserDefaults store(path.c_str());
        store.SetString("kept", "new");
        UIKitReportCapture reports;
        EXPECT_FALSE(store.Synchronize());
        EXPECT_TRUE(reports.Contains("keeps its previous contents"));
        EXPECT_EQ(ReadTestFile(path), before);
        rmdir(temporary.c_str());
        EXPECT_TRUE(store.Synchronize());
    }
    UIKitUserDefaults store(path.c_str());
    UIKitUserDefaults::Value value;
    ASSERT_TRUE(store.Get("kept", value));
    EXPECT_EQ(std::string(value.text), "new");
}

TEST(UserDefaults, DamagedLinesAreLeftOutAndTheFileIsKept)
{
    TemporaryFolder scratch;
    std::string path = scratch / "defaults";
    const std::string damaged = "TavroUserDefaults 1\n"
                                "N\tq\tgood\t7\n"
                                "N\tq\tbad-number\t7x\n"
                                "N\tz\tbad-code\t1\n"
                                "S\tbad-escape\\q\tx\n"
                                "garbage\n"
                                "S\tname\tvalue\n"
                                "N\tq\ttruncated";
    WriteTestFile(path, damaged);
    UIKitReportCapture reports;
    UIKitUserDefaults store(path.c_str());
    EXPECT_TRUE(reports.Contains("damaged (5 unreadable lines left out)"));
    EXPECT_EQ(ReadTestFile(path + ".damaged"), damaged);
    UIKitUserDefaults::Value value;
    ASSERT_TRUE(store.Get("good", value));
    EXPECT_EQ(value.integer, 7);
    ASSERT_TRUE(store.Get("name", value));
    EXPECT_EQ(std::string(value.text), "value");
    EXPECT_FALSE(store.Get("bad-number", value));
    EXPECT_EQ(store.Keys().size(), 2u);
}

TEST(UserDefaults, MissingFileIsAnEmptyStore)
{
    TemporaryFolder scratch;
    UIKitReportCapture reports;
    UIKitUserDefaults store((scratch / "none").c_str());
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_EQ(reports.Reports(), "");
    EXPECT_TRUE(store.Synchronize()); // nothing changed, nothing written
    EXPECT_EQ(ReadTestFile(scratch / "none"), "<missing>");
}
