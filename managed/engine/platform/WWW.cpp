/*
 * Starts web requests through engine bindings and turns a finished response into text, headers, a
 * texture or an audio clip. Each constructor sets up the base class, then gives the URL, body and
 * a flat header array to InitWWW; the finalizer lets go of the engine's side through DestroyWWW.
 * Reading text takes the longest path: the bytes are fetched, the raw header block is parsed into
 * a map, the content type picks an encoding, and that encoding decodes the bytes. Text and parsed
 * headers throw until the request is done, whereas the other accessors here go straight to the
 * engine.
 */
#include "managed/engine/platform/WWW.h"

#include <string_view>

#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/TavroException.h"
#include "managed/engine/platform/WebRequestForm.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/StringComparer.h"

namespace TavroEngine
{

namespace
{
using System::String;
using StringMap = System::Collections::Generic::Dictionary<String*, String*>;

// The signature text lists only the managed parameters; the C++ type also carries the instance as
// its first argument. The two must change together.
Binding<void(WWW*, String*, pravik::Array<uint8_t>*, pravik::Array<String*>*)>
    s_InitWWW("TavroEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])");
Binding<void(WWW*, bool)> s_DestroyWWW("TavroEngine.WWW::DestroyWWW(System.Boolean)");
Binding<bool(WWW*)> s_IsDone("TavroEngine.WWW::get_isDone()");
Binding<void(WWW*)> s_WaitUntilDone("TavroEngine.WWW::WaitUntilDone()");
Binding<pravik::Array<uint8_t>*(WWW*)> s_Bytes("TavroEngine.WWW::get_bytes()");
Binding<String*(WWW*)> s_Error("TavroEngine.WWW::get_error()");
Binding<String*(WWW*)> s_ResponseHeaders("TavroEngine.WWW::get_responseHeadersString()");
Binding<Texture2D*(WWW*, bool)> s_GetTexture("TavroEngine.WWW::GetTexture(System.Boolean)");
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
    PRAVIK_METHOD(WWW, get_responseHeaders, kPublicAccessor),
    PRAVIK_METHOD(WWW, get_ResponseTextEncoding, pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(WWW, GetTexture, pravik::kMethodPublic),
    PRAVIK_METHOD(WWW, get_texture, kPublicAccessor),
    PRAVIK_METHOD(WWW, get_audioClip, kPublicAccessor),
    PRAVIK_METHOD(WWW, GetAudioClipInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD(WWW, InitWWW, pravik::kMethodPrivate),
    PRAVIK_METHOD(WWW, DestroyWWW, pravik::kMethodPrivate),
    PRAVIK_METHOD(WWW, FlattenHeaders, kPrivateStatic),
    PRAVIK_METHOD(WWW, ParseResponseHeaders, kPrivateStatic),
};

[[noreturn]] void ThrowNotDone(const char* message)
{
    auto* failure = pravik::NewException<TavroException>(message);
    // Stored before the throw, so a handler can recognise this failure by its code and not by the
    // message text.
    failure->m_HResult = WWW::kNotDoneResult;
    pravik::Throw(failure);
}

// RFC 7230's token characters: what a header name may hold.
bool IsTokenChar(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    return std::u16string_view(u"!#$%&'*+-.^_`|~").find(c) != std::u16string_view::npos;
}

// Refuses an empty name as well as any character outside the token set. Space and colon are
// outside it, so a name cannot run on into the value.
bool IsHeaderName(String* name)
{
    if (name->get_Length() == 0)
        return false;
    for (char16_t c : name->View())
        if (!IsTokenChar(c))
            return false;
    return true;
}

// An empty value passes. CR and LF are refused because either could end the header line early and
// begin another, and NUL because it could cut the text short.
bool IsHeaderValue(String* value)
{
    for (char16_t c : value->View())
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return true;
}

// The class library's string reader: lines end at LF, CR or CR LF; the last
// line needs no terminator, and a terminator at the very end starts no line.
template <typename Visit> void ForEachLine(std::u16string_view text, Visit&& visit)
{
    // For "a\r\nb\n" the visits are "a" and "b": start moves 0, 3, 5, and 5 is the size. An empty
    // line between two terminators is still visited, as an empty view.
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        visit(text.substr(start, end - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

// Only the text is folded, so word must already be lower case. Folding covers A to Z and nothing
// else, which keeps the result independent of culture.
size_t FindIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c; };
    // Adding on the left avoids the unsigned wrap that text.size() - word.size() would have when
    // the text is the shorter one.
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return i;
    }
    return std::u16string_view::npos;
}

bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string_view Trimmed(std::u16string_view text, bool quotes)
{
    auto drop = [quotes](char16_t c) { return quotes ? c == u'"' || c == u'\'' : IsWhite(c); };
    while (!text.empty() && drop(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && drop(text.back()))
        text.remove_suffix(1);
    return text;
}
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
    // Flattening comes before InitWWW, so a null form or a null header value stops construction
    // before the engine is given a request.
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
    // The base finalizer runs even if DestroyWWW throws.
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
    // Checked before the bytes are fetched, so the caller gets the message about text;
    // get_responseHeaders repeats the check further down with its own message.
    if (!get_isDone())
        ThrowNotDone(kNotDoneText);
    pravik::Array<uint8_t>* bytes = get_bytes();
    return get_ResponseTextEncoding()->GetString(bytes, 0, bytes->get_Length());
}

StringMap* WWW::get_responseHeaders()
{
    if (!get_isDone())
        ThrowNotDone(kHeadersNotDoneText);
    // Parses afresh on every call and returns a new map, so a caller reading several headers
    // should keep the result. Edits to that map do not reach the request.
    return ParseResponseHeaders(get_responseHeadersString());
}

System::Text::Encoding* WWW::get_ResponseTextEncoding()
{
    return TextEncodingOf(get_responseHeaders());
}

System::Text::Encoding* WWW::TextEncodingOf(StringMap* headers)
{
    using System::Text::Encoding;
    String* contentType = nullptr;
    // Matches the upper-case names that ParseResponseHeaders stores. A response without the header
    // is read as UTF-8, as is one whose content type names no character set.
    if (!pravik::NotNull(headers)->TryGetValue(pravik::Str("CONTENT-TYPE"), &contentType))
        return Encoding::get_UTF8();
    std::u16string_view type = contentType->View();
    const size_t charset = FindIgnoringCase(type, u"charset");
    if (charset == std::u16string_view::npos)
        return Encoding::get_UTF8();
    // Searches from the word charset onward, so an equals sign in an earlier parameter is not
    // taken. In "text/html; charset=ISO-8859-1" charset is at 11, the sign at 18, and the name
    // starts at 19.
    const size_t equals = type.find(u'=', charset);
    if (equals == std::u16string_view::npos)
        return Encoding::get_UTF8();
    // White space goes first so that the quotes are outermost, then the quotes, then any white
    // space they enclosed.
    std::u16string_view name = Trimmed(Trimmed(Trimmed(type.substr(equals + 1), false), true), false);
    name = name.substr(0, name.find(u';'));
    String* encodingName = String::NewUtf16(name.data(), static_cast<int32_t>(name.size()));
    try
    {
        return Encoding::GetEncoding(encodingName);
    }
    catch (const pravik::ManagedException& e)
    {
        // Only an argument error counts as an unknown character set and falls through to UTF-8;
        // any other exception carries on to the caller.
        if (e.As<System::ArgumentException>() == nullptr)
            throw;
        Debug::Log(String::Concat(pravik::Str("WWW: the response's character set '"), encodingName,
                                  pravik::Str("' is not known; its text is read as UTF-8.")));
    }
    return Encoding::get_UTF8();
}

String* WWW::get_error()
{
    return s_Error(this);
}

String* WWW::get_responseHeadersString()
{
    return s_ResponseHeaders(this);
}

Texture2D* WWW::GetTexture(bool markNonReadable)
{
    return s_GetTexture(this, markNonReadable);
}

AudioClip* WWW::GetAudioClipInternal(bool threeD, bool stream, bool compressed, int32_t audioType)
{
    return s_GetAudioClipInternal(this, threeD, stream, compressed, audioType);
}

pravik::Array<String*>* WWW::FlattenHeaders(StringMap* headers)
{
    // Null in gives null out, the same as the constructors that take no headers. An empty map
    // gives an empty array instead.
    if (!headers)
        return nullptr;
    uint32_t kept = 0;
    for (auto pair : *headers)
    {
        // The name is tested first, so a null value behind a bad name is merely left out, while
        // one behind a good name is stopped by NotNull. The warning shows the name but not the
        // value.
        if (IsHeaderName(pair.key) && IsHeaderValue(pravik::NotNull(pair.value)))
            ++kept;
        else
            Debug::LogWarning(String::Concat(
                pravik::Str("WWW: a request header that could break its line was left out: "), pair.key));
    }
    // Names and values alternate, two slots per kept header: three headers with one refused give
    // four slots.
    auto* flat = pravik::Array<String*>::New(kept * 2);
    uint32_t i = 0;
    for (auto pair : *headers)
    {
        // Must accept exactly what the counting pass accepted, or the writes would overrun the
        // array or leave null slots at its end. Null values were already dealt with there.
        if (!IsHeaderName(pair.key) || !IsHeaderValue(pair.value))
            continue;
        flat->Data()[i++] = pair.key;
        flat->Data()[i++] = pair.value;
    }
    return flat;
}

StringMap* WWW::ParseResponseHeaders(String* text)
{
    if (text == nullptr)
        pravik::ThrowArgument("The response header text is null.", "text");
    // Ignoring case lets callers look names up in any spelling, although they are stored in upper
    // case.
    auto* headers = pravik::New<StringMap>(System::StringComparer::get_OrdinalIgnoreCase());
    bool first = true;
    ForEachLine(text->View(),
                [&](std::u16string_view line)
                {
                    // Only the very first line can be the status line; a later one starting with
                    // HTTP/ is treated like any other header line.
                    const bool statusLine = first && line.starts_with(u"HTTP/");
                    first = false;
                    if (statusLine)
                    {
                        headers->set_Item(pravik::Str(kStatusKey),
                                          String::NewUtf16(line.data(), static_cast<int32_t>(line.size())));
                        return;
                    }
                    // Splits at the first colon and space, so a value may contain further ones.
                    // Lines without that pair, blank ones included, are skipped.
                    const size_t separator = line.find(u": ");
                    if (separator == std::u16string_view::npos)
                        return;
                    // For "Content-Type: text/html" the separator is at 12, giving the name
                    // CONTENT-TYPE and a value that starts at 14.
                    String* name = String::NewUtf16(line.data(), static_cast<int32_t>(separator))->ToUpper();
                    std::u16string_view value = line.substr(separator + 2);
                    // Assigns instead of adding, so a repeated header does not fail: the last
                    // value replaces the earlier ones.
                    headers->set_Item(name,
                                      String::NewUtf16(value.data(), static_cast<int32_t>(value.size())));
                });
    return headers;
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
