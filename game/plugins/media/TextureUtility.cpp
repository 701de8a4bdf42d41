/*
 * Turns textures into Base64 or JSON text and back, captures the screen, and makes rotated,
 * mirrored and scaled versions of a texture. ToJSON and CreateFromJSON share the same keys, and
 * both rest on the Base64 methods for the image itself. The transforms fill a row-major pixel
 * array, set it on a new texture of matching size and then call Apply, leaving the source
 * unchanged. Text that cannot be turned into a texture gives null, not an exception, while a null
 * texture is normally stopped by NotNull.
 */
#include "game/plugins/media/TextureUtility.h"

#include <cmath>

#include "game/plugins/platform/VectorUtility.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Convert.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Texture2D;
using TavroEngine::Vector2;

pravik::MethodInfo kTextureUtilityMethods[] = {
    PRAVIK_METHOD(TextureUtility, ToBase64, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, ToJSON, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, CreateFromJSON, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, CreateFromBase64, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, TakeScreenshot, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, Rotate, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, Mirror, kStaticMethod),
    PRAVIK_METHOD(TextureUtility, Scale, kStaticMethod),
};

System::String* TextureUtilityText(const char* literal)
{
    return System::String::New(literal);
}

void LogError(const char* message)
{
    TavroEngine::Debug::LogError(TextureUtilityText(message));
}

// Takes over only the pixel format, not the pixels; the caller must set an array of exactly width
// times height entries and then call Apply.
Texture2D* NewCopyOf(Texture2D* source, int32_t width, int32_t height)
{
    return pravik::New<Texture2D>(width, height, source->get_format(), false);
}

// The integer an entry of a read document holds, narrowed to 32 bits as the
// writer's sizes always fit; false for a missing entry or another kind.
bool ReadSide(PlatformJson::Dictionary* json, const char* key, int32_t& side)
{
    pravik::Object* value = nullptr;
    // The class must match exactly, so a number held as a floating-point value is refused even
    // when it is whole. On false, side keeps the caller's value.
    if (!json->TryGetValue(TextureUtilityText(key), &value) || value == nullptr ||
        value->GetClass() != pravik::ClassOf<int64_t>())
        return false;
    side = static_cast<int32_t>(pravik::Unbox<int64_t>(value));
    return true;
}

// The bilinear coordinate of index i of n: the ends at 0 and 1, a lone
// sample at the centre rather than a division by zero.
float SampleCoordinate(int32_t i, int32_t n)
{
    if (n == 1)
        return 0.5f;
    // Dividing by n - 1 puts the last index exactly on 1: for n = 5 the coordinates are 0, 0.25,
    // 0.5, 0.75 and 1.
    return static_cast<float>(i) / static_cast<float>(n - 1);
}
} // namespace

PRAVIK_DEFINE_CLASS(TextureUtility,
                    {.image = kGameImage, .name = "TextureUtility", .methods = kTextureUtilityMethods});

System::String* TextureUtility::ToBase64(Texture2D* texture, bool png)
{
    pravik::NotNull(texture);
    // The JPEG quality applies only when png is false.
    return System::Convert::ToBase64String(png ? texture->EncodeToPNG() : texture->EncodeToJPG(kJpegQuality));
}

System::String* TextureUtility::ToJSON(Texture2D* texture, bool png)
{
    pravik::NotNull(texture);
    auto* json = pravik::New<PlatformJson::Dictionary>();
    json->set_Item(TextureUtilityText(kWidthKey), pravik::Box<int32_t>(texture->get_width()));
    json->set_Item(TextureUtilityText(kHeightKey), pravik::Box<int32_t>(texture->get_height()));
    // The image is stored as text because JSON has no form for raw bytes.
    json->set_Item(TextureUtilityText(kImageKey), ToBase64(texture, png));
    return PlatformJson::Serialize(json);
}

