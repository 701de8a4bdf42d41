/*
 * Decides whether an image effect can run, builds its material and turns the component off when it
 * cannot. Start calls the virtual CheckResources, whose override is expected to call CheckSupport
 * and then one of the material helpers. The outcome is shared through isSupported, which
 * CheckSupport resets and NotSupported clears together with the component's enabled state.
 * DrawBorder stands apart from these checks and draws directly with GL.
 */
#include "game/plugins/image_effects/PostEffectBase.h"

#include <string>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/GL.h"
#include "managed/engine/rendering/SystemInfo.h"
#include "platform/pravik/Reflection.h"

namespace game
{

namespace
{
using TavroEngine::Debug;
using TavroEngine::GL;
using TavroEngine::RenderTexture;
using TavroEngine::SystemInfo;

pravik::FieldInfo kBaseFields[] = {
    PRAVIK_FIELD(PostEffectBase, hdrTexturesSupported, pravik::kFieldFamily),
    PRAVIK_FIELD(PostEffectBase, computeShadersUsable, pravik::kFieldFamily),
    PRAVIK_FIELD(PostEffectBase, isSupported, pravik::kFieldFamily),
};
pravik::MethodInfo kBaseMethods[] = {
    PRAVIK_CTOR(PostEffectBase, kPublicMethod),
    PRAVIK_METHOD(PostEffectBase, CheckResources, kVirtualMethod),
    PRAVIK_METHOD(PostEffectBase, NotSupported, kPublicMethod),
    PRAVIK_METHOD(PostEffectBase, ReportAutoDisable, kPublicMethod),
    PRAVIK_METHOD(PostEffectBase, DrawBorder, kPublicMethod),
    PRAVIK_METHOD(PostEffectBase, OnEnable, kVirtualMethod),
    PRAVIK_METHOD(PostEffectBase, Start, kVirtualMethod),
};
// The effects need a camera and also run in edit mode.
const pravik::AttributeDecl kBaseAttributes[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::RequiresComponentAttribute, pravik::Typeof<TavroEngine::Camera>()),
    PRAVIK_ATTRIBUTE(TavroEngine::RunInEditMode),
};

// Accepts null so that a log message can still be built when the shader it names is absent.
std::string TextOf(pravik::Object* object)
{
    return object != nullptr ? System::String::ToUtf8(object->ToString()) : std::string("null");
}

System::String* PostEffectBaseStr(const std::string& text)
{
    return System::String::New(text);
}
} // namespace

PRAVIK_DEFINE_CLASS(PostEffectBase, {.image = kGameImage,
                                     .name = "PostEffectBase",
                                     .fields = kBaseFields,
                                     .methods = kBaseMethods,
                                     .attributes = kBaseAttributes});

// The flags start out optimistic for images and HDR, and pessimistic for compute shaders; they
// reflect the device only after CheckSupport has run.
void PostEffectBase::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    hdrTexturesSupported = true;
    computeShadersUsable = false;
    isSupported = true;
}

// Starts from a clean isSupported on each call, so call it before any other check that may clear
// the flag. It does not enable a component again that NotSupported has disabled. Missing HDR
// support is only recorded here; the two-argument form turns it into a failure.
bool PostEffectBase::CheckSupport(bool needDepth)
{
    isSupported = true;
    hdrTexturesSupported = SystemInfo::SupportsRenderTextureFormat(kHalfFloatFormat);
    computeShadersUsable = SystemInfo::get_graphicsShaderLevel() >= kComputeShaderLevel &&
                           SystemInfo::get_supportsComputeShaders();
    if (!SystemInfo::get_supportsImageEffects() || !SystemInfo::get_supportsRenderTextures())
    {
        NotSupported();
        return false;
    }
    if (needDepth)
    {
        if (!SystemInfo::SupportsRenderTextureFormat(kDepthFormat))
        {
            NotSupported();
            return false;
        }
        // The class attributes require a Camera beside the effect, and NotNull enforces that here.
        TavroEngine::Camera* camera = pravik::NotNull(GetComponent<TavroEngine::Camera>());
        // The depth bit is OR-ed into the current mode, so modes that others have requested on the
        // same camera survive.
        camera->set_depthTextureMode(static_cast<TavroEngine::DepthTextureMode>(
            static_cast<int32_t>(camera->get_depthTextureMode()) |
            static_cast<int32_t>(TavroEngine::DepthTextureMode::Depth)));
    }
    return true;
}

// The one-argument form must run first, because it fills in hdrTexturesSupported for the test
// below.
bool PostEffectBase::CheckSupport(bool needDepth, bool needHdr)
{
    if (!CheckSupport(needDepth))
        return false;
    if (needHdr && !hdrTexturesSupported)
    {
        NotSupported();
        return false;
    }
    return true;
}

bool PostEffectBase::CheckResources()
{
    Debug::LogWarning(
        PostEffectBaseStr("The image effect " + TextOf(this) + " checks no resources of its own."));
    return isSupported;
}

