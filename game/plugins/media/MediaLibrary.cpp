/*
 * Runs each media request in two halves: a public method stores the caller's callback in a field,
 * and an On...Finished method logs the result and invokes that field. Pick and play requests pause
 * the game first, and their finished handler resumes it; saves never pause. The handlers that take
 * a message turn its text into a result and feed the same On...Finished methods, so both routes
 * end alike. Saves from a texture, an address or a screenshot narrow down to the overload that
 * takes bytes. There is one field for each kind of callback, so a newer request replaces the one
 * stored before it.
 */
#include "game/plugins/media/MediaLibrary.h"

#include <regex>
#include <string>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/media/TextureUtility.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "game/plugins/web/TextureDownload.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;
using TavroEngine::Texture2D;

namespace
{
// Flags for exactly the methods that the header declares virtual; a method that gains or loses
// virtual there must change its flags in the table below too.
constexpr uint32_t kMediaSlot = kVirtualMethod | pravik::kMethodNewSlot;

using SaveBytes = void (MediaLibrary::*)(MediaLibrary::Bytes*, SaveImageCompletion*);
using SaveTexture = void (MediaLibrary::*)(Texture2D*, SaveImageCompletion*);
using SaveAddress = void (MediaLibrary::*)(URL, SaveImageCompletion*);
using PlayText = void (MediaLibrary::*)(String*, PlayVideoCompletion*);
using PlayAddress = void (MediaLibrary::*)(URL, PlayVideoCompletion*);

// The metadata marks these fields private although the C++ members are public, so code that reads
// the metadata sees a narrower access than C++ callers have.
pravik::FieldInfo kMediaFields[] = {
    PRAVIK_FIELD(MediaLibrary, pickImageCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(MediaLibrary, saveImageCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(MediaLibrary, pickVideoCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(MediaLibrary, playVideoCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(MediaLibrary, scaleFactor, pravik::kFieldPrivate),
};
// SaveImageToGallery and PlayVideoFromURL are overloaded, so taking their address is ambiguous
// without a cast to one exact signature. The overloads are registered under the same name and
// differ only in their parameters.
pravik::MethodInfo kMediaMethods[] = {
    PRAVIK_CTOR(MediaLibrary, kPublicMethod),
    PRAVIK_METHOD(MediaLibrary, ParsePickImageFinishedData, kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, ParsePickVideoFinishedData, kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, ParsePlayVideoFinishedData, kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, IsCameraSupported, kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, PickImage, kMediaSlot),
    PRAVIK_METHOD_AS("SaveImageToGallery", static_cast<SaveBytes>(&MediaLibrary::SaveImageToGallery),
                     kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, PlayYoutubeVideo, kMediaSlot),
    PRAVIK_METHOD_AS("PlayVideoFromURL", static_cast<PlayText>(&MediaLibrary::PlayVideoFromURL), kMediaSlot),
    PRAVIK_METHOD_AS("PlayVideoFromURL", static_cast<PlayAddress>(&MediaLibrary::PlayVideoFromURL),
                     kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, PlayVideoFromGallery, kMediaSlot),
    PRAVIK_METHOD(MediaLibrary, PickImageFinished, kPrivateMethod),
    PRAVIK_METHOD(MediaLibrary, SaveImageToGalleryFinished, kPrivateMethod),
    PRAVIK_METHOD(MediaLibrary, PickVideoFinished, kPrivateMethod),
    PRAVIK_METHOD(MediaLibrary, PlayVideoFinished, kPrivateMethod),
    PRAVIK_METHOD_AS("SaveImageToGallery", static_cast<SaveTexture>(&MediaLibrary::SaveImageToGallery),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SaveImageToGallery", static_cast<SaveAddress>(&MediaLibrary::SaveImageToGallery),
                     kPublicMethod),
    PRAVIK_METHOD(MediaLibrary, SaveScreenshotToGallery, kPublicMethod),
    PRAVIK_METHOD(MediaLibrary, ExtractYoutubeVideoId, kStaticMethod),
    PRAVIK_METHOD(MediaLibrary, GetYoutubeEmbedHtml, kStaticMethod),
    PRAVIK_METHOD(MediaLibrary, OnPickImageFinished, kPrivateMethod),
    PRAVIK_METHOD(MediaLibrary, OnSaveImageToGalleryFinished, kPrivateMethod),
    PRAVIK_METHOD(MediaLibrary, OnPickVideoFinished, kPrivateMethod),
    PRAVIK_METHOD(MediaLibrary, OnPlayVideoFinished, kPrivateMethod),
};

String* MediaTag()
{
    return String::New(BridgeSingletonTexts::kLogTag);
}
void MediaLog(String* text)
{
    DebugConsole::Log(MediaTag(), text, nullptr);
}
void MediaError(const char* text)
{
    DebugConsole::LogError(MediaTag(), String::New(text), nullptr);
}
// The words are capitalised, but MediaParseBoolean lowers the case before comparing, so it reads
// this text back to the same value.
String* MediaBooleanText(bool value)
{
    return String::New(value ? "True" : "False");
}

// The class library's Boolean parse, but a text that is neither word is a
// logged false rather than a failure out of the event.
bool MediaParseBoolean(String* text)
{
    // A null message becomes an empty word, which matches neither answer and so ends as the logged
    // false.
    std::string word = text == nullptr ? std::string() : text->ToUtf8();
    // Trims both ends by position: for two spaces, "True" and a line feed, first is 2 and last is
    // 5, so four characters are kept from index 2.
    const size_t first = word.find_first_not_of(" \t\r\n");
    const size_t last = word.find_last_not_of(" \t\r\n");
    // A text of blanks alone has no first character to keep; without this test substr would be
    // given npos and throw.
    word = first == std::string::npos ? std::string() : word.substr(first, last - first + 1);
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // signed char gives for the bytes of non-ASCII UTF-8 text.
    for (char& c : word)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (word == "true")
        return true;
    // A plain "false" is a valid answer and stays quiet; only other texts are logged.
    if (word != "false")
        MediaError("The gallery's answer is no Boolean.");
    return false;
}
} // namespace

PRAVIK_DEFINE_ENUM(PickImageResult, {.image = kGameImage, .name = "PickImageResult"});
PRAVIK_DEFINE_ENUM(PickVideoResult, {.image = kGameImage, .name = "PickVideoResult"});
PRAVIK_DEFINE_ENUM(PlayVideoResult, {.image = kGameImage, .name = "PlayVideoResult"});
PRAVIK_DEFINE_CLASS(PickImageCompletion, {.image = kGameImage,
                                          .name = "PickImageCompletion",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(SaveImageCompletion, {.image = kGameImage,
                                          .name = "SaveImageCompletion",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(PickVideoCompletion, {.image = kGameImage,
                                          .name = "PickVideoCompletion",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(PlayVideoCompletion, {.image = kGameImage,
                                          .name = "PlayVideoCompletion",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(MediaLibrary, {.image = kGameImage,
                                   .name = "MediaLibrary",
                                   .fields = kMediaFields,
                                   .methods = kMediaMethods});

// Never looks at the dictionary, so a null one is fine here. Being virtual, it is the place where
// a subclass can read a real answer; such an override must set both outputs.
void MediaLibrary::ParsePickImageFinishedData(PlatformJson::Dictionary*, String*& imagePath,
                                              PickImageResult& result)
{
    imagePath = nullptr;
    result = PickImageResult::Failed;
}

// Ignores the message and reports a failure, which makes OnPickVideoFinished resume the game.
void MediaLibrary::ParsePickVideoFinishedData(String*, PickVideoResult& result)
{
    result = PickVideoResult::Failed;
}

void MediaLibrary::ParsePlayVideoFinishedData(String*, PlayVideoResult& result)
{
    result = PlayVideoResult::Failed;
}

bool MediaLibrary::IsCameraSupported()
{
    MediaLog(String::Concat(String::New(kCameraSupportedText), MediaBooleanText(false)));
    return false;
}

// Without a platform picker, player or gallery each request would leave the
// game paused and its callback waiting for ever: it fails at once instead.
void MediaLibrary::PickImage(int32_t, PickImageCompletion* callback, float scale)
{
    // Paired with the Resume at the start of OnPickImageFinished; a path out of this method that
    // skips that handler would leave the game paused.
    BridgePause::Pause();
    scaleFactor = scale;
    // Must be stored before the handler runs, since the handler finds the callback only through
    // this field.
    pickImageCallback = callback;
    // The scale only decides which text is logged; either way the request ends as Failed.
    MediaError(scale <= 0.0f ? kBadScaleText : kNoPickerText);
    // The callback therefore runs inside this call, before PickImage returns to its caller.
    OnPickImageFinished(nullptr, PickImageResult::Failed);
}

void MediaLibrary::SaveImageToGallery(Bytes* imageData, SaveImageCompletion* callback)
{
    // No pause is taken here, and OnSaveImageToGalleryFinished accordingly does not resume.
    saveImageCallback = callback;
    // Null bytes are an expected input: the texture overload passes them when it has nothing to
    // encode.
    MediaError(imageData == nullptr ? kNoImageDataText : kNoGalleryText);
    OnSaveImageToGalleryFinished(false);
}

void MediaLibrary::PlayYoutubeVideo(String* videoId, PlayVideoCompletion* callback)
{
    BridgePause::Pause();
    playVideoCallback = callback;
    MediaError(String::IsNullOrEmpty(videoId) ? kNoVideoIdText : kNoPlayerText);
    OnPlayVideoFinished(PlayVideoResult::Failed);
}

void MediaLibrary::PlayVideoFromURL(String* url, PlayVideoCompletion* callback)
{
    BridgePause::Pause();
    playVideoCallback = callback;
    MediaError(String::IsNullOrEmpty(url) ? kNoVideoAddressText : kNoPlayerText);
    OnPlayVideoFinished(PlayVideoResult::Failed);
}

void MediaLibrary::PlayVideoFromURL(URL url, PlayVideoCompletion* callback)
{
    // The text overload takes the pause, stores the callback and reports the failure, so none of
    // that may be repeated here. It is virtual, so an override of it serves addresses too.
    PlayVideoFromURL(url.get_URLString(), callback);
}

void MediaLibrary::PlayVideoFromGallery(PickVideoCompletion* pickCallback, PlayVideoCompletion* playCallback)
{
    BridgePause::Pause();
    // Both callbacks are stored up front because picking and playing finish through separate
    // handlers. A failed pick invokes only the first; the second waits for OnPlayVideoFinished.
    pickVideoCallback = pickCallback;
    playVideoCallback = playCallback;
    MediaError(kNoGalleryText);
    OnPickVideoFinished(PickVideoResult::Failed);
}

void MediaLibrary::PickImageFinished(String* message)
{
    // A message that does not hold a dictionary yields null here, which is passed on to the parser
    // as it is.
    auto* data = pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(message));
    String* path = nullptr;
    PickImageResult result = PickImageResult::Failed;
    ParsePickImageFinishedData(data, path, result);
    // A cancelled pick needs no path, but any other result does, because a success is loaded from
    // that path. A parser that answered Success with an empty path would thus be reported as
    // Failed.
    if (result == PickImageResult::Cancelled || !String::IsNullOrEmpty(path))
        OnPickImageFinished(path, result);
    else
        OnPickImageFinished(nullptr, PickImageResult::Failed);
}

void MediaLibrary::SaveImageToGalleryFinished(String* message)
{
    OnSaveImageToGalleryFinished(MediaParseBoolean(message));
}

void MediaLibrary::PickVideoFinished(String* message)
{
    PickVideoResult result = PickVideoResult::Failed;
    ParsePickVideoFinishedData(message, result);
    OnPickVideoFinished(result);
}

void MediaLibrary::PlayVideoFinished(String* message)
{
    PlayVideoResult result = PlayVideoResult::Failed;
    ParsePlayVideoFinishedData(message, result);
    OnPlayVideoFinished(result);
}

void MediaLibrary::SaveImageToGallery(Texture2D* texture, SaveImageCompletion* callback)
{
    // A texture that tests false is never encoded; null goes on instead, so the callback still
    // gets its answer, false.
    SaveImageToGallery(TavroEngine::Object::op_Implicit(texture) ? texture->EncodeToPNG() : nullptr,
                       callback);
}

void MediaLibrary::SaveImageToGallery(URL url, SaveImageCompletion* callback)
{
    auto* download = pravik::New<TextureDownload>(url, true, false);
    String* address = url.get_URLString();
    // The callback travels inside the closure and reaches saveImageCallback only once the download
    // has ended, so other saves may use the field in the meantime.
    download->set_OnCompletion(pravik::NewDelegate<TextureDownloadCompletion>(
        [this, address, callback](Texture2D* texture, String* error)
        {
            // An error is only logged, without returning: the save below still runs and is what
            // answers the callback.
            if (!String::IsNullOrEmpty(error))
                DebugConsole::LogError(MediaTag(), String::Concat(String::New(kDownloadFailedText), address),
                                       nullptr);
            SaveImageToGallery(texture, callback);
        }));
    // Started last, so the completion handler is in place before the download can finish.
    download->StartRequest();
}

void MediaLibrary::SaveScreenshotToGallery(SaveImageCompletion* callback)
{
    // The capture is made by a coroutine that this behaviour runs, so the callback is answered
    // later than this call, unlike a save from bytes.
    StartCoroutine(TextureUtility::TakeScreenshot(pravik::NewDelegate<ScreenshotCompletion>(
        [this, callback](Texture2D* capture) { SaveImageToGallery(capture, callback); })));
}

String* MediaLibrary::ExtractYoutubeVideoId(String* url)
{
    if (url == nullptr)
        return nullptr;
    // Static, so the pattern is compiled once. Its single capturing group takes 11 identifier
    // characters: "youtu.be/abcdefghijk?t=5" gives "abcdefghijk". Other query parameters may stand
    // before v=, as in "watch?t=5&v=abcdefghijk", and the address may sit anywhere in the text.
    static const std::regex pattern(
        R"((?:youtube\.com/(?:watch\?(?:.*&)?v=|embed/|v/)|youtu\.be/)([A-Za-z0-9_-]{11}))",
        std::regex::icase);
    // Kept in a named variable because the match holds iterators into this string and is read
    // until the end of the method.
    const std::string text = url->ToUtf8();
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return nullptr;
    // Group 0 is the whole matched part of the address and group 1 the identifier, so a match logs
    // two lines.
    for (size_t group = 0; group < match.size(); ++group)
        MediaLog(String::Concat(String::New(kVideoIdGroupText), String::New(match[group].str().c_str())));
    return match.size() >= 2 ? String::New(match[1].str().c_str()) : nullptr;
}

String* MediaLibrary::GetYoutubeEmbedHtml(String* videoId)
{
    auto* page = TavroEngine::Resources::Load<TavroEngine::TextAsset>(String::New(kEmbedPagePath));
    // The test must come before get_text, which needs a loaded page.
    if (!TavroEngine::Object::op_Implicit(page))
        return nullptr;
    return page->get_text()->Replace(String::New(kEmbedPageIdMark), videoId);
}

void MediaLibrary::OnPickImageFinished(String* path, PickImageResult result)
{
    // Comes before the early returns, so the game resumes even when nobody is waiting for the
    // result.
    BridgePause::Resume();
    // The result is boxed as an integer, so the log shows its number: a cancelled pick appears as
    // 1.
    MediaLog(String::Format(kPickFinishedFormat, path, pravik::Box(int32_t(result))));
    if (pickImageCallback == nullptr)
        return;
    // Cancelled and Failed are answered at once without a texture. Only a success goes on to load
    // the file, and there the path must not be empty, as PickImageFinished ensures.
    if (result != PickImageResult::Success)
    {
        pickImageCallback->Invoke(result, nullptr);
        return;
    }
    URL address = URL::FileURLWithPath(path);
    auto* download = pravik::New<TextureDownload>(address, true, true);
    // The scale is the one PickImage stored, read only now that the picked file is known.
    download->set_ScaleFactor(scaleFactor);
    // Copied out of the field so that a new PickImage during the download cannot redirect this
    // answer to another caller.
    PickImageCompletion* callback = pickImageCallback;
    String* text = address.get_URLString();
    download->set_OnCompletion(pravik::NewDelegate<TextureDownloadCompletion>(
        [callback, text](Texture2D* texture, String* error)
        {
            // The pick itself succeeded, but without a readable image the caller is told Failed,
            // so Success is reported only for a download without an error.
            if (!String::IsNullOrEmpty(error))
            {
                DebugConsole::LogError(MediaTag(), String::Concat(String::New(kDownloadFailedText), text),
                                       nullptr);
                callback->Invoke(PickImageResult::Failed, nullptr);
                return;
            }
            callback->Invoke(PickImageResult::Success, texture);
        }));
    download->StartRequest();
}

void MediaLibrary::OnSaveImageToGalleryFinished(bool saved)
{
    MediaLog(String::Concat(String::New(kSaveFinishedText), MediaBooleanText(saved)));
    // The callback is optional. The field keeps its value after the call, until the next save
    // replaces it.
    if (saveImageCallback != nullptr)
        saveImageCallback->Invoke(saved);
}

void MediaLibrary::OnPickVideoFinished(PickVideoResult result)
{
    MediaLog(String::Concat(String::New(kPickVideoFinishedText), pravik::Box(int32_t(result))->ToString()));
    // A picked video is about to play: the game stays paused for it.
    if (result != PickVideoResult::Success)
        BridgePause::Resume();
    // The pause state is settled before the callback runs, so the callback sees the game running
    // unless the pick succeeded.
    if (pickVideoCallback != nullptr)
        pickVideoCallback->Invoke(result);
}

void MediaLibrary::OnPlayVideoFinished(PlayVideoResult result)
{
    // Ends the pause of a direct play request, and also the one that OnPickVideoFinished leaves in
    // place after a successful pick.
    BridgePause::Resume();
    MediaLog(String::Concat(String::New(kPlayVideoFinishedText), pravik::Box(int32_t(result))->ToString()));
    if (playVideoCallback != nullptr)
        playVideoCallback->Invoke(result);
}

} // namespace game
