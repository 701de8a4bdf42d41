#pragma once
// TavroEngine.WWW: the managed handle of one web request (or local file read)
// that the engine runs. Constructing one starts the request; a routine may
// poll isDone or yield the object, and the engine resumes it once the
// request has finished. The native request's address is the first field,
// behind the disposable interface's table (the engine finds it by name);
// Dispose cancels an unfinished request, the finaliser only lets go of it.
#include <cstddef>

#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/text/Encoding.h"

namespace TavroEngine
{

class AudioClip;
class Texture2D;
class WebRequestForm;

class WWW final : public YieldDirective, public System::IDisposable
{
    PRAVIK_OBJECT(WWW, YieldDirective)
public:
    // A GET request.
    void Ctor(System::String* url);
    // A POST of the form's body with its headers; a null form raises before
    // anything starts.
    void Ctor(System::String* url, WebRequestForm* form);
    void Ctor(System::String* url, pravik::Array<uint8_t>* postData);
    void Ctor(System::String* url, pravik::Array<uint8_t>* postData,
              System::Collections::Generic::Dictionary<System::String*, System::String*>* headers);

    void Dispose() override { DestroyWWW(true); }
    // DestroyWWW(false), then the base finaliser also when that raised.
    void Finalize() override;

    bool get_isDone();
    // Blocks until the request has finished, whatever thread sets its flag.
    void WaitUntilDone();
    // What arrived so far (empty before anything did).
    pravik::Array<uint8_t>* get_bytes();
    // The body decoded with the response's declared character set (UTF-8
    // when it names none or one the class library does not know); raises
    // TavroException (0x80004003) while the request is not done.
    System::String* get_text();
    // Raises like text while the request is not done; a new dictionary on
    // every call, keyed by upper-cased name whatever case a lookup uses.
    System::Collections::Generic::Dictionary<System::String*, System::String*>* get_responseHeaders();
    System::Text::Encoding* get_ResponseTextEncoding();
    // The encoding the parsed headers' content type names; UTF-8 when it
    // names none, and (with one log line) when the class library does not
    // know the name.
    static System::Text::Encoding*
    TextEncodingOf(System::Collections::Generic::Dictionary<System::String*, System::String*>* headers);
    // Null while there is no error.
    System::String* get_error();
    System::String* get_responseHeadersString();
    // A new texture from the downloaded image (the 8 x 8 error picture before
    // the download finished or for bytes that do not decode).
    Texture2D* GetTexture(bool markNonReadable);
    Texture2D* get_texture() { return GetTexture(false); }
    AudioClip* get_audioClip() { return GetAudioClipInternal(true, false, false, 0); }
    AudioClip* GetAudioClip(bool threeD) { return GetAudioClipInternal(threeD, false, false, 0); }
    AudioClip* GetAudioClip(bool threeD, bool stream)
    {
        return GetAudioClipInternal(threeD, stream, false, 0);
    }
    AudioClip* GetAudioClip(bool threeD, bool stream, int32_t audioType)
    {
        return GetAudioClipInternal(threeD, stream, false, audioType);
    }
    AudioClip* GetAudioClipInternal(bool threeD, bool stream, bool compressed, int32_t audioType);

    // The class library's shared ASCII encoding, which the form classes use
    // for their fixed texts.
    static System::Text::Encoding* get_PlainTextEncoding() { return System::Text::Encoding::get_ASCII(); }
    // name 0, value 0, name 1, value 1, ... in the dictionary's order; null
    // for null. A null value raises. A pair that could break out of its
    // header line (CR, LF or NUL anywhere, a name that is not an HTTP token)
    // is left out with a warning.
    static pravik::Array<System::String*>*
    FlattenHeaders(System::Collections::Generic::Dictionary<System::String*, System::String*>* headers);
    // The native header text ("Name: value" lines, the status among them as
    // "Status: HTTP/1.1 200 OK") as a dictionary from upper-cased name to
    // value; a later line of a name replaces the earlier one, a line without
    // ": " is skipped. A bare status line first ("HTTP/1.1 200 OK") is kept
    // whole under "STATUS" too, so the key reads alike from either form.
    // Null raises ArgumentException.
    static System::Collections::Generic::Dictionary<System::String*, System::String*>*
    ParseResponseHeaders(System::String* text);

    void InitWWW(System::String* url, pravik::Array<uint8_t>* postData,
                 pravik::Array<System::String*>* headers);
    void DestroyWWW(bool cancel);

    static constexpr const char* kNotDoneText = "WWW is not ready downloading yet";
    static constexpr const char* kHeadersNotDoneText = "WWW is not finished downloading yet";
    static constexpr const char* kStatusKey = "STATUS";
    static constexpr int32_t kNotDoneResult = static_cast<int32_t>(0x80004003u);

    pravik::IntPtr m_Ptr; // the engine's request; 0 once disposed
};

static_assert(offsetof(WWW, m_Ptr) == 24);

} // namespace TavroEngine
