// The managed web request over the engine's requests and a loopback server,
// and the form bodies and escapes it posts.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/core/TavroException.h"
#include "managed/engine/platform/WWW.h"
#include "managed/engine/platform/WebRequestForm.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ReportCapture.h"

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

// The escape writes whole table entries while enough input follows and the
// last bytes exactly: every length up to a few words, and a long run, must
// give the bytes one by one would, of exactly their length, whichever kind
// of byte ends the input.
TEST_F(WebForms, EscapesOfEveryLengthAreTheirBytesEscapedOneByOne)
{
    const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    auto oneByOne = [&](const std::string& in)
    {
        std::string out;
        for (unsigned char b : in)
        {
            if (b == ' ')
                out += '+';
            else if (b < 32 || b > 126 || reserved.find(char(b)) != std::string::npos)
                out += std::string("%") + "0123456789abcdef"[b >> 4] + "0123456789abcdef"[b & 15];
            else
                out += char(b);
        }
        return out;
    };
    // Kinds of byte the input ends with: plain, space, control, reserved, high.
    const char endings[] = {'q', ' ', '\x01', '&', '\xE9'};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 31, 1000};
    for (size_t length : lengths)
        for (char ending : endings)
        {
            std::string in;
            for (size_t i = 0; i + 1 < length; ++i)
                in += char(next() >> 24);
            if (length > 0)
                in += ending;
            pravik::Array<uint8_t>* escaped = WebRequestEscaper::UrlEscape(Bytes(in));
            const std::string expected = oneByOne(in);
            ASSERT_EQ(escaped->Length(), expected.size()) << length << " ending " << int(ending);
            EXPECT_EQ(Text(escaped), expected) << length << " ending " << int(ending);
        }
}

TEST_F(WebForms, AMediaTypeWithALineBreakIsRefused)
{
    for (const char* type : {"text/plain\r\nX-Injected: 1", "a\nb", "a\rb"})
    {
        auto* form = pravik::New<WebRequestForm>();
        try
        {
            form->AddBinaryData(String::New("f"), Bytes("x"), String::New("f.txt"), String::New(type));
            ADD_FAILURE() << "accepted " << type;
        }
        catch (const pravik::ManagedException& e)
        {
            EXPECT_NE(e.As<System::ArgumentException>(), nullptr);
        }
        EXPECT_EQ(form->m_FieldNames->get_Count(), 0) << "no part was added";
    }
}

using WebRequests = SceneTest;
using StringMap = System::Collections::Generic::Dictionary<String*, String*>;

std::string Lookup(StringMap* headers, const char* name)
{
    String* value = nullptr;
    return headers->TryGetValue(String::New(name), &value) ? value->ToUtf8() : "<none>";
}

