#pragma once
// OptimizedBloom: a bloom in a few blur passes at a quarter (Low) or half
// (High) of the camera image's size. Pass 1 of its shader downsamples with
// the threshold, passes 2/3 (Standard) or 4/5 (Alternate) blur in the two
// directions, pass 0 adds the blurred result to the image. At most two
// temporary textures are held at once, all released within the frame.
#include "game/plugins/image_effects/PostEffectBase.h"

namespace game
{

enum class BloomResolution : int32_t
{
    Low = 0,
    High = 1,
};
PRAVIK_ENUM(BloomResolution);

enum class BloomBlurKind : int32_t
{
    Standard = 0,
    Alternate = 1,
};
PRAVIK_ENUM(BloomBlurKind);

class OptimizedBloom final : public PostEffectBase
{
    PRAVIK_OBJECT(OptimizedBloom, PostEffectBase)
public:
    void Ctor();

    bool CheckResources() override;
    void OnDisable();
    void OnRenderImage(TavroEngine::RenderTexture* source, TavroEngine::RenderTexture* destination);

    // The shader's (blur spread, 0, threshold, intensity) and blurred-bloom
    // texture properties.
    static constexpr const char* kParameterProperty = "_Parameter";
    static constexpr const char* kBloomProperty = "_Bloom";
    static constexpr int32_t kCombinePass = 0;
    static constexpr int32_t kDownsamplePass = 1;
    static constexpr int32_t kFirstBlurPass = 2;

    float threshold; // 0 to 1.5
    float intensity; // 0 to 2.5
    float blurSize;  // 0.25 to 5.5
    BloomResolution resolution;
    int32_t blurIterations; // 1 to 4
    BloomBlurKind blurKind;
    TavroEngine::Shader* bloomShader;
    TavroEngine::Material* bloomMaterial; // made on demand, not saved
};

} // namespace game
