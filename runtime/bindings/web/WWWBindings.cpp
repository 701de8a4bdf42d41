// Natives of the managed TavroEngine.WWW: the managed object owns one
// reference to a native request, whose address is its m_Ptr field.
#include <atomic>
#include <iterator>

#include "runtime/audio/AudioDownload.h"
#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/bindings/web/WebBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/network/web/WWW.h"
#include "runtime/scripting/ByteArrayResult.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Shared by the checks for a null object, a missing address field and a released request, so
// managed code sees the same message for each.
constexpr const char* kDisposedMessage = "WWW class has already been disposed.";
constexpr const char* kCachedDataMessage =
    "WWWCached data can only be accessed using the assetBundle property!";
// The request type whose contents are reachable through the asset bundle alone; the natives for
// bytes, textures and audio clips compare against it and give null.
constexpr int kCachedRequest = 2;

// The managed request keeps the address behind its interface table, so the
// field is found by name once the engine's classes are known.
void** RequestField(ScriptingObjectPtr self)
{
    // Zero stands for "not looked up yet". The offset is the same for all instances of the class,
    // so one lookup serves every later call.
    static uint32_t s_Offset = 0;
    if (s_Offset == 0)
    {
        ScriptingClassPtr www = GetEngineScriptingClassTable().www;
        ScriptingFieldPtr field = www != nullptr ? ScriptingClassGetFieldFromName(www, "m_Ptr") : nullptr;
        // Raising here leaves the offset at 0, so a call made before the class is known does not
        // spoil later ones.
        if (field == nullptr)
            ScriptingRaiseNullException("%s", kDisposedMessage);
        s_Offset = ScriptingFieldGetOffset(field);
    }
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + s_Offset);
}

// The quiet variant: a null object or a cleared field gives null, and the caller decides what that
// means.
WWW* RequestOrNull(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<WWW*>(*RequestField(self)) : nullptr;
}

// The strict variant, for natives that cannot work without a request: after DestroyWWW has cleared
// the field, they raise here instead of following a null pointer.
WWW& Request(ScriptingObjectPtr self)
{
    WWW* request = RequestOrNull(self);
    if (request == nullptr)
        ScriptingRaiseNullException("%s", kDisposedMessage);
    return *request;
}

// A request as the audio module reads a download; counted on its own, and
// holding one reference to the request while a clip reads it.
class WWWAudioDownload final : public IAudioDownload
{
public:
    // The reference taken here keeps the request alive even if managed code disposes its WWW
    // object while a clip is still reading; the destructor gives it back.
    explicit WWWAudioDownload(WWW* request) : m_Request(request) { m_Request->Retain(); }
    ~WWWAudioDownload() override { m_Request->Release(); }

    void Retain() override { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release() override
    {
        // fetch_sub gives the value before the subtraction, so 1 means that this was the last
        // reference. The acquire and release ordering makes the other threads' earlier use of the
        // object visible before it is deleted.
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            TavroDelete(this, kMemWebRequest);
    }
    const char* GetURL() const override { return m_Request->GetUrl(); }
    // Locking and unlocking pass straight to the request's partial data lock. GetBytes and
    // GetDownloadedCount add no lock here, so a reader must bracket them itself.
    void LockBytes() override { m_Request->LockPartialData(); }
    void UnlockBytes() override { m_Request->UnlockPartialData(); }
    const uint8_t* GetBytes() const override { return m_Request->GetPartialData(); }
    uint32_t GetDownloadedCount() const override
    {
        return static_cast<uint32_t>(m_Request->GetPartialSize());
    }
    float GetProgress() const override { return m_Request->GetProgress(); }
    bool IsDone() const override { return m_Request->IsDone(); }
    // The same policy value that get_bytes demands before it hands out data.
    bool IsReadableByScripts() const override { return m_Request->GetSecurityPolicy() == 1; }
    void SetAudioClip(AudioClip* clip) override { m_Request->SetAudioClip(clip); }

private:
    WWW* m_Request;
    // Starts at 1 for the creator, who must call Release once when done with the object.
    std::atomic<int32_t> m_References{1};
};

// Starts the request and stores its address in the managed object, which from then on owns one
// reference until DestroyWWW.
void WWW_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData,
                 ScriptingArrayPtr headers)
{
    if (self == nullptr)
        ScriptingRaiseNullException("%s", kDisposedMessage);
    WWWHeaders map;
    uint32_t count = ScriptingArrayLength(headers);
    // Headers come as a flat array of names and values in turn. An array of 5 strings gives the
    // pairs 0-1 and 2-3, and the last string, having no partner, is ignored. Writing i + 1 < count
    // also keeps a count of 0 from wrapping round.
    for (uint32_t i = 0; i + 1 < count; i += 2)
    {
        // The elements are 8-byte string references, so the value follows its name directly in
        // memory as names[1].
        auto** names = reinterpret_cast<ScriptingStringPtr*>(ScriptingArrayElementPtr(headers, i, 8));
        map[ScriptingStringToUTF8(&names[0])] = ScriptingStringToUTF8(&names[1]);
    }
    const void* body = nullptr;
    // A length of -1 with a null body means that there is no post data at all, which differs from
    // post data of length 0.
    int64_t length = -1;
    if (postData != nullptr)
    {
        length = ScriptingArrayLength(postData);
        // An empty array has no element to point at, so a non-null pointer stands in for the body
        // and keeps the request distinct from one without post data.
        body = length != 0 ? ScriptingArrayElementPtr(postData, 0, 1) : "";
    }
    // Kept in a named variable because the string view below points into it and must stay valid
    // for the whole CreateWWW call.
    EngineString text = ScriptingStringToUTF8(&url);
    *RequestField(self) = CreateWWW(std::string_view(text.c_str(), text.size()), body, length, map);
}

