#include <string>

#include "runtime/network/web/DownloadHandler.h"
#include "runtime/network/web/HeaderMap.h"
#include "runtime/network/web/UploadHandler.h"
#include "runtime/network/web/WebRequestRecord.h"
#include "tests/network/web/WebTestSupport.h"

namespace
{
// A record fed by the test in place of the shell.
struct FedRecord
{
    StatusHelper status;
    HeaderMap headers;
    WebResponseTarget target{&status, &headers, nullptr};
    DownloadHandlerBuffer* download = new DownloadHandlerBuffer();
    WebRequestRecord record;
    FedRecord() { record.Bind(nullptr, download, &target, true); }
    ~FedRecord() { download->Release(); }
};

TEST(WebRequestRecordTest, ChunksOfAFollowedRedirectAreDroppedAndOthersDelivered)
{
    struct Case
    {
        int64_t status;
        bool delivered;
    };
    const Case cases[] = {{300, false}, {301, false}, {302, false}, {303, false}, {305, false},
                          {307, false}, {304, true},  {306, true},  {200, true},  {404, true}};
    for (const Case& c : cases)
    {
        FedRecord fed;
        TavroWWWReceivedResponse(&fed.record, c.status, 0, "Status: HTTP/1.1 x\nA: 1\n");
        const uint8_t bytes[] = {'a', 'b'};
        TavroWWWReceivedData(&fed.record, bytes, 2, 0);
        EXPECT_EQ(fed.download->GetSize(), c.delivered ? 2u : 0u) << c.status;
        EXPECT_EQ(fed.headers.Size(), 2u);
        TavroWWWRequestDone(&fed.record);
        EXPECT_TRUE(fed.download->IsDone());
        // Forgotten once done: later data delivers nothing.
        TavroWWWReceivedData(&fed.record, bytes, 2, 0);
        EXPECT_EQ(fed.download->GetSize(), c.delivered ? 2u : 0u);
    }
}

TEST(WebRequestRecordTest, SetStatusKeepsTheTextAndTranslatesTheCode)
{
    FedRecord fed;
    TavroWWWSetStatus(&fed.record, -1202, "untrusted");
    EXPECT_EQ(fed.record.GetErrorCode(), 23);
    EXPECT_EQ(std::string(fed.record.GetErrorText().c_str()), "untrusted");
    EXPECT_EQ(fed.status.GetStatusCode(), -1202);
    TavroWWWSetStatus(&fed.record, 404, nullptr);
    EXPECT_EQ(fed.record.GetErrorCode(), 2);
    EXPECT_EQ(std::string(fed.record.GetErrorText().c_str()), "untrusted");
}

TEST(WebRequestRecordTest, StartRefusesAnUnreadableBodyAndAnAbortedRecordWithoutTraffic)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, ""); });
    {
        FedRecord fed;
        UploadHandlerRaw* empty = new UploadHandlerRaw(nullptr, 0);
        EXPECT_EQ(fed.record.Start(server.Url("/").c_str(), -1, kWebRequestPost, "", nullptr, empty,
                                   fed.download, &fed.target, false),
                  kWebRequestErrorAborted);
        EXPECT_TRUE(fed.record.IsDone());
        EXPECT_TRUE(fed.download->IsDone());
        empty->Release();
    }
    {
        FedRecord fed;
        fed.record.Abort();
        EXPECT_EQ(fed.record.GetErrorCode(), kWebRequestErrorAborted);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST(WebRequestRecordTest, MethodsAreSentByNameAndUnknownNumbersAsUnknown)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, ""); });
    struct Case
    {
        int32_t method;
        const char* custom;
        const char* sent;
    };
    const Case cases[] = {{kWebRequestGet, "", "GET"},           {kWebRequestPost, "", "POST"},
                          {kWebRequestPut, "", "PUT"},           {kWebRequestHead, "", "HEAD"},
                          {kWebRequestCustom, "PATCH", "PATCH"}, {7, "", "unknown"}};
    for (const Case& c : cases)
    {
        FedRecord fed;
        HeaderMap headers;
        headers.SetHeader("X-Method", c.sent);
        fed.record.Start(server.Url("/m").c_str(), -1, c.method, c.custom, &headers, nullptr, fed.download,
                         &fed.target, false);
        fed.record.Wait();
        EXPECT_TRUE(fed.record.IsDone());
        EXPECT_TRUE(fed.download->IsDone());
    }
    std::vector<HttpExchange> requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const HttpExchange& request : requests)
        EXPECT_EQ(request.method, *request.Header("X-Method"));
}
} // namespace
