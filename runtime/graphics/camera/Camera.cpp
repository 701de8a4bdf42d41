/*
 * Holds a camera's settings and derives from them, its transform and its target the matrices,
 * pixel rectangle and space conversions used for culling and drawing. Setters store a value and
 * raise dirty flags; the const getters rebuild a cached matrix when it is next asked for. An
 * implicit flag says whether a matrix or the aspect follows the settings or was set explicitly,
 * and an explicit one is left alone until its reset. A change of target also refreshes an implicit
 * aspect and re-enters a registered camera in the registry.
 */
#include "runtime/graphics/camera/Camera.h"

#include <cmath>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/camera/LODGroupManager.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// CheckConsistency applies both limits; the setters for the planes do not.
constexpr float kMinimumPerspectiveNear = 0.01f;
constexpr float kMinimumPlaneGap = 0.01f;

// The unchecked cast relies on the handler being registered for Camera::kClassID, as
// CameraClassInitialize does.
void CameraOnTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

void CameraClassInitialize()
{
    // Must name the field exactly as Camera::Transfer does, or data under the former name finds no
    // match.
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
    AddMessageHandler(Camera::kClassID, kOnTransformChanged, &CameraOnTransformChanged,
                      MessageIdentifier::kIntParameter);
    RegisterCameraKeywords();
}

// Files store the viewport as a version-2 "Rectf".
struct ViewportRect
{
    // A reference, so reading through this wrapper fills the camera's own rectangle with no copy
    // back.
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        rect.Transfer(transfer);
    }
};

bool Finite(float v)
{
    return std::isfinite(v);
}

} // namespace

template <class TransferFunction> void BitField::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    // For example a version-1 mask of 0x21 becomes 0xFFFF0021, while 0x01 has bit 5 clear and
    // stays as it is. Writing never alters the mask.
    if constexpr (TransferFunction::IsReading())
        if (transfer.FieldVersionEquals(1) && (m_Bits & (1u << 5)) != 0)
            m_Bits |= 0xFFFF0000u;
}

IMPLEMENT_OBJECT_CLASS(Camera, &CameraClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

// Every camera owns its render loop and its list of intermediate renderers
// for the whole of its life.
Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ReplacementTag(),
      m_IntermediateRenderers(TavroNew<IntermediateRenderers>(kMemRenderer)),
      m_CommandBuffers(TavroNew<CameraEventCommandBuffers>(kMemRenderer, kCameraEventCount))
{
    // Runs after the initializer list, so the intermediate renderers and command buffer lists
    // already exist when the loop is made.
    CreateRenderLoop();
}

Camera::~Camera()
{
    TavroDelete(m_IntermediateRenderers, kMemRenderer);
    DestroyRenderLoop();
    TavroDelete(m_CommandBuffers, kMemRenderer);
}

// The order of these calls, the names and the Align calls after the bools together form the stored
// layout, so reading and writing share this one function. The aspect, the sort modes, the matrices
// and their flags are not stored; the matrices and an implicit aspect are derived again after
// loading.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 0x800);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 0x800);
    // Wrapped so that the rectangle is stored under the version that ViewportRect sets.
    ViewportRect viewport{m_NormalizedViewPortRect};
    transfer.Transfer(viewport, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
INSTANTIATE_OBJECT_TRANSFER(Camera)

// ---- lifecycle

void Camera::Reset()
{
    // The culling mask, target texture, occlusion culling and stereo values are not touched here,
    // nor are the implicit flags: a matrix set explicitly stays in force after a reset.
    Super::Reset();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    // The fields above were assigned without their setters, so the flags must be raised by hand.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyCullingProjection = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < kRenderPathUsePlayerSettings)
        m_RenderingPath = kRenderPathUsePlayerSettings;
    if (m_RenderingPath > kRenderPathDeferred)
        m_RenderingPath = kRenderPathDeferred;
    // An orthographic camera may keep a zero or negative near plane; a perspective one would
    // divide by it.
    if (!m_Orthographic && m_NearClip < kMinimumPerspectiveNear)
        m_NearClip = kMinimumPerspectiveNear;
    // Comes after the near plane is settled because it builds on it: a perspective camera with
    // both planes at 0 ends with near 0.01 and far 0.02. A NaN plane passes both comparisons
    // unchanged and is turned away by IsValidToRender.
    if (m_FarClip < m_NearClip + kMinimumPlaneGap)
        m_FarClip = m_NearClip + kMinimumPlaneGap;
}

bool Camera::IsRegistered() const
{
    // True implies that the registry exists, which SetTargetBuffers relies on when it uses its
    // registry pointer without another null check.
    CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr && registry->Contains(*this);
}

void Camera::AddToManager()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->AddCamera(*this);
    // The screen or target may have changed size while the camera was out of the registry.
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the current position keeps the first UpdateVelocity from reporting the
    // distance moved while disabled as speed.
    m_LastPosition = GetCameraPosition();
    m_Velocity = Vector3f::zero;
}

void Camera::RemoveFromManager()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCamera(*this);
}