TEST_F(WebRequests, ResponseHeaderTextParsesIntoUpperCasedNames)
{
    StringMap* headers = WWW::ParseResponseHeaders(
        String::New("Status: HTTP/1.1 200 OK\nContent-Length: 5\ncontent-length: 7\nnocolon\r\n"
                    "Location: http://h:8080/x\rX-Empty: \r\nX-Spaced:  two \nStatus: HTTP/1.1 999 late"));
    struct Row
    {
        const char* name;
        const char* value;
    } const rows[] = {
        {"content-length", "7"},
        {"CONTENT-LENGTH", "7"},
        {"Location", "http://h:8080/x"}, // later colons stay in the value
        {"x-empty", ""},
        {"X-SPACED", " two "},           // values are not trimmed
        {"STATUS", "HTTP/1.1 999 late"}, // a later line of a name wins
        {"nocolon", "<none>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Lookup(headers, row.name), row.value) << row.name;
    EXPECT_EQ(headers->get_Count(), 5);
    std::vector<std::string> names;
    for (auto pair : *headers)
        names.push_back(pair.key->ToUtf8());
    EXPECT_EQ(names,
              (std::vector<std::string>{"STATUS", "CONTENT-LENGTH", "LOCATION", "X-EMPTY", "X-SPACED"}));

    // A bare status line counts only as the first line.
    StringMap* bare = WWW::ParseResponseHeaders(String::New("HTTP/1.0 404 Not Found\r\nHTTP/1.0 200 OK"));
    EXPECT_EQ(Lookup(bare, "status"), "HTTP/1.0 404 Not Found");
    EXPECT_EQ(bare->get_Count(), 1);
    EXPECT_EQ(WWW::ParseResponseHeaders(String::New(""))->get_Count(), 0);
    try
    {
        WWW::ParseResponseHeaders(nullptr);
        ADD_FAILURE() << "null text parsed";
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_NE(e.As<System::ArgumentException>(), nullptr);
    }
}

TEST_F(WebRequests, TextDecodesWithTheDeclaredCharacterSet)
{
    const std::string latin1 = "caf\xE9";
    const std::string utf16("h\0i\0", 4);
    struct Case
    {
        const char* target;
        const char* contentType; // null: no content type at all
        std::string body;
        const char* text;
        bool logged;
    } const cases[] = {
        {"/quoted", "text/html; Charset=\"ISO-8859-1\"", latin1, "caf\xC3\xA9", false},
        {"/wide", "text/plain; charset=utf-16", utf16, "hi", false},
        {"/unknown", "text/plain; charset=no-such-set", "caf\xC3\xA9", "caf\xC3\xA9", true},
        {"/quote-kept", "text/plain; charset='latin1';format=x", "caf\xC3\xA9", "caf\xC3\xA9", true},
        {"/untyped", nullptr, "caf\xC3\xA9", "caf\xC3\xA9", false},
        {"/no-charset", "text/plain", "caf\xC3\xA9", "caf\xC3\xA9", false},
        {"/broken", "text/plain; charset=\xFF\xFE", "ok", "ok", true},
    };
    LoopbackHttpServer server(
        [&](const HttpExchange& exchange)
        {
            for (const Case& c : cases)
                if (exchange.target == c.target)
                    return c.contentType ? HttpReply(200, c.body, {{"Content-Type", c.contentType}})
                                         : HttpReply(200, c.body);
            return HttpReply(404, "");
        });
    for (const Case& c : cases)
    {
        auto* request = pravik::New<WWW>(String::New(server.Url(c.target)));
        ASSERT_TRUE(WaitUntilDone(request)) << c.target;
        ReportCapture reports;
        EXPECT_EQ(request->get_text()->ToUtf8(), c.text) << c.target;
        EXPECT_EQ(reports.CountContaining("is not known"), c.logged ? 1 : 0) << c.target;
        request->Dispose();
    }
}

TEST_F(WebRequests, ResponseHeadersWaitForTheEndAndComeFromTheReply)
{
    LoopbackHttpServer server(
        [](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(404, "nope", {{"X-Thing", "a: b"}}, "Not Found");
            reply.pauseAfter = 0;
            return reply;
        });
    auto* request = pravik::New<WWW>(String::New(server.Url("/gone")));
    ASSERT_TRUE(server.WaitForPause());
    try
    {
        request->get_responseHeaders();
        ADD_FAILURE() << "headers before done";
    }
    catch (const pravik::ManagedException& e)
    {
        auto* failure = e.As<TavroEngine::TavroException>();
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(failure->m_HResult), 0x80004003u);
    }
    server.Resume();
    ASSERT_TRUE(WaitUntilDone(request));
    StringMap* headers = request->get_responseHeaders();
    EXPECT_EQ(Lookup(headers, "Status").rfind("HTTP/1.1 404 ", 0), 0u) << Lookup(headers, "Status");
    EXPECT_EQ(Lookup(headers, "x-thing"), "a: b");
    EXPECT_NE(headers, request->get_responseHeaders()) << "a new dictionary each time";
    EXPECT_EQ(request->get_text()->ToUtf8(), "nope");
}

TEST_F(WebRequests, HeadersThatCouldBreakTheirLineAreLeftOut)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "ok"); });
    auto* headers = pravik::New<StringMap>();
    const std::pair<const char*, const char*> sent[] = {{"X-Good", "1"}, {"X-Also", "two words"}};
    const std::pair<std::string, std::string> dropped[] = {
        {"X-Split", "a\r\nInjected: 1"},
        {"X-Feed", "a\nb"},
        {"X-Nul", std::string("a\0b", 3)},
        {"Bad Name", "v"},
        {"Bad:Name", "v"},
        {"", "v"},
        {"X-\xC3\xA9", "v"},
    };
    for (auto [name, value] : sent)
        headers->set_Item(String::New(name), String::New(value));
    for (const auto& [name, value] : dropped)
        headers->set_Item(String::NewUtf16(std::u16string(name.begin(), name.end()).data(),
                                           static_cast<int32_t>(name.size())),
                          String::NewUtf16(std::u16string(value.begin(), value.end()).data(),
                                           static_cast<int32_t>(value.size())));
    ReportCapture reports;
    pravik::Array<String*>* flat = WWW::FlattenHeaders(headers);
    ASSERT_EQ(flat->Length(), 4u);
    EXPECT_EQ(flat->Data()[0]->ToUtf8(), "X-Good");
    EXPECT_EQ(flat->Data()[3]->ToUtf8(), "two words");
    EXPECT_EQ(reports.CountContaining("left out"), static_cast<int>(std::size(dropped)));

    auto* request = pravik::New<WWW>(String::New(server.Url("/h")), Bytes("b"), headers);
    ASSERT_TRUE(WaitUntilDone(request));
    EXPECT_EQ(request->get_error(), nullptr) << "the request goes out without them";
    std::vector<HttpExchange> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_NE(requests[0].Header("X-Good"), nullptr);
    EXPECT_EQ(requests[0].Header("Injected"), nullptr);
    EXPECT_EQ(requests[0].Header("X-Split"), nullptr);
    EXPECT_EQ(requests[0].Header("Bad Name"), nullptr);
}

