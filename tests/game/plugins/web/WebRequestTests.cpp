// The bridge's web requests against a server on the loopback: posts of JSON
// bodies, replies read as dictionaries, failures as one-entry dictionaries,
// the shared hidden runner of the asynchronous ones, aborts that never
// report, the reply envelope, queries with their encoding, and downloads of
// files and photos straightened by their orientation tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/web/AssetDownload.h"
#include "game/plugins/web/GetRequest.h"
#include "game/plugins/web/JsonWebRequest.h"
#include "game/plugins/web/RemoteTextureLoader.h"
#include "game/plugins/web/TextureDownload.h"
#include "game/plugins/web/WebResponse.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"
#include "platform/pravik/Boxing.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Shader.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/game/support/PhotoFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace WebRequestTests
{
namespace
{
using game::JsonResponseCallback;
using game::PlatformJson;
using game::URL;
using System::String;
using TavroEngine::Texture2D;

String* S(const char* text)
{
    return String::New(text);
}

std::string JsonOf(PlatformJson::Dictionary* dictionary)
{
    return dictionary == nullptr ? "<none>" : PlatformJson::Serialize(dictionary)->ToUtf8();
}

PlatformJson::Dictionary* Parsed(const char* json)
{
    return pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(S(json)));
}

// What each callback was called with, in order.
struct Calls
{
    // Calls are kept as JSON text made at the moment of the call, so what happens to a dictionary
    // afterwards cannot change the record.
    std::vector<std::string> success;
    std::vector<std::string> failure;

    // The delegate holds this object's address, so a Calls must stay in place and outlive each
    // request that can still report to it.
    JsonResponseCallback* Success()
    {
        return pravik::NewDelegate<JsonResponseCallback>([this](PlatformJson::Dictionary* d)
                                                         { success.push_back(JsonOf(d)); });
    }
    JsonResponseCallback* Failure()
    {
        return pravik::NewDelegate<JsonResponseCallback>([this](PlatformJson::Dictionary* d)
                                                         { failure.push_back(JsonOf(d)); });
    }
    // Listening has to come before StartRequest, because a synchronous request reports inside that
    // call. Several requests may share one Calls, and their reports then add up.
    void Listen(game::JsonWebRequest* request)
    {
        request->set_OnSuccess(Success());
        request->set_OnFailure(Failure());
    }
};

class BridgeWebRequests : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The runner is held in a static that outlives a test. Clearing it keeps a test from
        // picking up a runner that belonged to an earlier scene.
        game::WebRequest::s_Runner = nullptr;
    }
    URL Address(const std::string& path) { return URL::URLWithString(String::New(m_Server.Url(path))); }
    // Frames until the condition holds (bounded by PollUntil's limit).
    bool FramesUntil(const std::function<bool()>& done)
    {
        // Each try runs one whole frame before it asks, since asynchronous requests report while
        // frames pass. The result is false once the limit is reached, so callers assert it.
        return PollUntil(
            [&]
            {
                EndFrame();
                return done();
            });
    }

    // The handler below reads this text anew for each request, so a test changes the reply by
    // assigning it before the start. It is declared ahead of the server because members are
    // destroyed in reverse order, and the server must be gone before the text it reads.
    std::string m_Reply = R"({"ok":true})";
    LoopbackHttpServer m_Server{[this](const HttpExchange&) { return HttpReply(200, m_Reply); }};
};

TEST_F(BridgeWebRequests, APostSendsItsDictionaryAsJsonAndTheReplyReachesOnSuccess)
{
    auto* parameters = pravik::New<PlatformJson::Dictionary>();
    parameters->set_Item(S("a"), pravik::Box<int64_t>(1));
    game::PostRequest* request = game::PostRequest::CreateRequest(Address("/post"), parameters);
    EXPECT_FALSE(request->get_IsAsynchronous());
    // The transfer exists as soon as the request is created. The test of wrong parameters below
    // relies on its absence to tell a refused request.
    ASSERT_NE(request->get_WWWObject(), nullptr);
    Calls calls;
    calls.Listen(request);
    request->StartRequest();

    EXPECT_EQ(calls.success, std::vector<std::string>{R"({"ok":true})"}) << "the synchronous start waits";
    EXPECT_TRUE(calls.failure.empty());
    // No frames are needed before looking at the server: the synchronous start returned only after
    // the exchange was complete.
    std::vector<HttpExchange> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/post");
    EXPECT_EQ(sent[0].body, R"({"a":1})");
}

