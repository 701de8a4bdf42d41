// The analytics batch header: its stored file and upload forms, and header
// files that do not load.
#include <gtest/gtest.h>

#include <string>

#include "game/plugins/analytics/AnalyticsJson.h"
#include "game/plugins/analytics/BatchHeader.h"

namespace BatchHeaderTests
{
namespace
{
using game::BatchHeader;
using System::String;

// Sets both per-batch fields to values other than zero, so that a form that leaves one out, or a
// reset that clears one, can be told from a field that was never set.
BatchHeader* Sample()
{
    BatchHeader* header =
        BatchHeader::Create(String::New("app"), String::New("u1"), 77, String::New("IPhonePlayer"));
    header->StartEventCount = 2;
    header->BatchId = 1462104000000;
    return header;
}

TEST(BatchHeader, TheFileHoldsTheCountAndTheTestModeOnlyWhenSetAndNeverTheBatchId)
{
    BatchHeader* header = Sample();
    EXPECT_EQ(
        String::ToUtf8(header->ToJson()),
        R"({"appid":"app","userid":"u1","sessionid":77,"platform":"IPhonePlayer","client_version":"tavro-analytics-1.0","start_events":2})");
    header->TestMode = true;
    auto* upload = pravik::New<BatchHeader::Table>();
    // The false leaves out the start event count, which ToJson wrote above as "start_events":2.
    // The test mode appears because it was just switched on; the first text, made while it was
    // off, has no such member.
    header->WriteTo(upload, false);
    EXPECT_EQ(
        String::ToUtf8(game::AnalyticsJson::Serialize(upload)),
        R"({"appid":"app","userid":"u1","sessionid":77,"platform":"IPhonePlayer","client_version":"tavro-analytics-1.0","test_mode":true})");

    auto* read = pravik::New<BatchHeader>();
    ASSERT_TRUE(read->FromJson(header->ToJson()));
    EXPECT_EQ(String::ToUtf8(read->AppId), "app");
    EXPECT_EQ(String::ToUtf8(read->UserId), "u1");
    EXPECT_EQ(read->SessionId, 77);
    EXPECT_EQ(read->StartEventCount, 2);
    EXPECT_TRUE(read->TestMode);
    // The id is in neither form, so a header read from text has 0 there and whoever loads it has
    // to set the id.
    EXPECT_EQ(read->BatchId, 0);
    EXPECT_EQ(String::ToUtf8(read->ClientVersion), "tavro-analytics-1.0");
}

TEST(BatchHeader, OnlyAHeaderFilesTextLoads)
{
    struct Case
    {
        const char* json; // null: none
        bool loads;
    };
    // The first case lacks both optional members and loads. The others fail in turn on a missing
    // platform, a fraction, a text for a number, a wrong type in each optional member, texts that
    // are no object, texts that cannot be parsed, and no text at all.
    const Case cases[] = {
        {R"({"appid":"a","userid":"u","sessionid":0,"platform":"p","client_version":"v"})", true},
        {R"({"appid":"a","userid":"u","sessionid":5,"client_version":"v"})", false},
        {R"({"appid":"a","userid":"u","sessionid":5.5,"platform":"p","client_version":"v"})", false},
        {R"({"appid":"a","userid":"u","sessionid":"5","platform":"p","client_version":"v"})", false},
        {R"({"appid":"a","userid":"u","sessionid":5,"platform":"p","client_version":"v","test_mode":1})",
         false},
        {R"({"appid":"a","userid":"u","sessionid":5,"platform":"p","client_version":"v","start_events":"x"})",
         false},
        {"[1,2]", false},
        {"17", false},
        {"", false},
        {R"({"appid":"a")", false},
        {R"("\u00zz")", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
    {
        // A new header for each case, so that members read before a failure cannot help the next
        // case.
        auto* header = pravik::New<BatchHeader>();
        EXPECT_EQ(header->FromJson(c.json ? String::New(c.json) : nullptr), c.loads)
            << (c.json ? c.json : "none");
    }
    auto* header = pravik::New<BatchHeader>();
    ASSERT_TRUE(header->FromJson(String::New(cases[0].json)));
    // An absent optional member reads as 0 or false.
    EXPECT_EQ(header->StartEventCount, 0);
    EXPECT_FALSE(header->TestMode);
}

TEST(BatchHeader, ACloneResetForTheNextBatchLeavesItsOriginal)
{
    BatchHeader* header = Sample();
    BatchHeader* next = header->Clone();
    // The reset clears what belongs to one batch, the id and the start event count, and keeps what
    // belongs to the session, such as its id and the app id.
    next->ResetForNextBatch();
    EXPECT_EQ(header->BatchId, 1462104000000);
    EXPECT_EQ(header->StartEventCount, 2);
    EXPECT_EQ(next->BatchId, 0);
    EXPECT_EQ(next->StartEventCount, 0);
    EXPECT_EQ(next->SessionId, 77);
    // This compares pointers: the clone shares the text object with its original.
    EXPECT_EQ(next->AppId, header->AppId);
    auto* factory = pravik::New<game::BatchHeaderFactory>();
    // An empty header has no client version until a text is loaded into it, while Create fills the
    // version in even when the texts it is given are null.
    EXPECT_EQ(factory->CreateEmpty()->ClientVersion, nullptr);
    EXPECT_EQ(String::ToUtf8(factory->Create(nullptr, nullptr, 1, nullptr)->ClientVersion),
              "tavro-analytics-1.0");
}

} // namespace
} // namespace BatchHeaderTests
