#pragma once
// Image operations of the platform bridge on the engine's 2-D textures:
// Base64 and JSON forms, a screenshot taken once a frame is drawn, and
// rotated, mirrored and scaled copies. A copy is
// a new texture in the source's format without mip maps, applied; the
// source is never changed.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"

namespace game
{

// Receives the screenshot's texture.
using ScreenshotCompletion = System::ActionOf<TavroEngine::Texture2D*>;

class TextureUtility final : public pravik::Object
{
    PRAVIK_OBJECT(TextureUtility, pravik::Object)
public:
    static constexpr int32_t kJpegQuality = 75;
    static constexpr const char* kWidthKey = "width";
    static constexpr const char* kHeightKey = "height";
    static constexpr const char* kImageKey = "image";

    // PNG, or JPEG at quality 75, as Base64 text.
    static System::String* ToBase64(TavroEngine::Texture2D* texture, bool png);
    // {"width":w,"height":h,"image":"<Base64>"}.
    static System::String* ToJSON(TavroEngine::Texture2D* texture, bool png);
    // None without a message for text that is no JSON object; none with one
    // error logged for an object whose entries are missing or of the wrong
    // kind, or whose image does not decode.
    static TavroEngine::Texture2D* CreateFromJSON(System::String* json);
    // The decoded image at its own size and format; none with one error
    // logged for text that is no Base64 or bytes that are no image.
    static TavroEngine::Texture2D* CreateFromBase64(System::String* base64, int32_t width, int32_t height);

    // A routine to start on a behaviour: once the frame is drawn, the whole
    // screen read into a new texture (with mip maps, applied) for the
    // callback, when one is given.
    static pravik::Routine TakeScreenshot(ScreenshotCompletion* callback);

    // Nearest-neighbour turn by the angle (the picture turns clockwise,
    // rows counted from the bottom); quadrants 0 and 2 of (angle - 45) swap
    // the sides. What falls outside the source is transparent black.
    static TavroEngine::Texture2D* Rotate(TavroEngine::Texture2D* texture, float angleDegrees);
    static TavroEngine::Texture2D* Mirror(TavroEngine::Texture2D* texture, bool horizontally,
                                          bool vertically);
    // Factor 1: the texture itself; 0: the engine's shared black texture;
    // negative: none. Sides round half to even; bilinear samples, a side of
    // one pixel at the source's centre.
    static TavroEngine::Texture2D* Scale(TavroEngine::Texture2D* texture, float factor);
};

} // namespace game
