/*
 * Makes the GUI's two materials and its clip mask texture on first request. They are kept by
 * instance ID, not by pointer, so a destroyed object is noticed at the next lookup and no dangling
 * pointer is returned. GetOrCreate serves both materials and has the clip texture made before the
 * material. ReleaseGUIMaterials destroys nothing: it resets the IDs and flags so that a later
 * request starts over.
 */
#include "runtime/imgui/GUIMaterials.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"

namespace
{
constexpr int kMaterialHideFlags = 61;
constexpr int kLoadModeBuiltin = 4;
constexpr int kClipTextureSize = 16;

struct GUIMaterialSlot
{
    const char* shaderName;
    int32_t materialID = 0;
    bool looked = false;
};
GUIMaterialSlot g_TextureMaterial{"Internal-GUITextureClip.shader"};
GUIMaterialSlot g_TextMaterial{"Internal-GUITextureClipText.shader"};
int32_t g_ClipTexture = 0;

Material* GetOrCreate(GUIMaterialSlot& slot)
{
    if (slot.materialID != 0)
        if (Material* material = dynamic_object_cast<Material>(InstanceIDToObject(slot.materialID)))
            return material;
    if (slot.looked)
        return nullptr;
    // Set before the search, so that a missing shader costs one lookup and not one for each draw;
    // ReleaseGUIMaterials clears it.
    slot.looked = true;
    Shader* shader = dynamic_object_cast<Shader>(
        GetBuiltinResourceManager().GetResource(ClassID::kShader, slot.shaderName));
    if (shader == nullptr)
        return nullptr;
    EnsureGUIClipTexture();
    Material* material = Material::CreateMaterial(shader, kMaterialHideFlags);
    slot.materialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
} // namespace

Material* GetGUITextureMaterial()
{
    return GetOrCreate(g_TextureMaterial);
}

Material* GetGUITextMaterial()
{
    return GetOrCreate(g_TextMaterial);
}

int32_t GetMainTexPropertyID()
{
    // The name is turned into an ID on the first call only, and later calls return the stored
    // number.
    static int32_t s_MainTex = FastPropertyName::kNotInitialized;
    if (s_MainTex == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(s_MainTex, "_MainTex");
    return s_MainTex;
}

Texture2D* EnsureGUIClipTexture()
{
    if (g_ClipTexture != 0)
        if (Texture2D* texture = dynamic_object_cast<Texture2D>(InstanceIDToObject(g_ClipTexture)))
            return texture;
    Texture2D* texture = NewTexture2D(kLoadModeBuiltin, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    g_ClipTexture = texture->GetInstanceID();
    texture->SetHideFlags(kMaterialHideFlags);
    if (!texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1, -1, 0))
        return texture;
    texture->SetName("TavroGUIClip");
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->ApplySettings();
    texture->UnshareTextureData();
    ImageReference image;
    if (texture->GetWritableImageReference(image, 0, 0))
    {
        uint8_t* texels = image.GetImageData();
        for (int y = 0; y < kClipTextureSize; ++y)
            for (int x = 0; x < kClipTextureSize; ++x)
            {
                // With clamped wrapping, coordinates outside the texture read this border of
                // zeros, so whatever is drawn there gets alpha 0. Texel (0, 5) is 0 and (7, 7) is
                // 255, which leaves 14 x 14 opaque texels.
                const bool edge = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
                // Rows are stepped by their byte length, which may be more than the 16 texels.
                texels[y * image.GetRowBytes() + x] = edge ? 0 : 255;
            }
    }
    // Has to follow the loop: the texels written there are only in CPU memory until this upload.
    texture->RebuildMipsAndUpload();
    static int32_t s_ClipName = FastPropertyName::kNotInitialized;
    if (s_ClipName == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(s_ClipName, "_GUIClipTexture");
    if (PassApplyContext* context = GetPassApplyContextPtr())
        context->globalProperties.SetTexture(s_ClipName, texture);
    return texture;
}

void ReleaseGUIMaterials()
{
    g_TextureMaterial.materialID = 0;
    g_TextureMaterial.looked = false;
    g_TextMaterial.materialID = 0;
    g_TextMaterial.looked = false;
    g_ClipTexture = 0;
}