// Can be called repeatedly: the field is cleared before the reference is given back, so a second
// call finds null and returns. A null object is ignored rather than raising.
void WWW_DestroyWWW(ScriptingObjectPtr self, int32_t cancel)
{
    if (self == nullptr)
        return;
    void** field = RequestField(self);
    auto* request = static_cast<WWW*>(*field);
    *field = nullptr;
    if (request == nullptr)
        return;
    // Cancelling must come before the release, which may drop the last reference. With cancel at 0
    // just the reference is given back, and other holders, such as an audio download, keep the
    // request alive.
    if (cancel != 0)
        request->Cancel();
    request->Release();
}

int32_t WWW_get_isDone(ScriptingObjectPtr self)
{
    return Request(self).IsDone() ? 1 : 0;
}

// Blocks the calling thread until the transfer, and a bundle body's feeding,
// have finished; the done flag alone is set for a bundle only by the main
// thread's update, which a waiting main thread never reaches.
void WWW_WaitUntilDone(ScriptingObjectPtr self)
{
    Request(self).BlockUntilDone();
}

ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self)
{
    const char* error = Request(self).GetError();
    // No error is reported as a managed null, not as an empty string.
    return error != nullptr ? ScriptingNewString(error) : nullptr;
}

ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self)
{
    EngineString headers = Request(self).GetResponseHeaders();
    // Passes the byte count along, so the length does not depend on finding a terminator.
    return ScriptingNewStringFromBytes(headers.c_str(), static_cast<uint32_t>(headers.size()));
}

ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self)
{
    WWW& request = Request(self);
    // Comes before the policy test, so a cached request logs an error and gives null, and does not
    // raise a security exception.
    if (request.GetType() == kCachedRequest)
    {
        ErrorString(kCachedDataMessage);
        return nullptr;
    }
    if (request.GetSecurityPolicy() != 1)
        ScriptingRaiseSecurityException("No valid crossdomain policy available to allow access");
    // While the transfer runs without an error, managed code gets an empty array and not the part
    // received so far. Once there is an error, the data is returned as it stands, even if the
    // request is not done.
    if (request.GetError() == nullptr && !request.IsDone())
        return NewManagedByteArray(nullptr, 0);
    return NewManagedByteArray(request.GetData(), static_cast<size_t>(request.GetSize()));
}