TEST_F(BridgeWebRequests, RepliesThatAreNoObjectGiveNoneAndTransferErrorsAOneEntryDictionary)
{
    // The reply is valid JSON but a list, so it counts as a success whose dictionary is none, not
    // as a failure.
    m_Reply = "[1,2,3]";
    Calls calls;
    auto* list = game::PostRequest::CreateRequest(Address("/list"), pravik::New<PlatformJson::Dictionary>());
    calls.Listen(list);
    list->StartRequest();
    EXPECT_EQ(calls.success, std::vector<std::string>{"<none>"});

    // The header promises 50 bytes and the body has the 7 of "partial". The transfer therefore
    // ends short, and the status 200 does not make it a success.
    LoopbackHttpServer broken(
        [](const HttpExchange&)
        {
            return ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npartial", std::string::npos,
                                 true, false};
        });
    Calls failed;
    auto* request = game::PostRequest::CreateRequest(URL::URLWithString(String::New(broken.Url("/x"))),
                                                     pravik::New<PlatformJson::Dictionary>());
    failed.Listen(request);
    request->StartRequest();
    EXPECT_TRUE(failed.success.empty());
    ASSERT_EQ(failed.failure.size(), 1u);
    // The recorded text is parsed again so that the number of entries can be checked, not only the
    // wording.
    PlatformJson::Dictionary* error = Parsed(failed.failure[0].c_str());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->get_Count(), 1);
    // The wording of a transfer error is not fixed here. The expected text is built from the
    // transfer's own error, and serializing it gives the same quotes and escapes as in the
    // dictionary.
    EXPECT_EQ(JsonOf(error),
              "{\"error\":" + PlatformJson::Serialize(request->get_WWWObject()->get_error())->ToUtf8() + "}");
}

TEST_F(BridgeWebRequests, PostParametersOfAnotherKindFailAtTheStartAndNoneSendAFetch)
{
    Calls calls;
    game::PostRequest* request = nullptr;
    {
        ReportCapture reports;
        // A list is refused with a logged error, yet a request object is still returned. The
        // caller learns of the refusal through OnFailure, which can only be set once the object
        // exists.
        request = game::PostRequest::CreateRequest(Address("/p"), pravik::New<PlatformJson::List>());
        EXPECT_EQ(reports.CountContaining(game::PostRequest::kParametersError), 1);
    }
    EXPECT_EQ(request->get_WWWObject(), nullptr);
    calls.Listen(request);
    {
        ReportCapture reports;
        // With no transfer to run, the start logs its message and calls OnFailure before it
        // returns, so no frame has to pass. The capture has its own scope, so the error logged at
        // creation is not counted here.
        request->StartRequest();
        EXPECT_EQ(reports.CountContaining(game::WebRequest::kStartFailureMessage), 1);
    }
    EXPECT_EQ(calls.failure, std::vector<std::string>{std::string("{\"error\":\"") +
                                                      game::WebRequest::kStartFailureError + "\"}"});
    EXPECT_TRUE(calls.success.empty());

    ReportCapture reports;
    // A null parameter object is allowed, unlike one of the wrong kind: it is only warned about,
    // and the request goes out without a body as a GET.
    auto* fetch = game::PostRequest::CreateRequest(Address("/plain"), nullptr);
    EXPECT_EQ(reports.CountContaining(game::PostRequest::kNoParametersWarning), 1);
    fetch->StartRequest();
    // A count of one also shows that the refused request above never reached the server.
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_EQ(m_Server.Requests()[0].method, "GET");
}