Texture2D* TextureUtility::CreateFromJSON(System::String* json)
{
    auto* parsed = pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(json));
    // Text that holds no dictionary gives null without a log entry, unlike a dictionary with
    // missing entries below.
    if (parsed == nullptr)
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    pravik::Object* image = nullptr;
    parsed->TryGetValue(TextureUtilityText(kImageKey), &image);
    auto* base64 = pravik::As<System::String>(image);
    // A missing image leaves the object null and one of another kind fails the cast, so testing
    // base64 for null covers both.
    if (!ReadSide(parsed, kWidthKey, width) || !ReadSide(parsed, kHeightKey, height) || base64 == nullptr)
    {
        LogError("A texture document needs a width, a height and an image text.");
        return nullptr;
    }
    return CreateFromBase64(base64, width, height);
}

Texture2D* TextureUtility::CreateFromBase64(System::String* base64, int32_t width, int32_t height)
{
    pravik::Array<uint8_t>* bytes = nullptr;
    try
    {
        bytes = System::Convert::FromBase64String(base64);
    }
    catch (const pravik::ManagedException& e)
    {
        // Only a format error means bad input and becomes null; other exceptions are thrown on
        // unchanged to the caller.
        if (pravik::As<System::FormatException>(e.Get()) == nullptr)
            throw;
        LogError("A texture's Base64 text does not decode.");
        return nullptr;
    }
    auto* texture = pravik::New<Texture2D>(width, height, TavroEngine::TextureFormat::ARGB32, true);
    // Text can be valid Base64 and still not hold an image, so this second check is needed after
    // the decoding.
    if (!texture->LoadImage(bytes))
    {
        LogError("A texture's bytes are no image.");
        return nullptr;
    }
    return texture;
}

pravik::Routine TextureUtility::TakeScreenshot(ScreenshotCompletion* callback)
{
    // Everything below runs only after this wait, so the size is read at the moment of capture and
    // not when the routine was created.
    co_yield pravik::New<TavroEngine::WaitForEndOfFrame>();
    const int32_t width = TavroEngine::Screen::get_width();
    const int32_t height = TavroEngine::Screen::get_height();
    auto* texture = pravik::New<Texture2D>(width, height, TavroEngine::TextureFormat::RGBA32, true);
    texture->ReadPixels(TavroEngine::Rect(0.0f, 0.0f, float(width), float(height)), 0, 0);
    // Applied before the callback, which therefore receives a finished texture.
    texture->Apply();
    if (callback != nullptr)
        callback->Invoke(texture);
}

Texture2D* TextureUtility::Rotate(Texture2D* texture, float angleDegrees)
{
    pravik::NotNull(texture);
    const int32_t w = texture->get_width();
    const int32_t h = texture->get_height();
    // Shifting by 45 degrees makes each quarter centre on a right angle. An angle of 90 gives 45
    // and quadrant 0, 180 gives 135 and quadrant 1, and 0 gives -45, raised to 315, and quadrant
    // 3. The correction is needed because fmod keeps the sign of its first argument.
    float reduced = std::fmod(angleDegrees - 45.0f, 360.0f);
    if (reduced < 0.0f)
        reduced += 360.0f;
    const int32_t quadrant = static_cast<int32_t>(reduced / 90.0f);
    // Quadrants 0 and 2 lie around 90 and 270 degrees, where the picture stands on its side, so
    // width and height change places.
    const bool swapped = quadrant == 0 || quadrant == 2;
    const int32_t W = swapped ? h : w;
    const int32_t H = swapped ? w : h;

    pravik::Array<Color32>* source = texture->GetPixels32();
    auto* result = pravik::Array<Color32>::New(static_cast<uint32_t>(W) * static_cast<uint32_t>(H));
    // Works backwards from the result to the source: the result's corner, measured from its
    // centre, is turned and then moved to the source's centre. For a 4 x 2 texture at angle 0 that
    // is (-2, -1) plus (2, 1), the source's own corner (0, 0).
    Vector2 start = VectorUtility::Rotate(Vector2{-W / 2.0f, -H / 2.0f}, angleDegrees);
    start = Vector2{start.x + w / 2.0f, start.y + h / 2.0f};
    // One step along a result row or column, expressed as a movement in the source.
    const Vector2 dx = VectorUtility::Rotate(Vector2{1.0f, 0.0f}, angleDegrees);
    const Vector2 dy = VectorUtility::Rotate(Vector2{0.0f, 1.0f}, angleDegrees);
    const Color32* from = source->Data();
    Color32* to = result->Data();
    // The steps are added, not multiplied, so each point carries the same
    // rounding as the walk through the rows and columns.
    Vector2 rowStart = start;
    for (int32_t r = 0; r < H; ++r)
    {
        Vector2 p = rowStart;
        for (int32_t c = 0; c < W; ++c)
        {
            const int32_t x = static_cast<int32_t>(p.x);
            const int32_t y = static_cast<int32_t>(p.y);
            // At angles other than right ones, some result pixels fall outside the source; they
            // become transparent, and the test also keeps the index within the array.
            const bool inside = x >= 0 && x < w && y >= 0 && y < h;
            to[r * W + c] = inside ? from[x + y * w] : Color32(0, 0, 0, 0);
            p = Vector2{p.x + dx.x, p.y + dx.y};
        }
        rowStart = Vector2{rowStart.x + dy.x, rowStart.y + dy.y};
    }
    Texture2D* rotated = NewCopyOf(texture, W, H);
    rotated->SetPixels32(result);
    rotated->Apply();
    return rotated;
}