// Until the download has finished the loader is given no bytes, so the
// texture shows its error picture, as it does for bytes that do not decode.
ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, int32_t markNonReadable)
{
    WWW& request = Request(self);
    if (request.GetType() == kCachedRequest)
    {
        ErrorString(kCachedDataMessage);
        return nullptr;
    }
    auto* texture = dynamic_object_cast<Texture2D>(
        CreateObjectOfClass(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The texture is made in code and not loaded from a file, so it is reset and told that it is
    // ready here, before the image goes in.
    texture->Reset();
    texture->OnLoaded(kAwakeFromLoadCreatedByCode);
    // Read once, so that the pointer and the size below agree even if the transfer finishes
    // between the two lines.
    const bool finished = request.IsDone();
    const uint8_t* bytes = finished ? request.GetData() : nullptr;
    const size_t size = finished ? static_cast<size_t>(request.GetSize()) : 0;
    LoadImageFromMemory(*texture, bytes, size, false, markNonReadable != 0);
    return ScriptingWrapperForObject(texture);
}

ScriptingObjectPtr WWW_GetAudioClipInternal(ScriptingObjectPtr self, int32_t /*threeD*/, int32_t stream,
                                            int32_t compressed, int32_t audioType)
{
    WWW& request = Request(self);
    IAudioModule* audio = GetAudioModule();
    // Without an audio module there is no clip to make; this gives null without logging and comes
    // before the cached request test.
    if (audio == nullptr)
        return nullptr;
    if (request.GetType() == kCachedRequest)
    {
        ErrorString(kCachedDataMessage);
        return nullptr;
    }
    // Wraps the request in a counted object, so that the audio module can keep reading after this
    // native has returned.
    auto* download = TavroNew<WWWAudioDownload>(kMemWebRequest, &request);
    Object* clip = audio->CreateAudioClipFromDownload(static_cast<IAudioDownload*>(download), stream != 0,
                                                      compressed != 0, audioType);
    // Gives up the creator's reference. If the audio module kept one of its own, the download
    // lives on with it; if not, it is deleted here and its reference to the request goes too.
    download->Release();
    return clip != nullptr ? ScriptingWrapperForObject(clip) : nullptr;
}

// Lets a coroutine that yields a WWW object go on when the download is done, without the coroutine
// code knowing about requests.
class WWWDownloadWait final : public Coroutine::IDownloadWait
{
public:
    Coroutine::DownloadWaitResult WaitForDownload(ScriptingObjectPtr managed,
                                                  void (*continueStep)(Object*, void*), Object* object,
                                                  void* userData, void (*cleanup)(void*)) override
    {
        WWW* request = RequestOrNull(managed);
        // Uses the quiet lookup because a disposed request is an ordinary answer here, not a
        // reason to raise.
        if (request == nullptr)
            return Coroutine::DownloadWaitResult::kNoDownload;
        // A refusal by the request is reported as already yielded, in which case this wait has not
        // been accepted.
        if (!WWW::CallWhenDoneForCoroutine(request, continueStep, object, userData, cleanup))
            return Coroutine::DownloadWaitResult::kAlreadyYielded;
        return Coroutine::DownloadWaitResult::kWaiting;
    }
};
// Lives as long as the program, since the coroutine code keeps working with its address after
// start-up.
WWWDownloadWait g_WWWDownloadWait;

const ScriptingBindingEntry kWWWBindings[] = {
    TAVRO_BINDING(WWW, InitWWW),    TAVRO_BINDING(WWW, DestroyWWW),
    TAVRO_BINDING(WWW, get_isDone), TAVRO_BINDING(WWW, WaitUntilDone),
    TAVRO_BINDING(WWW, get_error),  TAVRO_BINDING(WWW, get_responseHeadersString),
    TAVRO_BINDING(WWW, get_bytes),  TAVRO_BINDING(WWW, GetAudioClipInternal),
    TAVRO_BINDING(WWW, GetTexture),
};

// Adds the table and installs the download wait in one step, once, so that managed code can both
// create a WWW object and yield on it.
void AddWebBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    const ScriptingBindingTableGetter getters[] = {&GetWWWBindings};
    AddScriptingBindingTables(getters, static_cast<int>(std::size(getters)));
    Coroutine::SetDownloadWait(&g_WWWDownloadWait);
}
} // namespace

// Declared in the header and defined outside the unnamed namespace, which lets AddWebBindingTables
// above take its address first.
ScriptingBindingTable GetWWWBindings()
{
    return ScriptingBindingTable{kWWWBindings, static_cast<int>(std::size(kWWWBindings))};
}

// Returns the start-up row alone; the tables are added when the start-up code calls the stored
// function.
EngineLibraryStartUp WebBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kWebBindings, nullptr, &AddWebBindingTables};
}
