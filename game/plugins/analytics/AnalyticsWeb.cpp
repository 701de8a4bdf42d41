/*
 * Sends the client's requests and presents the engine's answers. AnalyticsRequestSender::Send
 * turns a request record into a header table and body bytes and starts Run on the runner; Run has
 * the factory create the engine request, yields until it is finished, passes the response to the
 * callback and disposes of it. A response is therefore usable only while its callback runs. Header
 * names are stored in upper case by the engine's response and looked up that way by GetHeader.
 */
#include "game/plugins/analytics/AnalyticsWeb.h"

#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

PRAVIK_DEFINE_CLASS(WebResponse, {.image = kGameImage,
                                  .name = "WebResponse",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract});
PRAVIK_DEFINE_CLASS(EngineWebResponse, {.image = kGameImage, .name = "EngineWebResponse"});
PRAVIK_DEFINE_CLASS(AnalyticsCoroutineHost, {.image = kGameImage, .name = "AnalyticsCoroutineHost"});
PRAVIK_DEFINE_CLASS(EngineCoroutineRunner, {.image = kGameImage, .name = "EngineCoroutineRunner"});
PRAVIK_DEFINE_CLASS(EngineWebFactory, {.image = kGameImage, .name = "EngineWebFactory"});
PRAVIK_DEFINE_CLASS(AnalyticsRequest, {.image = kGameImage, .name = "AnalyticsRequest"});
PRAVIK_DEFINE_CLASS(AnalyticsRequestSender, {.image = kGameImage, .name = "AnalyticsRequestSender"});

namespace
{
using System::String;

// The numbers must match those of AnalyticsRequestMethod in the header.
const pravik::EnumValue kMethodNames[] = {{"Get", 0}, {"Post", 1}};

String* AnalyticsWebText(const std::string& s)
{
    return String::New(s);
}

// The callback every record starts with: nothing to do.
AnalyticsResponseCallback* NothingToDo()
{
    // Made once and shared by all requests that set no callback of their own; it keeps no state,
    // so sharing it has no effect on them.
    static AnalyticsResponseCallback* shared =
        pravik::NewDelegate<AnalyticsResponseCallback>([](WebResponse*) {});
    return shared;
}

// The runner and the factory are held as plain managed objects, so their interface is found by a
// dynamic cast at each use. A null object and one without the interface raise the same argument
// exception, with `what` as the parameter's name.
template <typename I> I* Interface(pravik::Object* object, const char* what)
{
    I* typed = object == nullptr ? nullptr : dynamic_cast<I*>(object);
    if (typed == nullptr)
        pravik::ThrowArgument("The object does not do what is asked of it.", what);
    return typed;
}
} // namespace

PRAVIK_DEFINE_ENUM(AnalyticsRequestMethod, {.image = kGameImage,
                                            .name = "AnalyticsRequestMethod",
                                            .enumBase = &pravik::ClassOf<int32_t>,
                                            .enumValues = kMethodNames});

String* WebResponse::GetHeader(String* name)
{
    AnalyticsHeaders* headers = get_ResponseHeaders();
    String* value = nullptr;
    // The name is raised to upper case to match the table's keys, so "ETag" is looked up as
    // "ETAG". A null name or a missing table gives null like an absent header.
    if (headers == nullptr || name == nullptr || !headers->TryGetValue(name->ToUpper(), &value))
        return nullptr;
    return value;
}

String* WebResponse::ToString()
{
    std::string text;
    if (String* error = get_Error())
        text += "Error: " + error->ToUtf8() + "\n";
    text += "Response:\n";
    if (AnalyticsHeaders* headers = get_ResponseHeaders())
        for (auto pair : *headers)
            text += "  header " + String::ToUtf8(pair.key) + ": " + String::ToUtf8(pair.value) + "\n";
    if (pravik::Array<uint8_t>* bytes = get_Bytes())
        text +=
            "  body: " + std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->Length()) + "\n";
    return AnalyticsWebText(text);
}

// Parses the header lines anew on each call and returns a new table, so a caller that needs
// several headers can keep the result.
AnalyticsHeaders* EngineWebResponse::get_ResponseHeaders()
{
    auto* headers = pravik::New<AnalyticsHeaders>();
    std::string lines = String::ToUtf8(Request->get_responseHeadersString());
    size_t start = 0;
    while (start < lines.size())
    {
        size_t end = lines.find('\n', start);
        std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a line break is still read; moving start to the end of the text then
        // stops the loop.
        start = end == std::string::npos ? lines.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Only the first colon separates name from value: "Date: 10:20:30" gives "DATE" and
        // "10:20:30". A header with nothing but spaces after the colon gets an empty value.
        size_t value = line.find_first_not_of(' ', colon + 1);
        // set_Item, unlike Add, accepts a name that comes twice; the later line replaces the
        // earlier one.
        headers->set_Item(AnalyticsWebText(line.substr(0, colon))->ToUpper(),
                          AnalyticsWebText(value == std::string::npos ? std::string() : line.substr(value)));
    }
    return headers;
}

void EngineCoroutineRunner::Ctor()
{
    HostObject = pravik::New<TavroEngine::GameObject>(AnalyticsWebText("Analytics routines"));
    HostObject->set_hideFlags(static_cast<TavroEngine::HideFlags>(13));
    HostComponent = HostObject->AddComponent<AnalyticsCoroutineHost>();
    // Without this a scene load would destroy the object, and the routines waiting on its
    // component would end with it.
    TavroEngine::Object::DontDestroyOnLoad(HostObject);
    WaitCache =
        pravik::New<System::Collections::Generic::Dictionary<int64_t, TavroEngine::WaitForSeconds*>>();
}