void Camera::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    if ((awakeMode & 1) == 0 && IsRegistered())
    {
        // The depth may have changed: take the camera's place again.
        GetCameraRegistry().RemoveCamera(*this);
        GetCameraRegistry().AddCamera(*this);
    }
    // Loading writes the fields directly, past the setters, so the cached view and projection have
    // to be marked stale here.
    MarkViewDirty();
    MarkProjectionDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::ReleaseOnMainThread()
{
    // Empties the lists only; the container itself lives until the destructor.
    m_CommandBuffers->RemoveAll();
    if (RenderTexture* texture = PPtr<RenderTexture>(m_TargetTexture.instanceID).Get())
        texture->Release();
    RemoveCameraFromLODGroupManagers(*this);
    Super::ReleaseOnMainThread();
}

void Camera::OnTransformChanged()
{
    // The projection does not depend on the transform, so its cache stays valid.
    MarkViewDirty();
}

// ---- setters

void Camera::SetNear(float value)
{
    // The value is stored unclamped, as in the setters that follow; IsValidToRender is what
    // refuses unusable planes or sizes. While the projection is explicit, the new value does not
    // show in it until ResetProjectionMatrix.
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFieldOfView(float value)
{
    m_FieldOfView = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // On a 1920x1080 target, narrowing a full viewport to half width takes an implicit aspect from
    // about 1.78 to 960/1080, about 0.89.
    if (m_ImplicitAspect)
        ResetAspect();
}

// Pins the aspect: later changes of viewport or target leave it alone until ResetAspect.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    // Uses the clipped pixel rectangle, so a viewport partly off the target takes the shape of its
    // visible part. A zero height gives 1 instead of a division by zero.
    Rectf r = GetPixelRect();
    m_Aspect = r.height != 0.0f ? r.width / r.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The array parameter is really a pointer, so the caller must supply all 32 values; the
    // compiler does not check it.
    for (int i = 0; i < 32; ++i)
        m_LayerCullDistances[i] = distances[i];
}

void Camera::SetReplacementShader(int32_t shaderID, const char* tag)
{
    m_ReplacementShader = PPtr<Object>(shaderID);
    m_ReplacementTag = tag != nullptr ? tag : "";
}

// ---- matrices

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    // The view's own dirty flag needs no change, since GetWorldToCameraMatrix ignores it while the
    // matrix is explicit. The product with the projection must still be rebuilt.
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    // The cache still holds the explicit matrix, so without this the getter would go on returning
    // it.
    MarkViewDirty();
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // Nonzero terms here make clip depth depend on x or y, which means a tilted near plane. Such a
    // matrix is used for drawing only, and culling keeps the matrix and the implicit flag it had.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_CullingProjectionMatrix = matrix;
        m_ImplicitCullingMatrix = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    // Culling returns to the settings along with the projection, because SetProjectionMatrix may
    // have replaced both.
    m_ImplicitProjection = true;
    m_ImplicitCullingMatrix = true;
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtyCullingProjection = true;
}

