// The cloud feature: the change event's payloads as the native side sends
// them, the synchronisation event of both classes, the class-wide events'
// invocation lists, and the device's store over a folder another "device"
// writes to as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/plugins/cloud_store/CloudServices.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/uikit/LocalCloudStore.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/platform/uikit/UIKitReportCapture.h"
#include "tests/support/ReportCapture.h"

namespace CloudServicesTests
{
namespace
{

using game::CloudKeyValueStoreChangeReason;
using game::CloudServices;
using game::CloudServicesIos;
using game::KeyValueStoreChangedCallback;
using game::KeyValueStoreSynchronisedCallback;
using game::PlatformJson;
using System::String;

struct Heard
{
    int changes = 0;
    int reason = -1;
    bool keysNull = false;
    std::vector<std::string> keys;
    std::vector<int> syncs; // 1 synchronised, 0 not
};
Heard g_Heard;

void OnChanged(CloudKeyValueStoreChangeReason reason, pravik::Array<String*>* keys)
{
    ++g_Heard.changes;
    g_Heard.reason = int(reason);
    g_Heard.keysNull = keys == nullptr;
    g_Heard.keys.clear();
    if (keys != nullptr)
        for (uint32_t i = 0; i < keys->Length(); ++i)
            g_Heard.keys.push_back(keys->Data()[i]->ToUtf8());
}

void OnSynchronised(bool success)
{
    g_Heard.syncs.push_back(success ? 1 : 0);
}

std::string RaisedFailure(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get()->GetClass()->decl.name;
    }
    return "";
}

class Cloud : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        g_Heard = Heard();
        m_Folder = std::filesystem::path(::testing::TempDir()) /
                   ("cloud_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        UIKitSetCloudFolder(m_Folder.c_str());
        m_Changed = pravik::NewDelegate<KeyValueStoreChangedCallback, &OnChanged>();
        m_Synchronised = pravik::NewDelegate<KeyValueStoreSynchronisedCallback, &OnSynchronised>();
        CloudServices::add_KeyValueStoreDidChangeExternallyEvent(m_Changed);
        CloudServices::add_KeyValueStoreDidSynchroniseEvent(m_Synchronised);
        auto* host = MakeGameObject("Cloud");
        m_Base = host->AddComponent<CloudServices>();
        m_Ios = host->AddComponent<CloudServicesIos>();
        CloudServicesIos::s_Observing = false;
    }
    void TearDown() override
    {
        CloudServices::remove_KeyValueStoreDidChangeExternallyEvent(m_Changed);
        CloudServices::remove_KeyValueStoreDidSynchroniseEvent(m_Synchronised);
        CloudServicesIos::s_Observing = false;
        UIKitSetCloudFolder(nullptr);
        std::filesystem::remove_all(m_Folder);
        GameSceneTest::TearDown();
    }

    ReportCapture m_Reports; // the feature's log lines and the raised failures stay out of the output
    std::filesystem::path m_Folder;
    KeyValueStoreChangedCallback* m_Changed = nullptr;
    KeyValueStoreSynchronisedCallback* m_Synchronised = nullptr;
    CloudServices* m_Base = nullptr;
    CloudServicesIos* m_Ios = nullptr;
};

TEST_F(Cloud, TheChangePayloadsRaiseTheEventOrFailWithoutIt)
{
    struct Case
    {
        const char* payload;
        const char* failure; // "" when the event is raised
        int reason;
        bool keysNull;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {R"({"reason":3,"keys":["a","b"]})", "", 3, false, {"a", "b"}},
        {R"({"reason":1,"keys":["save"]})", "", 1, false, {"save"}},
        {R"({"reason":1})", "", 1, true, {}},
        {R"({"keys":["slot"]})", "", 0, false, {"slot"}},
        {R"({"reason":0,"keys":[]})", "", 0, false, {}},
        {R"({"reason":4,"keys":["a"]})", "Exception", -1, false, {}},
        {R"({"reason":-1})", "Exception", -1, false, {}},
        {R"([1,2])", "InvalidCastException", -1, false, {}},
        {R"(null)", "NullReferenceException", -1, false, {}},
        {R"({"reason":0,"keys":"a"})", "InvalidCastException", -1, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        g_Heard = Heard();
        EXPECT_EQ(
            RaisedFailure([&] { m_Ios->CloudKeyValueStoreDidChangeExternally(String::New(c.payload)); }),
            c.failure);
        EXPECT_EQ(g_Heard.changes, *c.failure == 0 ? 1 : 0);
        if (*c.failure != 0)
            continue;
        EXPECT_EQ(g_Heard.reason, c.reason);
        EXPECT_EQ(g_Heard.keysNull, c.keysNull);
        EXPECT_EQ(g_Heard.keys, c.keys);
    }
}

TEST_F(Cloud, OnlyTheDevicesStoreTellsItsSynchronisationAndOnceEachTime)
{
    m_Base->Synchronise();
    EXPECT_TRUE(g_Heard.syncs.empty());
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.syncs, std::vector<int>{1});

    UIKitSetCloudFolder("");
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.syncs, (std::vector<int>{1, 0})) << "no account, no synchronisation";
}