void EngineCoroutineRunner::StartCoroutine(System::Collections::IEnumerator* routine)
{
    // Asks the engine whether the component still exists, which a plain null test would not tell
    // once the engine has destroyed it. In that case the routine is not started and no error is
    // raised.
    if (TavroEngine::Object::op_Implicit(HostComponent))
        HostComponent->StartCoroutine(routine);
}

// Wait objects are kept by their number of seconds and handed out again: waits of 1, 2 and 2
// seconds create two objects.
pravik::Object* EngineCoroutineRunner::WaitFor(int64_t seconds)
{
    TavroEngine::WaitForSeconds* wait = nullptr;
    if (!WaitCache->TryGetValue(seconds, &wait))
    {
        wait = pravik::New<TavroEngine::WaitForSeconds>(static_cast<float>(seconds));
        WaitCache->set_Item(seconds, wait);
    }
    return wait;
}

WebResponse* EngineWebFactory::CreateWebRequest(String* url, pravik::Array<uint8_t>* body,
                                                AnalyticsHeaders* headers)
{
    return pravik::New<EngineWebResponse>(pravik::New<TavroEngine::WWW>(url, body, headers));
}

// Sets values that let a caller fill in only what differs: with the field defaults this is a GET
// without a body. Headers is a new table for each request, and a null ContentType leaves that
// header out.
void AnalyticsRequest::Ctor()
{
    Url = String::Empty();
    ContentType = AnalyticsWebText(kDefaultContentType);
    Headers = pravik::New<AnalyticsHeaders>();
    Callback = NothingToDo();
}

String* AnalyticsRequest::ToString()
{
    std::string text =
        std::string("Method: ") + (Method == AnalyticsRequestMethod::Post ? "Post" : "Get") + "\n";
    text += "Url: " + String::ToUtf8(Url) + "\n";
    text += "Content type: " + String::ToUtf8(ContentType) + "\n";
    text += "Body: " + (Body == nullptr ? std::string("(none)") : Body->ToUtf8()) + "\n";
    if (Headers != nullptr && Headers->get_Count() > 0)
    {
        text += "Headers:\n";
        for (auto pair : *Headers)
            text += "  " + String::ToUtf8(pair.key) + ": " + String::ToUtf8(pair.value) + "\n";
    }
    return AnalyticsWebText(text);
}

void AnalyticsRequestSender::Ctor(pravik::Object* routines, pravik::Object* requests)
{
    // Both objects are checked before either is stored, so a wrong one raises at construction and
    // not at the first Send.
    Interface<IAnalyticsCoroutineRunner>(routines, "runner");
    Interface<IAnalyticsWebFactory>(requests, "factory");
    runner = routines;
    factory = requests;
}

void AnalyticsRequestSender::Send(AnalyticsRequest* request)
{
    pravik::NotNull(request);
    // The headers go into a new table, which leaves the record's own unchanged. Add raises on a
    // repeated name, for instance when Headers also holds "Content-Type" while ContentType is set.
    auto* headers = pravik::New<AnalyticsHeaders>();
    if (request->ContentType != nullptr)
        headers->Add(AnalyticsWebText(AnalyticsRequest::kContentTypeHeader), request->ContentType);
    if (request->Headers != nullptr)
        for (auto pair : *request->Headers)
            headers->Add(pair.key, pair.value);
    // The mark depends on Body alone, while the bytes below also need the Post method: a Get with
    // a Body carries the mark but no bytes.
    if (request->Body != nullptr)
        headers->Add(AnalyticsWebText(AnalyticsRequest::kBodyHeader),
                     AnalyticsWebText(AnalyticsRequest::kBodyHeaderValue));
    pravik::Array<uint8_t>* bytes = nullptr;
    if (request->Method == AnalyticsRequestMethod::Post && request->Body != nullptr)
        bytes = System::Text::Encoding::get_UTF8()->GetBytes(request->Body);
    AnalyticsResponseCallback* callback = request->Callback;
    // Run receives the url, bytes, headers and callback rather than the record, so giving the
    // record another Url or Callback afterwards does not affect a request already started.
    Interface<IAnalyticsCoroutineRunner>(runner, "runner")
        ->StartCoroutine(Run(request->Url, bytes, headers, callback).Get());
}

pravik::Routine AnalyticsRequestSender::Run(String* url, pravik::Array<uint8_t>* body,
                                            AnalyticsHeaders* headers, AnalyticsResponseCallback* callback)
{
    WebResponse* response =
        Interface<IAnalyticsWebFactory>(factory, "factory")->CreateWebRequest(url, body, headers);
    // Whether the routine ends, fails or is abandoned while it waits, the
    // engine request goes with it.
    struct Release
    {
        WebResponse* response;
        // Lives in the routine's frame, so it runs on a normal end, on an exception from the
        // callback and when a suspended routine is destroyed. It is set up before the yield so
        // that the wait is covered too.
        ~Release() { response->Dispose(); }
    } release{pravik::NotNull(response)};
    // The runner resumes the routine when the engine request has finished, whether it succeeded or
    // not.
    co_yield response->get_Request();
    if (callback != nullptr)
        callback->Invoke(response);
}

} // namespace game
