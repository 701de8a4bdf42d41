#pragma once

#include <cstdint>

#include "runtime/foundation/math/Rectf.h"
#include "runtime/graphics/texture/Texture.h"

// What render textures ask of the cameras, which live above this library. The
// camera library installs its implementation at start-up; until then the
// interface's own answers hold: no camera is current, and none holds a
// surface or texture.
class IRenderTextureCameras
{
public:
    struct CurrentCamera
    {
        Rectf pixelRect;  // the camera's viewport in pixels
        Rectf renderRect; // what the camera renders into (its intermediate target's size)
        bool rendering = false;
        bool hdr = false;
    };
    virtual ~IRenderTextureCameras() = default;
    // False when no camera is current.
    virtual bool GetCurrentCamera(CurrentCamera&) { return false; }
    // Every camera drops its reference to a surface that goes away.
    virtual void SurfaceDestroyed(RenderSurface*, class RenderTexture*) {}
    // Every camera that targets the texture falls back to the back buffer.
    virtual void TextureReleased(class RenderTexture*) {}
};
// The installed implementation (the interface's own when none is); null
// restores the interface's own. The caller keeps ownership.
IRenderTextureCameras& GetRenderTextureCameras();
void SetRenderTextureCameras(IRenderTextureCameras* cameras);

// How RenderTexture::SetActive binds a target; any of them together.
enum class RenderTargetFlags : uint32_t
{
    kNone = 0,
    kKeepViewport = 1,
    // Handed on to the set-up as its flag 8, which no device of this system reads.
    kSetupFlag8 = 2,
    kDontLoadColor = 4,
    // The depth need not be loaded, and bound multisampled textures resolve
    // even when they stay bound.
    kDontLoadDepth = 8,
    // The device binds the set-up even when it is the one already bound.
    kForceRebind = 16,
};
constexpr RenderTargetFlags operator|(RenderTargetFlags a, RenderTargetFlags b)
{
    return RenderTargetFlags(uint32_t(a) | uint32_t(b));
}
constexpr bool HasFlag(RenderTargetFlags flags, RenderTargetFlags flag)
{
    return (uint32_t(flags) & uint32_t(flag)) != 0;
}

// A texture the device renders into. It holds the description of its surfaces
// and, once created, the device surfaces: colour, for multisampled textures
// without automatic resolve a resolve surface, and depth. Creation is lazy
// and checked against the device; the description can only change before it.
// Main thread.
class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    int64_t GetAdditionalMemorySize() const override;

    TextureDimension GetDimension() const override { return TextureDimension(m_Dimension); }
    int GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, BlitMode, bool, int) const override { return false; }

    // --- creation and release ---
    // True when created or already created; every refusal is reported.
    bool Create();
    // Makes the back buffer active first when this texture is.
    void Release();
    void DestroySurfaces();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Null without render-texture support, for null or when creation fails.
    static RenderTexture* EnsureCreated(RenderTexture* texture);
    // Makes the back buffer active and releases every render texture (after a
    // lost device context).
    static void ReleaseAll();

    // --- description; refused once created ---
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    void SetMipMap(bool mipMap);
    void SetAutoGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetShadowSamplingMode(int mode);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetDepthSurfaceHint(bool hint) { m_DepthSurfaceHint = hint; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetDepthSurfaceHint() const { return m_DepthSurfaceHint; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }
    bool DepthSurfaceHasTexture() const { return m_DepthSurfaceHasTexture; }
    RenderSurface* GetColorSurface() const { return m_ColorSurface; }
    RenderSurface* GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurface* GetDepthSurface() const { return m_DepthSurface; }

    // b, where the device has mipmapped render textures (and, for volumes,
    // mipmapped volume render textures).
    bool GetEffectiveMipMap(bool mipMap) const;
    void UpdateTexelSizeAndMipCount(bool useMips);

    // --- the active render target ---
    // Null is the back buffer; face -1 none.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1,
                          RenderTargetFlags flags = RenderTargetFlags::kNone);
    static bool SetActiveSurfaces(int count, RenderSurface* const* colorSurfaces, RenderSurface* depthSurface,
                                  RenderTexture* const* textures, int mipLevel, int face,
                                  RenderTargetFlags flags);
    static bool ActivateRenderTargetSetup(RenderTargetSetup& setup, RenderTexture* const* textures,
                                          RenderTargetFlags flags);
    static RenderTexture* GetActive(int index = 0);
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the active target into this texture.
    void GrabPixels(int x, int y, int width, int height);
    static void DiscardSurfaceContents(RenderTexture* texture, bool discardColor, bool discardDepth);
    void DiscardSurfaceContentsIfCreated(bool discardColor, bool discardDepth);
    void DiscardAllContents();
    // Rendered-into textures keep a positive texel height, grabbed ones a
    // negative one (where render targets are flipped).
    void CorrectVerticalTexelSize(bool renderedInto);

    // Bytes a description takes on the device (without the sample count).
    static int64_t CalculateRenderTextureMemorySize(int width, int height, int volumeDepth, int colorFormat,
                                                    int depthFormat, int dimension, bool mipMap);
    // The head of the list of every loaded or created render texture.
    static RenderTexture* GetFirst();
    RenderTexture* GetNextInList() const { return m_Next; }

    static void InitializeClass();
    static void CleanupClass();

private:
    void Link();
    void Unlink();
    bool RefuseWhenCreated(const char* message) const;

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = kTexDim2D;
    int32_t m_ShadowSamplingMode = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_DepthSurfaceHint = false;
    TextureID m_DepthTextureID = 0;
    RenderSurface* m_ColorSurface = nullptr;
    RenderSurface* m_ResolveSurface = nullptr;
    RenderSurface* m_DepthSurface = nullptr;
    int32_t m_RegisteredMemorySize = 0;
    RenderTexture* m_Previous = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;
    bool m_DepthSurfaceHasTexture = false;
    bool m_Reported3DTarget = false;
};

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