TEST_F(Cloud, ASynchronisationResultSentAsTextIsReadAsAFlag)
{
    m_Base->KeyValueStoreDidSynchronise(String::New("  TRUE\n"));
    m_Base->KeyValueStoreDidSynchronise(String::New("False"));
    EXPECT_EQ(g_Heard.syncs, (std::vector<int>{1, 0}));
    EXPECT_EQ(RaisedFailure([&] { m_Base->KeyValueStoreDidSynchronise(String::New("yes")); }),
              "FormatException");
    EXPECT_EQ(RaisedFailure([&] { m_Base->KeyValueStoreDidSynchronise(String::New("truee")); }),
              "FormatException");
    EXPECT_EQ(RaisedFailure([&] { m_Base->KeyValueStoreDidSynchronise(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(g_Heard.syncs.size(), 2u);
}

TEST_F(Cloud, AHandlerAddedTwiceHearsEachEventTwiceUntilRemoved)
{
    CloudServices::add_KeyValueStoreDidChangeExternallyEvent(m_Changed);
    CloudServices::OnKeyValueStoreDidChangeExternally(CloudKeyValueStoreChangeReason::ServerChange, nullptr);
    EXPECT_EQ(g_Heard.changes, 2);
    CloudServices::remove_KeyValueStoreDidChangeExternallyEvent(m_Changed);
    CloudServices::OnKeyValueStoreDidChangeExternally(CloudKeyValueStoreChangeReason::AccountChange, nullptr);
    EXPECT_EQ(g_Heard.changes, 3);
    EXPECT_EQ(g_Heard.reason, 3);
}

TEST_F(Cloud, TheDevicesStoreKeepsTextsAndTellsAnotherDevicesChangesOnceInitialised)
{
    EXPECT_TRUE(m_Ios->IsAvailable());
    EXPECT_FALSE(m_Base->IsAvailable());
    m_Ios->SetString(String::New("slot"), String::New("{\"exp\":5}"));
    EXPECT_EQ(m_Ios->GetString(String::New("slot"))->ToUtf8(), "{\"exp\":5}");
    EXPECT_EQ(m_Ios->GetString(String::New("absent")), nullptr);
    EXPECT_FALSE(m_Ios->GetBool(String::New("slot")));
    EXPECT_EQ(m_Ios->GetLong(String::New("slot")), 0);
    m_Ios->Synchronise(); // the first one records the state
    EXPECT_EQ(g_Heard.changes, 0);

    UIKitLocalCloudStore otherDevice(m_Folder.string());
    ASSERT_TRUE(otherDevice.SetString("slot", "{\"exp\":9}"));
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 0) << "no change event before Initialise";

    m_Ios->Initialise();
    ASSERT_TRUE(otherDevice.SetString("other", "x"));
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 1);
    EXPECT_EQ(g_Heard.reason, 0);
    EXPECT_EQ(g_Heard.keys, std::vector<std::string>{"other"});
    EXPECT_EQ(g_Heard.syncs.size(), 3u);

    m_Ios->RemoveKey(String::New("other"));
    m_Ios->SetString(String::New("slot"), nullptr);
    EXPECT_EQ(m_Ios->GetString(String::New("other")), nullptr);
    EXPECT_EQ(m_Ios->GetString(String::New("slot")), nullptr);
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 1) << "its own removals are no outside change";
}

TEST_F(Cloud, TheDevicesStoreKeepsEveryKindAndACollectionOfTheOtherKindIsAnInvalidCast)
{
    m_Ios->SetBool(String::New("flag"), true);
    m_Ios->SetLong(String::New("count"), 1099511627779);
    m_Ios->SetDouble(String::New("ratio"), 0.25);
    auto* list = pravik::New<PlatformJson::List>();
    list->Add(pravik::Box(int64_t(1)));
    list->Add(String::New("a"));
    m_Ios->SetList(String::New("list"), list);
    auto* dictionary = pravik::New<PlatformJson::Dictionary>();
    dictionary->Add(String::New("k"), String::New("v"));
    m_Ios->SetDictionary(String::New("map"), dictionary);

    EXPECT_TRUE(m_Ios->GetBool(String::New("flag")));
    EXPECT_EQ(m_Ios->GetLong(String::New("count")), 1099511627779);
    EXPECT_EQ(m_Ios->GetDouble(String::New("ratio")), 0.25);
    auto* readList = pravik::Cast<PlatformJson::List>(m_Ios->GetList(String::New("list")));
    ASSERT_NE(readList, nullptr);
    ASSERT_EQ(readList->get_Count(), 2);
    EXPECT_EQ(pravik::Cast<String>(readList->get_Item(1))->ToUtf8(), "a");
    auto* readMap = pravik::Cast<PlatformJson::Dictionary>(m_Ios->GetDictionary(String::New("map")));
    ASSERT_NE(readMap, nullptr);
    EXPECT_EQ(readMap->get_Count(), 1);

    EXPECT_EQ(m_Ios->GetList(String::New("absent")), nullptr);
    EXPECT_EQ(m_Ios->GetList(String::New("flag")), nullptr) << "a flag is no collection";
    EXPECT_EQ(m_Ios->GetString(String::New("count")), nullptr);
    EXPECT_EQ(RaisedFailure([&] { m_Ios->GetList(String::New("map")); }), "InvalidCastException");
    EXPECT_EQ(RaisedFailure([&] { m_Ios->GetDictionary(String::New("list")); }), "InvalidCastException");
    EXPECT_EQ(RaisedFailure([&] { m_Ios->SetBool(nullptr, true); }), "ArgumentNullException");

    // None is a null text to the bridge, which takes the value away.
    m_Ios->SetList(String::New("list"), nullptr);
    m_Ios->SetDictionary(String::New("map"), nullptr);
    EXPECT_EQ(m_Ios->GetList(String::New("list")), nullptr);
    EXPECT_EQ(m_Ios->GetDictionary(String::New("map")), nullptr);
}

TEST_F(Cloud, ASetStringInAnotherProcessIsAServerChangeOfItsKeyHere)
{
    m_Ios->Initialise();
    m_Ios->SetString(String::New("mine"), String::New("1"));
    m_Ios->Synchronise();
    const std::string folder = m_Folder.string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(UIKitLocalCloudStore(folder).SetString("save", R"({"exp":40})") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 1);
    EXPECT_EQ(g_Heard.reason, int(CloudKeyValueStoreChangeReason::ServerChange));
    EXPECT_EQ(g_Heard.keys, std::vector<std::string>{"save"});
    EXPECT_EQ(m_Ios->GetString(String::New("save"))->ToUtf8(), R"({"exp":40})");
    EXPECT_EQ(m_Ios->GetString(String::New("mine"))->ToUtf8(), "1")
        << "the other process kept this one's key";
}

TEST_F(Cloud, ADamagedStoreFileOrStrayFilesInTheFolderReadWithoutHarm)
{
    m_Ios->SetString(String::New("slot"), String::New("kept"));
    // A file the store never names and a half-written temporary file.
    const std::filesystem::path file = m_Folder / UIKitLocalCloudStore::kStoreFileName;
    std::ofstream(m_Folder / "notes.txt") << "not a value";
    std::ofstream(file.string() + ".tmp99999") << "{\"slot\":";

    m_Ios->Initialise();
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 0) << "the first synchronisation records what is there";
    EXPECT_EQ(m_Ios->GetString(String::New("slot"))->ToUtf8(), "kept") << "stray files change nothing";

    // The store's file cut short: kept aside, the store empty, the removed
    // value told as a change once, then a sound store again.
    UIKitReportCapture platformReports;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "{\"slot\":\"ke";
    EXPECT_EQ(m_Ios->GetString(String::New("slot")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(file.string() + UIKitLocalCloudStore::kDamagedSuffix));
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 1);
    EXPECT_EQ(g_Heard.keys, std::vector<std::string>{"slot"});
    m_Ios->SetString(String::New("slot"), String::New("again"));
    EXPECT_EQ(m_Ios->GetString(String::New("slot"))->ToUtf8(), "again");
    m_Ios->Synchronise();
    EXPECT_EQ(g_Heard.changes, 1);
    const std::string reported = platformReports.Reports();
    EXPECT_NE(reported.find("kept aside"), std::string::npos);
    EXPECT_EQ(reported.find("kept aside"), reported.rfind("kept aside")) << "reported once";
}

} // namespace
} // namespace CloudServicesTests
