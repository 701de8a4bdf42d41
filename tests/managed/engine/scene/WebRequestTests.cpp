// The managed web request over the engine's requests and a loopback server,
// and the form bodies and escapes it posts.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/core/TavroException.h"
#include "managed/engine/platform/WWW.h"
#include "managed/engine/platform/WebRequestForm.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace WebRequestTests
{
namespace
{
using System::String;
using TavroEngine::WebRequestEscaper;
using TavroEngine::WebRequestForm;
using TavroEngine::WWW;

std::string Text(pravik::Array<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
}

pravik::Array<uint8_t>* Bytes(const std::string& text)
{
    auto* array = pravik::Array<uint8_t>::New(static_cast<uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), array->Data());
    return array;
}

bool WaitUntilDone(WWW* request)
{
    return PollUntil([&] { return request->get_isDone(); });
}

bool IsAlphanumeric(const std::string& text)
{
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

using WebForms = SceneTest;

TEST_F(WebForms, TextFieldsMakeAUrlEncodedBody)
{
    auto* form = pravik::New<WebRequestForm>();
    EXPECT_EQ(Text(form->get_data()), "") << "no parts, no body";
    form->AddField(String::New("a"), String::New("1"));
    form->AddField(String::New("b"), String::New("x y"));
    EXPECT_EQ(Text(form->get_data()), "a=1&b=x+y");
    auto* headers = form->get_headers();
    ASSERT_EQ(headers->get_Count(), 1);
    EXPECT_EQ(headers->get_Item(String::New("Content-Type"))->ToUtf8(), "application/x-www-form-urlencoded");
}

TEST_F(WebForms, AnAttachmentMakesTheWholeFormMultipart)
{
    const std::string png("\x89PNG\r\n\x1A\n!", 9);
    auto* form = pravik::New<WebRequestForm>();
    form->AddField(String::New("name"), String::New("value"));
    form->AddBinaryData(String::New("image"), Bytes(png));
    form->AddBinaryData(String::New("blob"), Bytes(png.substr(0, 8)));
    std::string boundary = Text(form->m_Boundary);
    ASSERT_EQ(boundary.size(), 40u);
    EXPECT_TRUE(IsAlphanumeric(boundary));
    EXPECT_EQ(form->get_headers()->get_Item(String::New("Content-Type"))->ToUtf8(),
              "multipart/form-data; boundary=\"" + boundary + "\"");

    std::string delimiter = "\r\n--" + boundary + "\r\n";
    std::string expected = delimiter + "Content-Type: text/plain; charset=\"utf-8\"\r\n" +
                           "Content-disposition: form-data; name=\"name\"\r\n\r\nvalue" + delimiter +
                           "Content-Type: image/png\r\n" +
                           "Content-disposition: form-data; name=\"image\"; filename=\"image.png\"\r\n\r\n" +
                           png + delimiter + "Content-Type: application/octet-stream\r\n" +
                           "Content-disposition: form-data; name=\"blob\"; filename=\"blob.dat\"\r\n\r\n" +
                           png.substr(0, 8) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(Text(form->get_data()), expected);

    // Forms draw their own boundaries.
    EXPECT_NE(Text(pravik::New<WebRequestForm>()->m_Boundary), boundary);
}

TEST_F(WebForms, NamesThatAreNotPlainTextOrHoldAQuoteBecomeEncodedWords)
{
    struct Case
    {
        const char* name;
        const char* written;
    } const cases[] = {
        {"plain name", "plain name"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "=?utf-8?Q?Gr=C3=B6=C3=9Fe?="},
        {"a\"; filename=\"x", "=?utf-8?Q?a=22;_filename=3D=22x?="},
        {"back\\slash", "=?utf-8?Q?back=5Cslash?="},
        {"=?looks?=", "=?utf-8?Q?=3D=3Flooks=3F=3D?="},
    };
    for (const Case& c : cases)
    {
        auto* form = pravik::New<WebRequestForm>();
        form->AddBinaryData(String::New(c.name), Bytes("x"), String::New("f"), String::New("t/t"));
        std::string body = Text(form->get_data());
        EXPECT_NE(body.find(std::string("name=\"") + c.written + "\"; filename=\"f\""), std::string::npos)
            << c.name << " in " << body;
    }
}

TEST_F(WebForms, EscapesTurnBytesIntoSevenBitText)
{
    EXPECT_EQ(Text(WebRequestEscaper::UrlEscape(Bytes("a b"))), "a+b");
    EXPECT_EQ(Text(WebRequestEscaper::UrlEscape(Bytes(std::string("\x00\x7F\xFF", 3)))), "%00%7f%ff");
    EXPECT_EQ(Text(WebRequestEscaper::UrlEscape(Bytes("&=+%"))), "%26%3d%2b%25");
    EXPECT_EQ(Text(WebRequestEscaper::UrlEscape(Bytes(""))), "");
    auto* utf8 = System::Text::Encoding::get_UTF8();
    EXPECT_EQ(WebRequestEscaper::QEncode(String::New("\xC3\xA9 x"), utf8)->ToUtf8(), "=C3=A9_x");
    struct Clean
    {
        std::string bytes;
        bool clean;
    } const cases[] = {
        {"", true},    {"printable ~!", true}, {"\t", false},
        {"\n", false}, {"\x7F", false},        {"\xC3\xA9", false},
    };
    for (const Clean& c : cases)
        EXPECT_EQ(WebRequestEscaper::IsSevenBitClean(Bytes(c.bytes)), c.clean) << c.bytes;
}

using WebRequests = SceneTest;

TEST_F(WebRequests, AFormIsPostedAndItsResponseRead)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "r\xC3\xA9ponse"); });
    auto* form = pravik::New<WebRequestForm>();
    form->AddField(String::New("k"), String::New("v w"));
    auto* request = pravik::New<WWW>(String::New(server.Url("/post")), form);
    ASSERT_TRUE(WaitUntilDone(request));
    EXPECT_EQ(request->get_error(), nullptr);
    EXPECT_EQ(Text(request->get_bytes()), "r\xC3\xA9ponse");
    EXPECT_EQ(request->get_text()->ToUtf8(), "r\xC3\xA9ponse");
    std::vector<HttpExchange> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/post");
    EXPECT_EQ(requests[0].body, "k=v+w");
    ASSERT_NE(requests[0].Header("Content-Type"), nullptr);
    EXPECT_EQ(*requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    request->Dispose();
}