// An object that op_Implicit rejects is turned into a plain null, so the caller gets either a
// usable material or nullptr.
PostEffectBase::Material* PostEffectBase::MakeMaterial(Shader* shader)
{
    auto* material = pravik::New<Material>(shader);
    material->set_hideFlags(static_cast<TavroEngine::HideFlags>(kMaterialHideFlags));
    return TavroEngine::Object::op_Implicit(material) ? material : nullptr;
}

// The two failures differ. A missing shader disables the component but leaves isSupported true, so
// an effect must also test the material it gets back. A shader the device cannot run goes through
// NotSupported, which clears the flag too.
PostEffectBase::Material* PostEffectBase::CheckShaderAndCreateMaterial(Shader* shader, Material* material)
{
    if (!TavroEngine::Object::op_Implicit(shader))
    {
        Debug::Log(PostEffectBaseStr("No shader for the image effect " + TextOf(this)));
        set_enabled(false);
        return nullptr;
    }
    // Reuse depends on the shader being the same object. Effects may call this on every frame, so
    // without this return each frame would make a new material; assigning another shader leads to
    // a fresh one.
    if (shader->get_isSupported() && TavroEngine::Object::op_Implicit(material) &&
        material->get_shader() == shader)
        return material;
    if (!shader->get_isSupported())
    {
        NotSupported();
        Debug::Log(PostEffectBaseStr("The shader " + TextOf(shader) + " of the image effect " + TextOf(this) +
                                     " cannot run on this device."));
        return nullptr;
    }
    return MakeMaterial(shader);
}

// Leaves enabled and isSupported alone in every case. A missing shader is still logged, while an
// unsupported one gives null without a message, so the caller has to act on the null.
PostEffectBase::Material* PostEffectBase::CreateMaterial(Shader* shader, Material* material)
{
    if (!TavroEngine::Object::op_Implicit(shader))
    {
        Debug::Log(PostEffectBaseStr("No shader for the image effect " + TextOf(this)));
        return nullptr;
    }
    if (shader->get_isSupported() && TavroEngine::Object::op_Implicit(material) &&
        material->get_shader() == shader)
        return material;
    if (!shader->get_isSupported())
        return nullptr;
    return MakeMaterial(shader);
}

// The answer is false for a supported shader as well; the support test only decides whether the
// effect is also disabled. A null shader is logged as "null" and then stopped by NotNull.
bool PostEffectBase::CheckShader(Shader* shader)
{
    Debug::Log(PostEffectBaseStr("The shader " + TextOf(shader) + " of the image effect " + TextOf(this) +
                                 " is an old one; use the effect's current shader."));
    if (!pravik::NotNull(shader)->get_isSupported())
        NotSupported();
    return false;
}

void PostEffectBase::NotSupported()
{
    set_enabled(false);
    isSupported = false;
}

void PostEffectBase::ReportAutoDisable()
{
    Debug::LogWarning(PostEffectBaseStr("The image effect " + TextOf(this) +
                                        " is switched off: this device cannot run it."));
}

// Clears an earlier failure, so enabling the component again gives it another try; the next
// CheckSupport measures the device afresh.
void PostEffectBase::OnEnable()
{
    isSupported = true;
}

void PostEffectBase::Start()
{
    CheckResources();
}

// Destination and material must not be null. The destination is still the active render texture on
// return, whereas the matrix is restored by the Push/Pop pair.
void PostEffectBase::DrawBorder(RenderTexture* destination, Material* material)
{
    RenderTexture::set_active(destination);
    GL::PushMatrix();
    GL::LoadOrtho();
    // LoadOrtho maps the target to the unit square, so one pixel is 1 / size: at a width of 200, w
    // is 0.005 and the right strip runs from 0.995 to 1.
    const float w = 1.0f / static_cast<float>(pravik::NotNull(destination)->get_width());
    const float h = 1.0f / static_cast<float>(destination->get_height());
    // x1, y1, x2, y2 of the left, right, top and bottom strips.
    const float strips[4][4] = {
        {0.0f, 0.0f, w, 1.0f},
        {1.0f - w, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 1.0f, h},
        {0.0f, 1.0f - h, 1.0f, 1.0f},
    };
    constexpr float kDepth = 0.1f;
    for (int32_t pass = 0; pass < pravik::NotNull(material)->get_passCount(); ++pass)
    {
        // The pass has to be set before Begin, so all four strips are drawn again for each pass.
        material->SetPass(pass);
        GL::Begin(GL::QUADS);
        for (const auto& s : strips)
        {
            // Corners go round the quad in order. The v coordinate falls from 1 to 0 while y
            // rises, and each strip spans the whole texture.
            GL::TexCoord2(0.0f, 1.0f);
            GL::Vertex3(s[0], s[1], kDepth);
            GL::TexCoord2(1.0f, 1.0f);
            GL::Vertex3(s[2], s[1], kDepth);
            GL::TexCoord2(1.0f, 0.0f);
            GL::Vertex3(s[2], s[3], kDepth);
            GL::TexCoord2(0.0f, 0.0f);
            GL::Vertex3(s[0], s[3], kDepth);
        }
        GL::End();
    }
    GL::PopMatrix();
}

} // namespace game
