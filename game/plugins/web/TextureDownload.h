#pragma once
// TextureDownload: fetches an image into a new texture, scales it and, when
// asked, straightens it by the photo's orientation tag, and hands it, or
// the error, to its completion.
#include "game/plugins/web/WebRequest.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Delegate.h"

namespace game
{

// (texture or none, error or none).
class TextureDownloadCompletion final
    : public pravik::DelegateOf<void(TavroEngine::Texture2D*, System::String*)>
{
    PRAVIK_OBJECT(TextureDownloadCompletion,
                  pravik::DelegateOf<void(TavroEngine::Texture2D*, System::String*)>)
};

class TextureDownload final : public WebRequest
{
    PRAVIK_OBJECT(TextureDownload, WebRequest)
public:
    static constexpr const char* kErrorPrefix = "Texture download failed: ";
    static constexpr const char* kErrorSuffix = ".";
    static constexpr const char* kOrientationPrefix = "Photo orientation: ";
    static constexpr const char* kNoImageError = "The downloaded bytes are no image.";

    void Ctor(URL url, bool isAsynchronous, bool autoFixOrientation)
    {
        WebRequest::Ctor(url, isAsynchronous);
        AutoFixOrientation = autoFixOrientation;
        ScaleFactor = 1.0f;
        WWWObject = CreateWWWObject();
    }

    void OnFetchingResponse() override;
    void DidFailStartRequestWithError(System::String* error) override;
    TavroEngine::WWW* CreateWWWObject() override;

    // The turn that straightens a photo of an orientation tag: mirrors, then
    // the angle; false for a value outside 1..8.
    struct Straightening
    {
        bool horizontally;
        bool vertically;
        float angle;
    };
    static bool StraighteningOf(uint16_t orientation, Straightening& straightening);

    TextureDownloadCompletion* get_OnCompletion() { return OnCompletion; }
    void set_OnCompletion(TextureDownloadCompletion* value) { OnCompletion = value; }
    bool get_AutoFixOrientation() { return AutoFixOrientation; }
    void set_AutoFixOrientation(bool value) { AutoFixOrientation = value; }
    float get_ScaleFactor() { return ScaleFactor; }
    void set_ScaleFactor(float value) { ScaleFactor = value; }

    bool AutoFixOrientation = false;
    float ScaleFactor = 1.0f;
    TextureDownloadCompletion* OnCompletion = nullptr;

private:
    // The transfer's image in a texture of its own, as each read of a
    // transfer's texture makes one; none, logged, for bytes that are no image
    // (the completion then gets the error rather than a placeholder).
    TavroEngine::Texture2D* DecodedTexture();
    // The tag's value, or false when the bytes hold no readable metadata or
    // no orientation.
    bool ReadOrientation(uint16_t& orientation);
};

} // namespace game