void Camera::BuildProjection(Matrix4x4f& out, float nearPlane, float farPlane) const
{
    // The orthographic size is half the view's height: size 5 with aspect 2 spans -10 to 10 across
    // and -5 to 5 up. The field of view is unused in that case, and the size is unused in
    // perspective.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ImplicitWorldToCamera && m_DirtyWorldToCamera)
    {
        // Without a game object or transform the view is taken from the origin with no rotation.
        Vector3f position(0, 0, 0);
        Quaternionf rotation = Quaternionf::identity;
        if (GameObject* gameObject = GetGameObjectPtr())
            if (Transform* transform = gameObject->FindTransform())
                transform->GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        // The transform looks along +Z but camera space looks along -Z, hence the mirrored axis:
        // for a camera at the origin without rotation, a point at (0, 0, 10) lands at z = -10.
        // Only position and rotation enter, so the transform's scale does not affect the view.
        m_WorldToCameraMatrix = flip * inverse;
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ImplicitProjection && m_DirtyProjection)
    {
        BuildProjection(m_ProjectionMatrix, m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // The first flag is raised together with the other two. It stays up when GetProjectionMatrix
    // or GetWorldToCameraMatrix has already rebuilt its own matrix and lowered its own flag, so
    // the product does not miss that change.
    if (m_DirtyWorldToClip || (m_ImplicitWorldToCamera && m_DirtyWorldToCamera) ||
        (m_ImplicitProjection && m_DirtyProjection))
    {
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    // Inverts the view matrix in force rather than reading the transform, so an explicit view is
    // honoured.
    InvertMatrixGeneral(GetWorldToCameraMatrix(), out);
    return out;
}

const Matrix4x4f& Camera::GetCullingProjectionMatrix() const
{
    if (m_ImplicitCullingMatrix && (m_DirtyCullingProjection || m_DirtyProjection))
    {
        BuildProjection(m_CullingProjectionMatrix, m_NearClip, m_FarClip);
        m_DirtyCullingProjection = false;
    }
    return m_CullingProjectionMatrix;
}

Matrix4x4f Camera::GetCullingProjectionWithNear(float nearPlane) const
{
    Matrix4x4f out;
    if (m_ImplicitCullingMatrix)
    {
        GetCullingProjectionMatrix();
        BuildProjection(out, nearPlane, m_FarClip);
        return out;
    }
    // The explicit matrix's extents at the camera's near plane, moved to the
    // asked near plane.
    Matrix4x4f inverse;
    const Matrix4x4f& explicitMatrix = m_CullingProjectionMatrix;
    // A matrix that cannot be inverted gives no corners to work from and is returned as it is,
    // with its own near plane.
    if (!InvertMatrixGeneral(explicitMatrix, inverse))
        return explicitMatrix;
    Vector3f lowLeft, upRight;
    // Takes two opposite corners of the near plane, at clip depth -1, back into camera space.
    // Points in front have negative z there, so the plane's distance is -z.
    ProjectPointWithDivide(inverse, Vector3f(-1, -1, -1), lowLeft);
    ProjectPointWithDivide(inverse, Vector3f(1, 1, -1), upRight);
    float cameraNear = -lowLeft.z;
    // Perspective extents grow in proportion to distance: a half-width of 0.2 at near 0.3 becomes
    // 0.4 at 0.6. Orthographic extents are the same at every depth and are used unscaled.
    float scale = cameraNear != 0.0f ? nearPlane / cameraNear : 1.0f;
    if (m_Orthographic)
        out.SetOrtho(lowLeft.x, upRight.x, lowLeft.y, upRight.y, nearPlane, m_FarClip);
    else
        out.SetFrustum(lowLeft.x * scale, upRight.x * scale, upRight.y * scale, lowLeft.y * scale, nearPlane,
                       m_FarClip);
    return out;
}

Matrix4x4f Camera::GetCullingProjectionWithNearFar(float nearPlane, float farPlane) const
{
    Matrix4x4f out;
    // Builds from the camera's settings even when an explicit culling matrix is set, unlike
    // GetCullingProjectionWithNear.
    BuildProjection(out, nearPlane, farPlane);
    return out;
}

Vector3f Camera::GetCameraPosition() const
{
    // Reads the transform, so an explicit view matrix does not move the reported position.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            return transform->GetPosition();
    return Vector3f::zero;
}

float Camera::GetEffectiveNearPlane() const
{
    if (m_ImplicitProjection)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    // The plane distance is read from the matrix only when its upper 3x3 part is diagonal. A
    // tilted or off-centre projection falls back to the stored near plane.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && m.Get(r, c) != 0.0f)
                return m_NearClip;
    // The near plane is the fourth row plus the third. For near 1 and far 3 the z terms are -1 and
    // -2 and the constants 0 and -3, giving n.z = -3 and a distance of 3 / 3 = 1.
    Vector3f n(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(n);
}

float Camera::GetEffectiveFarPlane() const
{
    if (m_ImplicitProjection)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && m.Get(r, c) != 0.0f)
                return m_FarClip;
    // The far plane is the fourth row minus the third. With the same near 1 and far 3, n.z = -1 +
    // 2 = 1 and the constant is 0 + 3, giving 3.
    Vector3f n(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(n);
}

float Camera::GetShadowDistance(float& farPlane) const
{
    farPlane = m_FarClip;
    const QualitySetting* level = GetCurrentQualityLevel();
    // With no quality level the distance is 0, unless the far plane is lower still.
    float quality = level != nullptr ? level->shadowDistance : 0.0f;
    return std::fmin(m_FarClip, quality);
}

void Camera::SaveMatrixState(MatrixState& state) const
{
    // Goes through the getters so that pending rebuilds happen first and the saved copies are
    // current.
    state.worldToCamera = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.cullingProjection = GetCullingProjectionMatrix();
    state.implicitWorldToCamera = m_ImplicitWorldToCamera;
    state.implicitProjection = m_ImplicitProjection;
    state.implicitCullingMatrix = m_ImplicitCullingMatrix;
}

void Camera::RestoreMatrixState(const MatrixState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_CullingProjectionMatrix = state.cullingProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera;
    m_ImplicitProjection = state.implicitProjection;
    m_ImplicitCullingMatrix = state.implicitCullingMatrix;
    // Raising every flag is harmless to restored explicit matrices, whose getters ignore them, and
    // makes the implicit ones follow the present settings and transform instead of the saved
    // copies.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyCullingProjection = true;
}

// ---- viewport and validity

Rectf Camera::GetPixelRect() const
{
    int32_t width = 0, height = 0;
    // The size comes from the first source available: the target texture, the first colour buffer,
    // a nonzero display whose size can be had, then the screen.
    if (RenderTexture* texture = PPtr<RenderTexture>(m_TargetTexture.instanceID).Get())
    {
        width = texture->GetWidth();
        height = texture->GetHeight();
    }
    else
    {
        if (m_TargetColorBuffer[0] != nullptr)
        {
            width = m_TargetColorBuffer[0]->width;
            height = m_TargetColorBuffer[0]->height;
        }
        else if (!(m_TargetDisplay != 0 && GetDisplaySize(m_TargetDisplay, width, height)))
        {
            GetScreenSize(width, height);
        }
    }
    const float w = float(width), h = float(height);
    const Rectf& v = m_NormalizedViewPortRect;
    float x0 = v.x * w, y0 = v.y * h;
    // The far edges are computed before the near ones are clamped, so clipping does not shift the
    // rectangle. On a width of 800, x = -0.25 with width 0.5 spans -200 to 200 and yields 0 to
    // 200; clamping first would give 0 to 400.
    float x1 = x0 + v.width * w, y1 = y0 + v.height * h;
    x0 = std::fmax(x0, 0.0f);
    y0 = std::fmax(y0, 0.0f);
    x1 = std::fmin(x1, w);
    y1 = std::fmin(y1, h);
    // A viewport wholly off the target would come out negative in size; it becomes empty instead.
    return Rectf(x0, y0, std::fmax(x1 - x0, 0.0f), std::fmax(y1 - y0, 0.0f));
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // Written as a negated test so that NaN, which fails every comparison, is refused too. The
    // next test does the same and asks that the viewport overlap the unit square.
    if (!(v.width > 1e-5f && v.height > 1e-5f))
        return false;
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    // NaN and infinite planes make a camera unfit as well as reversed ones.
    if (!Finite(m_NearClip) || !Finite(m_FarClip) || !(m_FarClip > m_NearClip))
        return false;
    // The magnitude is tested, so a negative size or field of view passes while one near zero,
    // which would flatten the projection, does not. Only perspective demands a near plane above
    // zero.
    if (m_Orthographic)
        return Finite(m_OrthographicSize) && std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && Finite(m_FieldOfView) && std::fabs(m_FieldOfView) >= 1e-6f;
}

int32_t Camera::GetRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // Without player settings the choice is forward.
        path = settings != nullptr ? settings->GetMobileRenderingPath() : int32_t(kRenderPathForward);
    }
    // These two paths need none of the capabilities tested below and are returned at once.
    if (path == kRenderPathVertex || path == kRenderPathForward)
        return path;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (path == kRenderPathLegacyDeferred && !caps.hasPrePassLighting)
        return kRenderPathForward;
    if (path == kRenderPathDeferred && !caps.hasDeferredShading)
        return kRenderPathForward;
    // What is left falls back to forward for an orthographic camera, a device that cannot render
    // to textures, or a projection with a tilted near plane, the same two terms
    // SetProjectionMatrix looks at.
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (m_Orthographic || !caps.hasRenderToTexture || projection.Get(2, 0) != 0.0f ||
        projection.Get(2, 1) != 0.0f)
        return kRenderPathForward;
    return path;
}

void Camera::UpdateVelocity()
{
    Vector3f position = GetCameraPosition();
    const TimeManager* time = GetTimeManagerPtr();
    float inverse = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Moving 2 units with an inverse frame time of 50 gives a speed of 100. A second call before
    // the camera moves again gives zero, because the last position is overwritten below; without a
    // time manager the velocity is zero as well.
    m_Velocity = (position - m_LastPosition) * inverse;
    m_LastPosition = position;
}

// ---- conversions

CameraProjection Camera::GetCameraProjection() const
{
    CameraProjection projection;
    // Everything is taken through the getters, so the conversions that use this see the latest
    // settings, explicit matrices included.
    projection.worldToClip = GetWorldToClipMatrix();
    projection.worldToCamera = GetWorldToCameraMatrix();
    projection.cameraToWorld = GetCameraToWorldMatrix();
    projection.projection = GetProjectionMatrix();
    projection.viewport = GetPixelRectRounded();
    return projection;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    Vector3f out;
    // The leading :: is needed because the member of the same name hides the free function.
    const bool projected = ::WorldToScreenPoint(GetCameraProjection(), p, out);
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    Rectf rect = GetPixelRect();
    Vector3f screen = WorldToScreenPoint(p);
    // Scales the position inside the pixel rectangle to 0..1; z is passed on unscaled.
    return Vector3f((screen.x - rect.x) / rect.width, (screen.y - rect.y) / rect.height, screen.z);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p, bool* ok) const
{
    Vector3f out;
    const bool unprojected = ::ScreenToWorldPoint(GetCameraProjection(), p, out);
    if (ok != nullptr)
        *ok = unprojected;
    return out;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    Rectf rect = GetPixelRect();
    return Vector3f((p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    Rectf rect = GetPixelRect();
    return Vector3f(rect.x + p.x * rect.width, rect.y + p.y * rect.height, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const
{
    // Goes by way of the screen: the first step keeps z, so p.z is the depth ScreenToWorldPoint
    // receives.
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p) const
{
    Vector3f ndc(p.x * 2.0f - 1.0f, p.y * 2.0f - 1.0f, 2.0f * (p.z - m_NearClip) / m_FarClip - 1.0f);
    Matrix4x4f inverse;
    InvertMatrixGeneral(GetProjectionMatrix(), inverse);
    Vector3f out;
    // If the divide fails, x and y become 0, but z is still the depth that was passed in.
    if (!ProjectPointWithDivide(inverse, ndc, out))
        out = Vector3f::zero;
    out.z = p.z;
    return out;
}

Ray Camera::ScreenPointToRay(const Vector3f& p) const
{
    bool ok = false;
    Vector3f nearPoint = ScreenToWorldPoint(Vector3f(p.x, p.y, m_NearClip), &ok);
    // When the point cannot be taken back to the world, the ray starts at the camera and points
    // along world +Z, whatever way the camera faces.
    if (!ok)
        return Ray{GetCameraPosition(), Vector3f(0, 0, 1)};
    // Orthographic rays are parallel, so one direction serves every pixel: the negated Z axis,
    // since the camera looks along its own -Z.
    if (m_Orthographic)
        return Ray{nearPoint, -NormalizeSafe(GetCameraToWorldMatrix().GetAxisZ())};
    // A second point 1000 units deeper under the same pixel gives the direction; with near 0.3 it
    // lies at depth 1000.3.
    Vector3f farPoint = ScreenToWorldPoint(Vector3f(p.x, p.y, m_NearClip + 1000.0f), &ok);
    if (!ok)
        return Ray{GetCameraPosition(), Vector3f(0, 0, 1)};
    return Ray{nearPoint, NormalizeSafe(farPoint - nearPoint)};
}

float Camera::GetFrustumWidthAtFar() const
{
    Rectf rect = GetPixelRect();
    // Measures between the two corners at the rectangle's lower y, taken to the far plane's depth.
    Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    Vector3f right = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(right - left);
}

// ---- targets

void Camera::SetTargetBuffersFromTexture(int32_t textureID)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Only ID 0 stands for the back buffer. For a texture, or with no device, the surfaces stay
    // null and the texture is known by its ID alone.
    if (textureID == 0 && GfxDeviceExists())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffers(textureID, 1, &color, depth, &textureID);
}

void Camera::SetTargetBuffers(int32_t textureID, int count, RenderSurfaceBase* const* colors,
                              RenderSurfaceBase* depth, const int32_t* textures)
{
    // A count of -1 becomes 0 and 12 becomes 8, which keeps the loops below within the fixed
    // arrays.
    count = count < 0 ? 0 : (count > kMaxTargetBuffers ? kMaxTargetBuffers : count);
    if (textureID == m_TargetTexture.instanceID)
    {
        bool unchanged = count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
        for (int i = 0; i < count && unchanged; ++i)
            unchanged = colors[i] == m_TargetColorBuffer[i];
        // Naming the same texture again changes nothing, even with other surfaces. With ID 0 the
        // surfaces are the only thing that tells targets apart, so they must all match.
        if (textureID != 0 || unchanged)
            return;
    }
    CameraRegistry* registry = GetCameraRegistryPtr();
    // This and hadTexture describe the state before the change, so they are read before the fields
    // are overwritten.
    const bool wasCurrent = registry != nullptr && registry->GetCurrentCameraID() == GetInstanceID();
    const bool hadTexture = m_TargetTexture.instanceID != 0 || m_TargetBufferTextures[0] != 0;

    m_TargetTexture.instanceID = textureID;
    for (int i = 0; i < kMaxTargetBuffers; ++i)
    {
        m_TargetColorBuffer[i] = i < count ? colors[i] : nullptr;
        // Slots past count are cleared, so no surface or texture of the former target lingers;
        // textures may be null and then counts as all zeros.
        m_TargetBufferTextures[i] = i < count && textures != nullptr ? textures[i] : 0;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    // Has to follow the assignments, because GetPixelRect takes its size from the new target.
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsRegistered())
    {
        // Entered again only once the new target is in place, so the registry sees the camera with
        // it.
        registry->RemoveCamera(*this);
        registry->AddCamera(*this);
    }
    const bool hasTexture = m_TargetTexture.instanceID != 0 || m_TargetBufferTextures[0] != 0;
    // The camera is made current again only if it was so before and has gone from no texture to
    // one.
    if (wasCurrent && !hadTexture && hasTexture)
        registry->SetCurrentCameraID(GetInstanceID());
}

void Camera::OnRenderTextureReleased(int32_t textureID, const RenderSurfaceBase* surface)
{
    // A null surface matches nothing; otherwise every camera with an unset buffer would count as
    // using it.
    bool targetSurface = surface != nullptr && surface == m_TargetDepthBuffer;
    for (int i = 0; i < m_TargetColorBufferCount && !targetSurface; ++i)
        targetSurface = surface != nullptr && m_TargetColorBuffer[i] == surface;
    const bool targetTexture = textureID != 0 && textureID == m_TargetTexture.instanceID;
    if (!targetSurface && !targetTexture)
        return;
    // Drops all the surface pointers, not just the matching one, and the count returns to its
    // initial 1.
    for (int i = 0; i < kMaxTargetBuffers; ++i)
    {
        m_TargetColorBuffer[i] = nullptr;
        m_TargetBufferTextures[i] = 0;
    }
    m_TargetDepthBuffer = nullptr;
    m_TargetColorBufferCount = 1;
    if (targetSurface && m_TargetTexture.instanceID == 0)
        ErrorStringObject(
            "Releasing render texture whose render buffer is set as Camera's target buffer with "
            "Camera.SetTargetBuffers!",
            GetInstanceID());
    if (targetTexture)
    {
        // The texture's ID is still in m_TargetTexture here, so 0 counts as a change and
        // SetTargetBuffers runs in full, refreshing the aspect and the registry entry.
        SetTargetBuffersFromTexture(0);
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
    }
}

void Camera::OnRenderTextureDestroyed(int32_t textureID)
{
    // With no surface to compare, only a camera whose target texture has this ID detaches.
    OnRenderTextureReleased(textureID, nullptr);
}
