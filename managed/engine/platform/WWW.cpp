#include "managed/engine/platform/WWW.h"

#include "managed/engine/animation-audio-physics/AudioClip.h"
#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/TavroException.h"
#include "managed/engine/platform/WebRequestForm.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
using System::String;
using StringMap = System::Collections::Generic::Dictionary<String*, String*>;

Binding<void(WWW*, String*, pravik::Array<uint8_t>*, pravik::Array<String*>*)>
    s_InitWWW("TavroEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])");
Binding<void(WWW*, bool)> s_DestroyWWW("TavroEngine.WWW::DestroyWWW(System.Boolean)");
Binding<bool(WWW*)> s_IsDone("TavroEngine.WWW::get_isDone()");
Binding<void(WWW*)> s_WaitUntilDone("TavroEngine.WWW::WaitUntilDone()");
Binding<pravik::Array<uint8_t>*(WWW*)> s_Bytes("TavroEngine.WWW::get_bytes()");
Binding<String*(WWW*)> s_Error("TavroEngine.WWW::get_error()");
Binding<String*(WWW*)> s_ResponseHeaders("TavroEngine.WWW::get_responseHeadersString()");
Binding<AudioClip*(WWW*, bool, bool, bool, int32_t)>
    s_GetAudioClipInternal("TavroEngine.WWW::GetAudioClipInternal(System.Boolean,System.Boolean,System."
                           "Boolean,TavroEngine.AudioType)");

constexpr uint16_t kPublicAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;

const pravik::ClassGetter kWWWInterfaces[] = {&pravik::ClassOf<System::IDisposable>};
pravik::FieldInfo kWWWFields[] = {PRAVIK_FIELD(WWW, m_Ptr, pravik::kFieldAssembly)};
pravik::MethodInfo kWWWMethods[] = {
    PRAVIK_METHOD(WWW, Dispose, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(WWW, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(WWW, get_isDone, kPublicAccessor),
    PRAVIK_METHOD(WWW, WaitUntilDone, pravik::kMethodPublic),
    PRAVIK_METHOD(WWW, get_bytes, kPublicAccessor),
    PRAVIK_METHOD(WWW, get_text, kPublicAccessor),
    PRAVIK_METHOD(WWW, get_error, kPublicAccessor),
    PRAVIK_METHOD(WWW, get_responseHeadersString, kPublicAccessor),
    PRAVIK_METHOD(WWW, get_audioClip, kPublicAccessor),
    PRAVIK_METHOD(WWW, GetAudioClipInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD(WWW, InitWWW, pravik::kMethodPrivate),
    PRAVIK_METHOD(WWW, DestroyWWW, pravik::kMethodPrivate),
    PRAVIK_METHOD(WWW, FlattenHeaders, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(WWW, {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "WWW",
                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                          .interfaces = kWWWInterfaces,
                          .fields = kWWWFields,
                          .methods = kWWWMethods,
                          .needsFinalizer = true});

void WWW::Ctor(String* url)
{
    YieldDirective::Ctor();
    InitWWW(url, nullptr, nullptr);
}

void WWW::Ctor(String* url, WebRequestForm* form)
{
    YieldDirective::Ctor();
    pravik::Array<String*>* headers = FlattenHeaders(pravik::NotNull(form)->get_headers());
    InitWWW(url, form->get_data(), headers);
}

void WWW::Ctor(String* url, pravik::Array<uint8_t>* postData)
{
    YieldDirective::Ctor();
    InitWWW(url, postData, nullptr);
}

void WWW::Ctor(String* url, pravik::Array<uint8_t>* postData, StringMap* headers)
{
    YieldDirective::Ctor();
    InitWWW(url, postData, FlattenHeaders(headers));
}

void WWW::Finalize()
{
    pravik::TryFinally([this] { DestroyWWW(false); }, [this] { YieldDirective::Finalize(); });
}

bool WWW::get_isDone()
{
    return s_IsDone(this);
}

void WWW::WaitUntilDone()
{
    s_WaitUntilDone(this);
}

pravik::Array<uint8_t>* WWW::get_bytes()
{
    return s_Bytes(this);
}

String* WWW::get_text()
{
    if (!get_isDone())
    {
        auto* failure = pravik::NewException<TavroException>(kNotDoneText);
        failure->m_HResult = kNotDoneResult;
        pravik::Throw(failure);
    }
    pravik::Array<uint8_t>* bytes = get_bytes();
    return System::Text::Encoding::get_UTF8()->GetString(bytes, 0, bytes->get_Length());
}

String* WWW::get_error()
{
    return s_Error(this);
}

String* WWW::get_responseHeadersString()
{
    return s_ResponseHeaders(this);
}

AudioClip* WWW::GetAudioClipInternal(bool threeD, bool stream, bool compressed, int32_t audioType)
{
    return s_GetAudioClipInternal(this, threeD, stream, compressed, audioType);
}

pravik::Array<String*>* WWW::FlattenHeaders(StringMap* headers)
{
    if (!headers)
        return nullptr;
    auto* flat = pravik::Array<String*>::New(static_cast<uint32_t>(headers->get_Count() * 2));
    uint32_t i = 0;
    for (auto pair : *headers)
    {
        flat->Data()[i++] = pair.key;
        flat->Data()[i++] = pravik::NotNull(pair.value);
    }
    return flat;
}

void WWW::InitWWW(String* url, pravik::Array<uint8_t>* postData, pravik::Array<String*>* headers)
{
    s_InitWWW(this, url, postData, headers);
}

void WWW::DestroyWWW(bool cancel)
{
    s_DestroyWWW(this, cancel);
}

} // namespace TavroEngine
