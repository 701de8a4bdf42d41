#pragma once
// MediaLibrary: picks an image from the photo library or camera (as a
// texture), saves an image to the gallery, picks a video and plays one from
// an address, a video-sharing site's identifier or the gallery. Requests
// that a platform view would cover pause the game until they finish. This
// system has no platform media bridge: every request finishes at once with
// its failure value, the game running again.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "game/plugins/web/URL.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Delegate.h"

namespace game
{

enum class PickImageResult : int32_t
{
    Success = 0,
    Cancelled = 1,
    Failed = 2,
};
PRAVIK_ENUM(PickImageResult);

enum class PickVideoResult : int32_t
{
    Success = 0,
    Cancelled = 1,
    Failed = 2,
};
PRAVIK_ENUM(PickVideoResult);

enum class PlayVideoResult : int32_t
{
    Finished = 0,
    Failed = 1,
};
PRAVIK_ENUM(PlayVideoResult);

class PickImageCompletion final : public pravik::DelegateOf<void(PickImageResult, TavroEngine::Texture2D*)>
{
    PRAVIK_OBJECT(PickImageCompletion, pravik::DelegateOf<void(PickImageResult, TavroEngine::Texture2D*)>)
};
class SaveImageCompletion final : public pravik::DelegateOf<void(bool)>
{
    PRAVIK_OBJECT(SaveImageCompletion, pravik::DelegateOf<void(bool)>)
};
class PickVideoCompletion final : public pravik::DelegateOf<void(PickVideoResult)>
{
    PRAVIK_OBJECT(PickVideoCompletion, pravik::DelegateOf<void(PickVideoResult)>)
};
class PlayVideoCompletion final : public pravik::DelegateOf<void(PlayVideoResult)>
{
    PRAVIK_OBJECT(PlayVideoCompletion, pravik::DelegateOf<void(PlayVideoResult)>)
};

class MediaLibrary : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MediaLibrary, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kCameraSupportedText = "Is the camera supported? ";
    static constexpr const char* kNoPickerText = "There is no image picker on this device.";
    static constexpr const char* kBadScaleText = "The scale of a picked image must be above 0.";
    static constexpr const char* kNoImageDataText = "There is no image to save.";
    static constexpr const char* kNoGalleryText = "There is no photo gallery on this device.";
    static constexpr const char* kNoVideoIdText = "The video's identifier is empty.";
    static constexpr const char* kNoVideoAddressText = "The video's address is empty.";
    static constexpr const char* kNoPlayerText = "There is no video player on this device.";
    static constexpr const char* kDownloadFailedText = "The image could not be read from ";
    static constexpr const char* kPickFinishedFormat = "Image picked: path {0}, result {1}";
    static constexpr const char* kSaveFinishedText = "Image saved to the gallery: ";
    static constexpr const char* kPickVideoFinishedText = "Video picked: ";
    static constexpr const char* kPlayVideoFinishedText = "Video played: ";
    static constexpr const char* kVideoIdGroupText = "Video address part: ";
    static constexpr const char* kEmbedPagePath = "PlatformBridge/VideoEmbedPage";
    static constexpr const char* kEmbedPageIdMark = "{VIDEO_ID}";

    using Bytes = pravik::Array<uint8_t>;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    virtual void ParsePickImageFinishedData(PlatformJson::Dictionary* data, System::String*& imagePath,
                                            PickImageResult& result);
    virtual void ParsePickVideoFinishedData(System::String* message, PickVideoResult& result);
    virtual void ParsePlayVideoFinishedData(System::String* message, PlayVideoResult& result);
    virtual bool IsCameraSupported();
    virtual void PickImage(int32_t source, PickImageCompletion* callback, float scale);
    virtual void SaveImageToGallery(Bytes* imageData, SaveImageCompletion* callback);
    virtual void PlayYoutubeVideo(System::String* videoId, PlayVideoCompletion* callback);
    virtual void PlayVideoFromURL(System::String* url, PlayVideoCompletion* callback);
    virtual void PlayVideoFromURL(URL url, PlayVideoCompletion* callback);
    virtual void PlayVideoFromGallery(PickVideoCompletion* pickCallback, PlayVideoCompletion* playCallback);

    // The platform's finished events, by name.
    void PickImageFinished(System::String* message);
    void SaveImageToGalleryFinished(System::String* message);
    void PickVideoFinished(System::String* message);
    void PlayVideoFinished(System::String* message);

    void SaveImageToGallery(TavroEngine::Texture2D* texture, SaveImageCompletion* callback);
    void SaveImageToGallery(URL url, SaveImageCompletion* callback);
    void SaveScreenshotToGallery(SaveImageCompletion* callback);
    // The video identifier of a video-sharing site's address; none when
    // the text is no such address.
    static System::String* ExtractYoutubeVideoId(System::String* url);
    // The page that embeds the video, from the resources; none without it.
    static System::String* GetYoutubeEmbedHtml(System::String* videoId);

    void OnPickImageFinished(System::String* path, PickImageResult result);
    void OnSaveImageToGalleryFinished(bool saved);
    void OnPickVideoFinished(PickVideoResult result);
    void OnPlayVideoFinished(PlayVideoResult result);

    PickImageCompletion* pickImageCallback = nullptr;
    SaveImageCompletion* saveImageCallback = nullptr;
    PickVideoCompletion* pickVideoCallback = nullptr;
    PlayVideoCompletion* playVideoCallback = nullptr;
    float scaleFactor = 1.0f;
};

} // namespace game
