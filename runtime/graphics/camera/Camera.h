#pragma once

#include <cstdint>

#include "runtime/foundation/callbacks/CallbackArray.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/renderers/ObjectReference.h"
#include "runtime/graphics/renderloop/ShadowMapCache.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/shaders/RenderTargetHelpers.h"

class CameraEventCommandBuffers;
struct CameraCullingParameters;
struct CullResults;
struct PassApplyContext;
struct RenderSurfaceBase;
class IntermediateRenderers;
class RenderLoopCamera;
struct RenderLoop;
class RenderTexture;
class Texture;
struct IndexList;
struct SceneNode;
struct AABB;

// What one camera render draws with: the view, the projection and the
// position they were taken at. Passed by value.
struct CameraRenderingParams
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// A layer mask as files store it: "BitField" {m_Bits}. A version-1 mask with
// bit 5 set also takes bits 16 to 31.
struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    static constexpr uint64_t kMinimumStreamSize = 4;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The component through which the scene is seen: the serialized view (viewport,
// projection, clear, culling mask, order, rendering path, target), the view,
// projection and culling matrices derived from it and its transform, the
// conversions between screen, viewport and world space, and the per-camera
// state of culling and rendering. Enabled cameras sit in the camera registry.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour, 20)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ClearFlags : uint32_t
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };
    enum RenderingPath : int32_t
    {
        kRenderPathUsePlayerSettings = -1,
        kRenderPathVertex = 0,
        kRenderPathForward = 1,
        kRenderPathLegacyDeferred = 2,
        kRenderPathDeferred = 3,
    };
    // The flags of a camera render, handed on to its set-up and its loop.
    enum RenderFlags : uint32_t
    {
        // Effects, flares, the GUI layer and the last command buffers run even
        // for a disabled camera.
        kRenderFlagExplicit = 1,
        kRenderFlagSetTargetAndViewport = 2,
        kRenderFlagPrepareImageFilters = 4,
        kRenderFlagStandalone = 8,
        kRenderFlagAfterOpaqueTexture = 16,
        // Neither "OnPreRender" nor "OnPostRender", no scripting delegates, no GUI layer.
        kRenderFlagNoMessages = 32,
        kRenderFlagKeepIntermediates = 64,
        kRenderFlagNoTargetCopy = 128,
    };
    static constexpr int kMaxTargetBuffers = 8;
    static constexpr int kCameraEventCount = 23;

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- serialized values
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int32_t GetRenderingPathSetting() const { return m_RenderingPath; }
    void SetRenderingPathSetting(int32_t path) { m_RenderingPath = path; }
    int32_t GetTargetTextureID() const { return m_TargetTexture.instanceID; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }

    // ---- aspect and matrices
    float GetAspect() const { return m_Aspect; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetCullingProjectionMatrix() const;
    Matrix4x4f GetCullingProjectionWithNear(float nearPlane) const;
    Matrix4x4f GetCullingProjectionWithNearFar(float nearPlane, float farPlane) const;
    Vector3f GetCameraPosition() const;
    float GetEffectiveNearPlane() const;
    float GetEffectiveFarPlane() const;
    // min(far, the quality level's shadow distance); the far plane in farPlane.
    float GetShadowDistance(float& farPlane) const;

    struct MatrixState
    {
        Matrix4x4f worldToCamera, projection, cullingProjection;
        bool implicitWorldToCamera, implicitProjection, implicitCullingMatrix;
    };
    void SaveMatrixState(MatrixState& state) const;
    void RestoreMatrixState(const MatrixState& state);

    // ---- viewport and validity
    Rectf GetPixelRect() const;
    RectInt GetPixelRectRounded() const { return RectfToRectInt(GetPixelRect()); }
    bool IsValidToRender() const;
    bool IsRendering() const { return m_IsRendering; }
    void SetIsRendering(bool rendering) { m_IsRendering = rendering; }
    int32_t GetRenderingPath() const;

    // ---- conversions (false from the ones that can fail: the result is then
    // the documented fall-back)
    CameraProjection GetCameraProjection() const;
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToWorldPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    Vector3f ViewportToCameraPoint(const Vector3f& p) const;
    Ray ScreenPointToRay(const Vector3f& p) const;
    float GetFrustumWidthAtFar() const;

    // ---- targets
    void SetTargetTexture(int32_t textureID) { SetTargetBuffersFromTexture(textureID); }
    void SetTargetBuffersFromTexture(int32_t textureID);
    // count is clamped to 0..8.
    void SetTargetBuffers(int32_t textureID, int count, RenderSurfaceBase* const* colors,
                          RenderSurfaceBase* depth, const int32_t* textures);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int index) const { return m_TargetColorBuffer[index]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    int32_t GetTargetBufferTexture(int index) const { return m_TargetBufferTextures[index]; }
    // A render texture releases its surfaces: the camera detaches from it.
    void OnRenderTextureReleased(int32_t textureID, const RenderSurfaceBase* surface);
    void OnRenderTextureDestroyed(int32_t textureID);

    // ---- per-camera state read by culling and rendering
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // At the start of every render: velocity from the last position.
    void UpdateVelocity();
    PPtr<Object> GetReplacementShader() const { return m_ReplacementShader; }
    const EngineString& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(int32_t shaderID, const char* tag);

    // "OnTransformChanged".
    void OnTransformChanged();

    // ---- rendering (CameraRendering.cpp)
    // Draws the culled view: target, matrices, the render loop, then the
    // scripts' own drawing; params may be null (taken from the camera).
    void Render(CullResults& results, PassApplyContext& context, const CameraRenderingParams* params,
                uint32_t flags);
    void RenderWithCullResults(CullResults& results, PassApplyContext& context, uint32_t flags)
    {
        Render(results, context, nullptr, flags);
    }
    void SetupRender(PassApplyContext& context, const CameraRenderingParams& params, uint32_t flags);
    void SetupRenderWithFreshParams(PassApplyContext& context, uint32_t flags);
    void DoRender(CullResults& results, uint32_t flags);
    CameraRenderingParams MakeRenderingParams() const;
    // The clear the render loops start their opaque pass with.
    void Clear(bool colorOnly);
    void RenderSkybox();
    // Stereo output needs a VR device, which this system never has.
    void RenderStereo(uint32_t) {}
    // Destroys the camera's intermediate renderers from first on.
    void ClearIntermediateRenderers(int first);
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // The texture drawn into during a render (null: the back buffer or the
    // camera's target buffers); the target texture outside a render.
    RenderTexture* GetCurrentTargetTexture() const;
    // Null: the back buffer. During a render only.
    void SetCurrentTargetTexture(RenderTexture* texture);
    bool GetEffectiveHDR() const { return m_EffectiveHDR; }
    bool NeedsIntermediateTexture() const;
    bool RendersDirectlyToBackBuffer() const;
    // Command-buffer built-in target 2 is the current render target texture
    // (its instance ID; 0 for none); the other indices are the loop's.
    int32_t GetCameraTargetForCommandBuffer(int index) const;
    // The camera's command buffers, one list per camera event.
    CameraEventCommandBuffers& GetCommandBuffers() { return *m_CommandBuffers; }
    // Runs the buffers of one camera event with the global pass context.
    void ExecuteCommandBuffers(int cameraEvent);

    // ---- renders outside the frame's camera loop (StandaloneRendering.cpp)
    // Culls and renders this camera now (flags as for Render; a replacement
    // shader with its tag, or null), leaving device and registry state as
    // they were unless flags hold kRenderFlagStandalone.
    void StandaloneRender(uint32_t flags, const Object* replacementShader, const char* replacementTag);
    // Renders the faces in faceMask (bit i: face i, +X -X +Y -Y +Z -Z) from
    // the camera's position into a readable ARGB32 or RGB24 cube map, or a
    // cube render texture; the filter (may be null) with its data narrows
    // the renderers culled for each face. False, reported, on misuse.
    bool RenderCubemap(Texture* target, uint32_t faceMask,
                       void (*filter)(const SceneNode*, const AABB*, IndexList&, void*), void* filterData);

    // ---- culling (CameraCulling.cpp)
    void Cull(CullResults& results);
    // Culls even a disabled camera; tag may be null.
    void CullWithShader(const Object* replacementShader, const char* replacementTag, CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    bool IsCulling() const { return m_IsCulling; }

private:
    void MarkViewDirty()
    {
        m_DirtyWorldToCamera = true;
        m_DirtyWorldToClip = true;
    }
    void MarkProjectionDirty()
    {
        m_DirtyProjection = true;
        m_DirtyWorldToClip = true;
    }
    void BuildProjection(Matrix4x4f& out, float nearPlane, float farPlane) const;
    bool IsRegistered() const;
    // Binds the current target (or the camera's buffers); whether the first
    // colour surface bound is the back buffer.
    bool SetActiveTargets();
    // The depth textures this render asks for (depth texture mode, soft
    // particles, deferred paths, screen-space shadows), drawn and published.
    void SetupRenderTarget(CullResults& results);
    void RenderDepthTexture(CullResults& results, PassApplyContext& context);
    void RenderDepthNormalsTexture(CullResults& results, PassApplyContext& context);
    void ReleaseDepthTextures(bool depth, bool depthNormals);
    void CleanupAfterRender(CullResults& results);
    void CreateRenderLoop();
    void DestroyRenderLoop();

    // Serialized.
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackGroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
    Rectf m_NormalizedViewPortRect{0, 0, 1, 1};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    BitField m_CullingMask{0xFFFFFFFFu};
    int32_t m_RenderingPath = kRenderPathUsePlayerSettings;
    RenderTextureReference m_TargetTexture;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    bool m_StereoMirrorMode = false;

    // Derived matrices, rebuilt lazily.
    mutable Matrix4x4f m_WorldToCameraMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_ProjectionMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_WorldToClipMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_CullingProjectionMatrix = Matrix4x4f::identity;
    mutable bool m_DirtyWorldToCamera = true;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyWorldToClip = true;
    mutable bool m_DirtyCullingProjection = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitCullingMatrix = true;
    bool m_ImplicitAspect = true;
    float m_Aspect = 1.0f;

    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    uint32_t m_DepthTextureMode = 0;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    Vector3f m_Velocity{0, 0, 0};
    Vector3f m_LastPosition{0, 0, 0};
    PPtr<Object> m_ReplacementShader;
    EngineString m_ReplacementTag;

    RenderSurfaceBase* m_TargetColorBuffer[kMaxTargetBuffers] = {};
    int32_t m_TargetColorBufferCount = 1;
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    int32_t m_TargetBufferTextures[kMaxTargetBuffers] = {};

    RenderLoopCamera* m_LoopCamera = nullptr;
    RenderLoop* m_RenderLoop = nullptr;
    ShadowMapCache m_ShadowMapCache;
    IntermediateRenderers* m_IntermediateRenderers = nullptr;
    CameraEventCommandBuffers* m_CommandBuffers = nullptr;
    int32_t m_CurrentTargetTexture = 0;
    // Temporaries held from SetupRenderTarget to the end of the render.
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;

    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_EffectiveHDR = false;
};