Texture2D* TextureUtility::Mirror(Texture2D* texture, bool horizontally, bool vertically)
{
    pravik::NotNull(texture);
    const int32_t w = texture->get_width();
    const int32_t h = texture->get_height();
    pravik::Array<Color32>* source = texture->GetPixels32();
    auto* result = pravik::Array<Color32>::New(source->Length());
    for (int32_t i = 0; i < h; ++i)
    {
        // The target index is reversed while the source is read in order: with h = 3, row 0 lands
        // in row 2. Both flags together give a half turn, and neither gives a plain copy.
        const int32_t row = vertically ? h - 1 - i : i;
        for (int32_t j = 0; j < w; ++j)
        {
            const int32_t column = horizontally ? w - 1 - j : j;
            result->Data()[row * w + column] = source->Data()[i * w + j];
        }
    }
    Texture2D* mirrored = NewCopyOf(texture, w, h);
    mirrored->SetPixels32(result);
    mirrored->Apply();
    TavroEngine::Debug::Log(
        System::String::Format("Mirrored texture: {0} x {1}", mirrored->get_width(), mirrored->get_height()));
    return mirrored;
}

Texture2D* TextureUtility::Scale(Texture2D* texture, float factor)
{
    // Returns the very same texture, not a copy, so changing the result would change the source
    // too.
    if (factor == 1.0f)
        return texture;
    if (factor == 0.0f)
        return Texture2D::get_blackTexture();
    // A negative factor gives null without a log entry, so callers must test the result.
    if (factor < 0.0f)
        return nullptr;
    // Comes after the special factors, which return without reading the texture.
    pravik::NotNull(texture);
    // Halves go to the even neighbour, the default rounding mode.
    const int32_t W =
        static_cast<int32_t>(std::nearbyint(static_cast<double>(texture->get_width() * factor)));
    // For example, a height of 5 at factor 0.5 gives 2.5 and becomes 2, while 7 gives 3.5 and
    // becomes 4.
    const int32_t H =
        static_cast<int32_t>(std::nearbyint(static_cast<double>(texture->get_height() * factor)));
    auto* colors = pravik::Array<Color>::New(static_cast<uint32_t>(W) * static_cast<uint32_t>(H));
    for (int32_t i = 0; i < H; ++i)
    {
        // Fixed for the whole row, so it is computed once outside the inner loop. First and last
        // rows sample the source's opposite edges.
        const float v = SampleCoordinate(i, H);
        for (int32_t j = 0; j < W; ++j)
            colors->Data()[i * W + j] = texture->GetPixelBilinear(SampleCoordinate(j, W), v);
    }
    Texture2D* scaled = NewCopyOf(texture, W, H);
    scaled->SetPixels(colors);
    scaled->Apply();
    return scaled;
}

} // namespace game