TEST_F(BridgeWebRequests, AsynchronousRequestsShareOneHiddenRunnerAndReportInALaterFrame)
{
    Calls calls;
    auto* first =
        game::PostRequest::CreateAsyncRequest(Address("/1"), pravik::New<PlatformJson::Dictionary>());
    auto* second =
        game::PostRequest::CreateAsyncRequest(Address("/2"), pravik::New<PlatformJson::Dictionary>());
    EXPECT_TRUE(first->get_IsAsynchronous());
    calls.Listen(first);
    calls.Listen(second);
    first->StartRequest();
    // The runner is taken between the two starts, so the comparison after the second start shows
    // that it was reused and not replaced.
    game::WebRequestRunner* runner = game::WebRequest::get_Runner();
    second->StartRequest();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(game::WebRequest::get_Runner(), runner);
    // The static could hide a second runner left in the scene, so the scene itself is searched and
    // must hold just one.
    EXPECT_EQ(TavroEngine::Object::FindObjectsOfType<game::WebRequestRunner>()->Length(), 1u);
    EXPECT_EQ(runner->get_gameObject()->get_hideFlags(), TavroEngine::HideFlags::HideInHierarchy);

    // Only the number of successes is waited for. Which of the two replies arrives first is left
    // open.
    ASSERT_TRUE(FramesUntil([&] { return calls.success.size() == 2; }));
    EXPECT_TRUE(calls.failure.empty());

    // Destroying the object behind the static's back leaves a runner that can no longer serve, as
    // may happen to any scene object.
    TavroEngine::Object::DestroyImmediate(runner->get_gameObject());
    auto* third =
        game::PostRequest::CreateAsyncRequest(Address("/3"), pravik::New<PlatformJson::Dictionary>());
    calls.Listen(third);
    third->StartRequest();
    // The check asks the engine whether the object is alive, because a pointer to a destroyed
    // object need not be null.
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(game::WebRequest::get_Runner()))
        << "a destroyed runner is made anew";
    // The record still holds the two earlier successes, so the third request brings the count to
    // three.
    ASSERT_TRUE(FramesUntil([&] { return calls.success.size() == 3; }));
}

TEST_F(BridgeWebRequests, AnAbortedRequestNeverReports)
{
    LoopbackHttpServer slow(
        [](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, "{}");
            // Pausing after zero bytes holds back the entire reply until Resume, so the request
            // stays unfinished for as long as the test needs.
            reply.pauseAfter = 0;
            return reply;
        });
    Calls calls;
    auto* request = game::PostRequest::CreateAsyncRequest(URL::URLWithString(String::New(slow.Url("/slow"))),
                                                          pravik::New<PlatformJson::Dictionary>());
    calls.Listen(request);
    request->StartRequest();
    // The abort must hit a request that is already under way. Without this wait it could come
    // before the server had seen anything, and the late reply would not be tested.
    ASSERT_TRUE(slow.WaitForPause());
    request->AbortRequest();
    // The reply is released only after the abort, which makes it the late answer that must not be
    // reported.
    slow.Resume();
    // Something that must not happen cannot be polled for, so a fixed number of frames gives a
    // stray report the chance to show itself.
    for (int frame = 0; frame < 5; ++frame)
        EndFrame();
    EXPECT_TRUE(calls.success.empty());
    EXPECT_TRUE(calls.failure.empty());
}

