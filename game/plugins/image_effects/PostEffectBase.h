#pragma once
// PostEffectBase: what every camera image effect shares. It checks what the
// device supports, prepares the effect's material from its shader, and
// switches the effect off (the camera image then passes through unchanged)
// when something is missing.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/RenderTexture.h"
#include "managed/engine/rendering/Shader.h"

namespace game
{

class PostEffectBase : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PostEffectBase, TavroEngine::PravikBehaviour)
public:
    using Material = TavroEngine::Material;
    using Shader = TavroEngine::Shader;

    void Ctor();

    bool CheckSupport() { return CheckSupport(false); }
    bool CheckSupport(bool needDepth);
    bool CheckSupport(bool needDepth, bool needHdr);
    // Overridden by each effect; the base only warns.
    virtual bool CheckResources();
    // The material, made from the shader when missing or of another shader;
    // null (and the effect off) without a usable shader.
    Material* CheckShaderAndCreateMaterial(Shader* shader, Material* material);
    // The same without switching the effect off or logging.
    Material* CreateMaterial(Shader* shader, Material* material);
    bool CheckShader(Shader* shader);
    void NotSupported();
    void ReportAutoDisable();
    bool ComputeShadersUsable() const { return computeShadersUsable; }
    // One-pixel strips along the destination's four edges in every pass of
    // the material.
    void DrawBorder(TavroEngine::RenderTexture* destination, Material* material);

    virtual void OnEnable();
    virtual void Start();

    // Render-texture formats and the hide flags of a made material (not
    // saved, not unloaded with unreferenced assets).
    static constexpr int32_t kHalfFloatFormat = 2;
    static constexpr int32_t kDepthFormat = 1;
    static constexpr int32_t kComputeShaderLevel = 50;
    static constexpr int32_t kMaterialHideFlags = 52;

    bool hdrTexturesSupported;
    bool computeShadersUsable;
    bool isSupported;

protected:
    Material* MakeMaterial(Shader* shader);
};

} // namespace game
