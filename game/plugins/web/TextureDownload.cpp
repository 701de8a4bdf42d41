#include "game/plugins/web/TextureDownload.h"

#include "game/plugins/media/TextureUtility.h"
#include "game/plugins/photo_metadata/EnumTagValue.h"
#include "game/plugins/photo_metadata/ExifDocument.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/io/MemoryStream.h"

namespace game
{

namespace
{
pravik::FieldInfo kTextureDownloadFields[] = {
    PRAVIK_FIELD(TextureDownload, AutoFixOrientation, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextureDownload, ScaleFactor, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextureDownload, OnCompletion, pravik::kFieldPrivate),
};
pravik::MethodInfo kTextureDownloadMethods[] = {
    PRAVIK_METHOD(TextureDownload, OnFetchingResponse, kVirtualMethod),
    PRAVIK_METHOD(TextureDownload, DidFailStartRequestWithError, kVirtualMethod),
    PRAVIK_METHOD(TextureDownload, CreateWWWObject, kVirtualMethod),
    PRAVIK_METHOD(TextureDownload, get_OnCompletion, kAccessorMethod),
    PRAVIK_METHOD(TextureDownload, set_OnCompletion, kAccessorMethod),
    PRAVIK_METHOD(TextureDownload, get_AutoFixOrientation, kAccessorMethod),
    PRAVIK_METHOD(TextureDownload, set_AutoFixOrientation, kAccessorMethod),
    PRAVIK_METHOD(TextureDownload, get_ScaleFactor, kAccessorMethod),
    PRAVIK_METHOD(TextureDownload, set_ScaleFactor, kAccessorMethod),
};
pravik::MethodInfo kTextureDownloadCompletionMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, TextureDownloadCompletion),
};

// Orientation 1..8 in order: mirror across, mirror down, then turn.
constexpr TextureDownload::Straightening kStraightenings[8] = {
    {false, false, 0.0f},  {true, false, 0.0f},   {true, true, 0.0f},    {false, true, 0.0f},
    {true, false, -90.0f}, {false, false, 90.0f}, {false, true, -90.0f}, {false, false, -90.0f},
};
} // namespace

PRAVIK_DEFINE_CLASS(TextureDownloadCompletion, {.image = kGameImage,
                                                .name = "TextureDownloadCompletion",
                                                .methods = kTextureDownloadCompletionMethods});
PRAVIK_DEFINE_CLASS(TextureDownload, {.image = kGameImage,
                                      .name = "TextureDownload",
                                      .fields = kTextureDownloadFields,
                                      .methods = kTextureDownloadMethods});

bool TextureDownload::StraighteningOf(uint16_t orientation, Straightening& straightening)
{
    if (orientation < 1 || orientation > 8)
        return false;
    straightening = kStraightenings[orientation - 1];
    return true;
}

TavroEngine::WWW* TextureDownload::CreateWWWObject()
{
    if (m_URL.URLString == nullptr)
        return nullptr;
    return pravik::New<TavroEngine::WWW>(m_URL.URLString);
}

void TextureDownload::DidFailStartRequestWithError(System::String* error)
{
    if (OnCompletion != nullptr)
        OnCompletion->Invoke(nullptr, error);
}

TavroEngine::Texture2D* TextureDownload::DecodedTexture()
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(2, 2);
    if (!texture->LoadImage(WWWObject->get_bytes()))
    {
        TavroEngine::Debug::LogError(System::String::New(kNoImageError));
        return nullptr;
    }
    return texture;
}

bool TextureDownload::ReadOrientation(uint16_t& orientation)
{
    ExifDocument* document = nullptr;
    try
    {
        auto* stream = pravik::New<System::IO::MemoryStream>(WWWObject->get_bytes());
        document = ExifDocument::Read(stream);
    }
    catch (const pravik::ManagedException&)
    {
        // Damaged metadata reads as none: the picture itself decoded.
        TavroEngine::Debug::LogError(System::String::New("A downloaded photo's metadata is damaged."));
        return false;
    }
    TagValue* tag = nullptr;
    if (document == nullptr || document->get_Properties() == nullptr ||
        !document->get_Properties()->TryGetValue(TagId::Orientation, &tag) || tag == nullptr)
        return false;
    pravik::Object* value = tag->get_Value();
    if (value != nullptr && value->GetClass() == pravik::ClassOf<ExifOrientation>())
        orientation = static_cast<uint16_t>(pravik::Unbox<ExifOrientation>(value));
    else
        orientation = pravik::Unbox<uint16_t>(value);
    return true;
}

void TextureDownload::OnFetchingResponse()
{
    System::String* error = WWWObject->get_error();
    if (!System::String::IsNullOrEmpty(error))
    {
        TavroEngine::Debug::Log(System::String::Concat(System::String::New(kErrorPrefix), error,
                                                       System::String::New(kErrorSuffix)));
        if (OnCompletion != nullptr)
            OnCompletion->Invoke(nullptr, error);
        return;
    }
    TavroEngine::Texture2D* texture = DecodedTexture();
    if (texture == nullptr)
    {
        if (OnCompletion != nullptr)
            OnCompletion->Invoke(nullptr, System::String::New(kNoImageError));
        return;
    }
    TavroEngine::Texture2D* result = TextureUtility::Scale(texture, ScaleFactor);
    uint16_t orientation = 0;
    if (AutoFixOrientation && result != nullptr && ReadOrientation(orientation))
    {
        TavroEngine::Debug::Log(System::String::Format("{0}{1}", kOrientationPrefix, orientation));
        Straightening straightening{};
        // A value outside the table leaves the picture as it came rather
        // than dropping it: the tag is damaged, the image is not.
        if (StraighteningOf(orientation, straightening))
        {
            if (straightening.horizontally || straightening.vertically)
                result = TextureUtility::Mirror(result, straightening.horizontally, straightening.vertically);
            if (straightening.angle != 0.0f)
                result = TextureUtility::Rotate(result, straightening.angle);
        }
    }
    if (OnCompletion != nullptr)
        OnCompletion->Invoke(result, nullptr);
}

} // namespace game