TEST(WebResponse, TheEnvelopeIsReadOnlyWhenItsResponseHoldsData)
{
    struct Case
    {
        const char* json;
        int32_t status;
        // A null pointer here means that the response must have no message at all.
        const char* message;
        bool data;
        int32_t errors; // -1: none
    };
    // The inner dictionary counts only if it has a "data" entry. Without one its message is
    // ignored, as in the "no data" case. In the last case "data" is there but is a list: the
    // message "list" is read, while the data itself stays none. That case also has no status,
    // which reads as 0.
    const Case cases[] = {
        {R"({"status":200,"response":{"data":{"k":1},"message":"fine","errors":["a","b"]}})", 200, "fine",
         true, 2},
        {R"({"status":404})", 404, nullptr, false, -1},
        {R"({"status":1,"response":"text"})", 1, nullptr, false, -1},
        {R"({"status":1,"response":{"message":"no data"}})", 1, nullptr, false, -1},
        {R"({"response":{"data":[1],"message":"list"}})", 0, "list", false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        game::bridge::WebResponse response = game::bridge::WebResponse::FromResponse(Parsed(c.json));
        EXPECT_EQ(response.get_Status(), c.status);
        // The conversion turns a none message into an empty text, so the next check is needed to
        // tell the two apart.
        EXPECT_EQ(String::ToUtf8(response.get_Message()), c.message == nullptr ? "" : c.message);
        EXPECT_EQ(response.get_Message() == nullptr, c.message == nullptr);
        EXPECT_EQ(response.get_Data() != nullptr, c.data);
        // The value -1 keeps a missing list apart from a list with no elements.
        EXPECT_EQ(response.get_Errors() == nullptr ? -1 : response.get_Errors()->get_Count(), c.errors);
    }

    // An error dictionary becomes a response with status 0, no data, and its "error" entry as the
    // only element of the error list.
    game::bridge::WebResponse failed =
        game::bridge::WebResponse::FromError(game::JsonWebRequest::ErrorDictionary(S("lost")));
    EXPECT_EQ(failed.get_Status(), 0);
    EXPECT_EQ(failed.get_Data(), nullptr);
    ASSERT_EQ(failed.get_Errors()->get_Count(), 1);
    EXPECT_EQ(pravik::As<String>(failed.get_Errors()->get_Item(0))->ToUtf8(), "lost");
    // The number 5 is not turned into text. The list still gets its element, but that element is
    // none.
    game::bridge::WebResponse odd = game::bridge::WebResponse::FromError(Parsed(R"({"error":5})"));
    EXPECT_EQ(odd.get_Errors()->get_Item(0), nullptr) << "an error entry that is no text";
}

TEST_F(BridgeWebRequests, QueriesNestDictionariesRepeatListsAndEncodeKeysAndValues)
{
    struct Case
    {
        const char* parameters; // JSON, or a bare text after '='
        const char* target;
    };
    // Each nested dictionary adds its key in brackets and each list adds an empty pair, once per
    // element. In the third case "l" holds a list, giving "l[][]=1", and a dictionary, giving
    // "l[][m]=True". Keys and values are percent-encoded as UTF-8, so "é" becomes "%C3%A9", but
    // the brackets are not. An empty dictionary adds no question mark. A bare text is joined with
    // a slash and left unencoded.
    const Case cases[] = {
        {R"({"a":1,"b":{"c":2},"d":[3,4]})", "/q?a=1&b[c]=2&d[]=3&d[]=4"},
        {R"({})", "/q"},
        {R"({"l":[[1],{"m":true}]})", "/q?l[][]=1&l[][m]=True"},
        {R"({"name":"x y&z=1","k?":"é"})", "/q?name=x%20y%26z%3D1&k%3F=%C3%A9"},
        {"=page two", "/q/page two"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameters);
        // No JSON text begins with '=', so that character can mark a bare text, and the + 1 drops
        // it again. The cast gives both branches of the conditional the same type.
        pravik::Object* parameters = c.parameters[0] == '='
                                         ? static_cast<pravik::Object*>(S(c.parameters + 1))
                                         : PlatformJson::Deserialize(S(c.parameters));
        String* address = game::GetRequest::AddressWith(S("http://host/q"), parameters);
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(address->ToUtf8(), std::string("http://host") + c.target);
    }
    // None parameters leave the address untouched, without a trailing separator.
    EXPECT_EQ(game::GetRequest::AddressWith(S("http://host/q"), nullptr)->ToUtf8(), "http://host/q");

    Calls calls;
    auto* query = pravik::New<PlatformJson::Dictionary>();
    query->set_Item(S("who"), S("a b"));
    // The same encoding is checked once more on the wire, where the server sees the target as it
    // was really sent.
    auto* request = game::GetRequest::CreateRequest(Address("/get"), query);
    calls.Listen(request);
    request->StartRequest();
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_EQ(m_Server.Requests()[0].target, "/get?who=a%20b");
    EXPECT_EQ(m_Server.Requests()[0].method, "GET");
    EXPECT_EQ(calls.success.size(), 1u);

    ReportCapture reports;
    // A boxed number is neither a text nor a dictionary. As with the post, the error is logged at
    // creation and OnFailure is called at the start.
    auto* wrong = game::GetRequest::CreateRequest(Address("/get"), pravik::Box<int32_t>(3));
    EXPECT_EQ(reports.CountContaining(game::GetRequest::kParametersError), 1);
    calls.Listen(wrong);
    wrong->StartRequest();
    // The first request shares this record and succeeded, so the single failure belongs to the
    // refused one.
    EXPECT_EQ(calls.failure.size(), 1u);
}

// Downloads of files and photos.
class BridgeDownloads : public BridgeWebRequests
{
protected:
    // A 16 x 8 JPEG, with an orientation tag when one is given.
    static photo_fixtures::Bytes Photo(int orientation)
    {
        // The options keep only the address of the payload, so it is declared out here to live
        // until EncodeJpeg has run and not end with the if block.
        photo_fixtures::Bytes payload;
        photo_fixtures::JpegOptions options;
        options.width = 16;
        options.height = 8;
        // Zero writes no metadata segment at all, which is a different case from a tag whose value
        // is out of range.
        if (orientation != 0)
        {
            photo_fixtures::ExifLayout layout;
            // The orientation is stored as one 16-bit entry, so a test value of up to 0xFFFF fits.
            layout.ifd0.push_back(
                photo_fixtures::Entries(false).Short(274, static_cast<uint16_t>(orientation)));
            payload = photo_fixtures::BuildExifPayload(layout);
            options.app1 = &payload;
        }
        return photo_fixtures::EncodeJpeg(options);
    }

    struct Delivered
    {
        // Completions are counted so that a second one, or none, is noticed even when the texture
        // looks right.
        int calls = 0;
        Texture2D* texture = nullptr;
        String* error = nullptr;
    };

    // The download is synchronous, so its completion has run by the time StartRequest returns.
    // That is what allows the server, the bytes and the result to be locals captured by reference.
    // An asynchronous download would call back into variables that no longer exist.
    Delivered Download(const photo_fixtures::Bytes& bytes, bool fix, float scale = 1.0f)
    {
        LoopbackHttpServer server([&](const HttpExchange&)
                                  { return HttpReply(200, std::string(bytes.begin(), bytes.end())); });
        auto* download = pravik::New<game::TextureDownload>(
            URL::URLWithString(String::New(server.Url("/photo.jpg"))), false, fix);
        // The factor has to be set before the start, as the picture is finished inside that call.
        download->set_ScaleFactor(scale);
        Delivered delivered;
        download->set_OnCompletion(pravik::NewDelegate<game::TextureDownloadCompletion>(
            [&](Texture2D* texture, String* error)
            {
                ++delivered.calls;
                delivered.texture = texture;
                delivered.error = error;
            }));
        download->StartRequest();
        return delivered;
    }
};

TEST_F(BridgeDownloads, APhotoTaggedSixArrivesWithItsSidesSwapped)
{
    // The photo is stored 16 wide and 8 high. Tag 6 asks for a quarter turn, so it arrives 8 wide
    // and 16 high.
    Delivered turned = Download(Photo(6), true);
    ASSERT_EQ(turned.calls, 1);
    ASSERT_NE(turned.texture, nullptr);
    EXPECT_EQ(turned.error, nullptr);
    EXPECT_EQ(turned.texture->get_width(), 8);
    EXPECT_EQ(turned.texture->get_height(), 16);

    // Half of 16 x 8 is 8 x 4, and the turn makes that 4 x 8.
    Delivered scaled = Download(Photo(6), true, 0.5f);
    ASSERT_NE(scaled.texture, nullptr);
    EXPECT_EQ(scaled.texture->get_width(), 4) << "scaled first, then turned";
    EXPECT_EQ(scaled.texture->get_height(), 8);

    // Without the fix the tag is ignored and the stored width of 16 remains.
    Delivered unfixed = Download(Photo(6), false);
    ASSERT_NE(unfixed.texture, nullptr);
    EXPECT_EQ(unfixed.texture->get_width(), 16);
}

TEST_F(BridgeDownloads, OrientationsOutsideTheTableAndPhotosWithoutTagsArriveUnturned)
{
    // Zero stands for a photo without a tag and 1 for an upright one. The values 9 and 0xFFFF lie
    // past the last known orientation, 8, and must be treated like 1.
    for (int orientation : {0, 1, 9, 0xFFFF})
    {
        SCOPED_TRACE(orientation);
        Delivered delivered = Download(Photo(orientation), true);
        ASSERT_EQ(delivered.calls, 1);
        ASSERT_NE(delivered.texture, nullptr) << "a damaged tag still delivers the picture";
        EXPECT_EQ(delivered.error, nullptr);
        EXPECT_EQ(delivered.texture->get_width(), 16);
        EXPECT_EQ(delivered.texture->get_height(), 8);
    }
    // Mirrors keep the size, the turned ones swap it.
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        // The border lies between 4 and 5: orientation 4 still arrives 16 wide, orientation 5
        // arrives 8 wide.
        Delivered delivered = Download(Photo(orientation), true);
        ASSERT_NE(delivered.texture, nullptr) << orientation;
        EXPECT_EQ(delivered.texture->get_width(), orientation >= 5 ? 8 : 16) << orientation;
    }

    // Metadata whose directory points far past its segment: the picture
    // still arrives, unturned, and the damage is told once.
    {
        photo_fixtures::Bytes damaged = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x7F};
        photo_fixtures::JpegOptions options;
        options.width = 16;
        options.height = 8;
        options.app1 = &damaged;
        // The capture starts only here, so the downloads of the loops above cannot add to the
        // count.
        ReportCapture reports;
        Delivered delivered = Download(photo_fixtures::EncodeJpeg(options), true);
        ASSERT_NE(delivered.texture, nullptr);
        EXPECT_EQ(delivered.error, nullptr);
        EXPECT_EQ(delivered.texture->get_width(), 16);
        EXPECT_EQ(reports.CountContaining("metadata is damaged"), 1);
    }

    ReportCapture reports;
    // The transfer itself succeeds and only the decoding fails. The completion must still come
    // exactly once, with an error in place of a texture.
    Delivered junk =
        Download(photo_fixtures::Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, true);
    EXPECT_EQ(junk.calls, 1);
    EXPECT_EQ(junk.texture, nullptr);
    ASSERT_NE(junk.error, nullptr);
    EXPECT_EQ(reports.CountContaining(game::TextureDownload::kNoImageError), 1);
}