TEST_F(WebRequests, TextRefusesUntilDoneAndAnHttpFailureIsAnError)
{
    LoopbackHttpServer server(
        [](const HttpExchange& exchange)
        {
            ScriptedReply reply = HttpReply(exchange.target == "/missing" ? 404 : 200, "late", {},
                                            exchange.target == "/missing" ? "Not Found" : "OK");
            if (exchange.target == "/slow")
                reply.pauseAfter = 0;
            return reply;
        });
    auto* slow = pravik::New<WWW>(String::New(server.Url("/slow")));
    ASSERT_TRUE(server.WaitForPause());
    EXPECT_FALSE(slow->get_isDone());
    EXPECT_EQ(Text(slow->get_bytes()), "") << "nothing before it is done";
    try
    {
        slow->get_text();
        ADD_FAILURE() << "text before done";
    }
    catch (const pravik::ManagedException& e)
    {
        auto* failure = e.As<TavroEngine::TavroException>();
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(failure->m_HResult), 0x80004003u);
    }
    server.Resume();
    ASSERT_TRUE(WaitUntilDone(slow));
    EXPECT_EQ(slow->get_text()->ToUtf8(), "late");

    auto* missing = pravik::New<WWW>(String::New(server.Url("/missing")));
    ASSERT_TRUE(WaitUntilDone(missing));
    ASSERT_NE(missing->get_error(), nullptr);
    EXPECT_FALSE(missing->get_error()->ToUtf8().empty());
}

TEST_F(WebRequests, ADisposedRequestRaisesOnEveryMemberAndDisposesOnce)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "x"); });
    auto* request = pravik::New<WWW>(String::New(server.Url("/")));
    request->Dispose();
    request->Dispose();
    try
    {
        request->get_isDone();
        ADD_FAILURE() << "a disposed request answered";
    }
    catch (const pravik::ManagedException& e)
    {
        ASSERT_NE(e.As<System::NullReferenceException>(), nullptr);
        EXPECT_EQ(e.As<System::NullReferenceException>()->m_Message->ToUtf8(),
                  "WWW class has already been disposed.");
    }
}

} // namespace
} // namespace WebRequestTests