TEST_F(WebRequests, ADamagedReplyEndsWithAnErrorAndTheBytesThatCame)
{
    struct Case
    {
        const char* target;
        std::string reply;
    } const cases[] = {
        {"/cut", "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=\"\x01\xFF\"\r\nnocolon\r\n"
                 "Content-Length: 100\r\n\r\ncaf\xC3\xA9"},
    };
    LoopbackHttpServer server(
        [&](const HttpExchange& exchange)
        {
            for (const Case& c : cases)
                if (exchange.target == c.target)
                {
                    ScriptedReply reply;
                    reply.bytes = c.reply;
                    return reply;
                }
            return HttpReply(404, "");
        });
    for (const Case& c : cases)
    {
        auto* request = pravik::New<WWW>(String::New(server.Url(c.target)));
        ASSERT_TRUE(WaitUntilDone(request)) << c.target;
        EXPECT_NE(request->get_error(), nullptr) << c.target << ": a short body is an error";
        // Whatever of the body and its headers came reads as UTF-8.
        EXPECT_EQ(request->get_text()->ToUtf8(), Text(request->get_bytes())) << c.target;
        EXPECT_EQ(Lookup(request->get_responseHeaders(), "nocolon"), "<none>");
        request->Dispose();
    }
}

TEST_F(WebRequests, ATextureIsMadeFromTheDownloadedImage)
{
    auto* source = pravik::New<TavroEngine::Texture2D>(3, 2);
    pravik::Array<uint8_t>* png = source->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    const std::string pngBytes = Text(png);
    LoopbackHttpServer server(
        [&](const HttpExchange& exchange)
        {
            ScriptedReply reply =
                HttpReply(200, exchange.target == "/junk" ? std::string("not an image") : pngBytes);
            if (exchange.target == "/slow")
                reply.pauseAfter = 0;
            return reply;
        });
    auto* slow = pravik::New<WWW>(String::New(server.Url("/slow")));
    ASSERT_TRUE(server.WaitForPause());
    TavroEngine::Texture2D* early = slow->get_texture();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->get_width(), 8) << "the error picture until the image is there";
    server.Resume();
    ASSERT_TRUE(WaitUntilDone(slow));
    TavroEngine::Texture2D* image = slow->get_texture();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image, early);
    EXPECT_EQ(image->get_width(), 3);
    EXPECT_EQ(image->get_height(), 2);

    auto* junk = pravik::New<WWW>(String::New(server.Url("/junk")));
    ASSERT_TRUE(WaitUntilDone(junk));
    EXPECT_EQ(junk->GetTexture(true)->get_width(), 8);
}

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