TEST_F(BridgeDownloads, AnAssetDownloadHandsOverTheTransferOrTheError)
{
    auto* download = pravik::New<game::AssetDownload>(Address("/file"), false);
    TavroEngine::WWW* got = nullptr;
    // The error starts out as a real text, so finding it null later proves that the completion ran
    // and set it.
    String* error = S("unset");
    download->set_OnCompletion(pravik::NewDelegate<game::AssetDownloadCompletion>(
        [&](TavroEngine::WWW* transfer, String* e)
        {
            got = transfer;
            error = e;
        }));
    download->StartRequest();
    // The completion receives the download's own transfer, not a second one.
    EXPECT_EQ(got, download->get_WWWObject());
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(got->get_text()->ToUtf8(), m_Reply);

    auto* missing =
        pravik::New<game::AssetDownload>(URL::FileURLWithPath(S("/nonexistent/tavro/file.bin")), false);
    // The same delegate is used again, so this completion overwrites the transfer and the error
    // left by the first download.
    missing->set_OnCompletion(download->get_OnCompletion());
    missing->StartRequest();
    // The variable still held the first transfer, so null here shows that a failed download hands
    // over no transfer, only the error.
    EXPECT_EQ(got, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->ToUtf8().empty());
}

TEST_F(BridgeDownloads, TheLoaderFetchesALocalPathAsAFileStraightenedAndLogsTheOutcome)
{
    TemporaryFolder folder;
    std::string path = folder.Path() + "/photo.jpg";
    photo_fixtures::WriteFile(path, Photo(8));

    TavroEngine::GameObject* shown = MakeGameObject("shown");
    auto* loader = shown->AddComponent<game::RemoteTextureLoader>();
    // The loader gets a plain path without a scheme and has to make a file address of it by
    // itself, which is checked on its download further down.
    loader->m_Address = String::New(path);
    loader->m_Renderer = shown->AddComponent<TavroEngine::MeshRenderer>();
    // A shader of a main texture and stand-in programs: nothing is drawn.
    auto* nativeShader = static_cast<::Shader*>(CreateObjectOfClass(::Shader::kClassID));
    nativeShader->SetScript(EngineString(R"(Shader "Tests/Shown" {
Properties { _MainTex ("Picture", 2D) = "white" {} }
SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })"));
    auto* material = pravik::New<TavroEngine::Material>(
        reinterpret_cast<TavroEngine::Shader*>(ScriptingWrapperForObject(nativeShader)));
    // The material is kept in a local as well, so the test can later tell whether the loader
    // changed this one or a copy.
    loader->m_Renderer->set_sharedMaterials(pravik::Array<TavroEngine::Material*>::New({material}));
    // Reports are captured from before the start, because the log line of the finished download is
    // also what the wait below looks for.
    ReportCapture reports;
    loader->Start();
    ASSERT_TRUE(FramesUntil([&] { return reports.Contains("Remote texture loaded"); }));
    EXPECT_TRUE(reports.Contains("Remote texture loaded, error: <null>"));
    EXPECT_FALSE(reports.Contains("NullReferenceException")) << "the renderer's shared material was there";
    // Orientation 8 turns the 16 x 8 photo a quarter: the material shows it 8 x 16.
    auto* shownTexture = pravik::As<Texture2D>(material->get_mainTexture());
    ASSERT_NE(shownTexture, nullptr) << "the renderer's shared material shows the download";
    EXPECT_EQ(shownTexture->get_width(), 8);
    EXPECT_EQ(shownTexture->get_height(), 16);
    EXPECT_EQ(loader->m_Renderer->get_sharedMaterial(), material) << "the material itself, not a copy";
    game::TextureDownload* download = loader->m_Download;
    // These three settings are the loader's own choice: nothing in the test asked for a file
    // address, an asynchronous transfer or the straightening.
    EXPECT_TRUE(download->get_URL().IsFileURL());
    EXPECT_TRUE(download->get_IsAsynchronous());
    EXPECT_TRUE(download->get_AutoFixOrientation());

    // The completion handler is called directly from here on, which allows states that a normal
    // download would not produce.
    loader->m_Renderer = nullptr;
    EXPECT_EQ(RaisedFailure([&] { loader->OnTextureDownloaded(pravik::New<Texture2D>(2, 2), nullptr); }),
              "NullReferenceException")
        << "a texture arriving with no renderer";
    // The renderer is still missing, but without a texture there is nothing to assign, so this
    // call only logs the error.
    loader->OnTextureDownloaded(nullptr, S("lost"));
    EXPECT_TRUE(reports.Contains("Remote texture loaded, error: lost"));
    // The test created this shader object itself, so it also destroys it, last of all because the
    // material uses it until then.
    DestroyObjectUnchecked(nativeShader);
}

} // namespace
} // namespace WebRequestTests
