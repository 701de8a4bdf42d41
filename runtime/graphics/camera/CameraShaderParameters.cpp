/*
 * Fills the device's built-in shader parameter block from a camera, and derives an upright
 * billboard basis from a view matrix. Both writers reach the block through slot indices held in
 * one static table, built on first use. SetCameraShaderParams writes the view, projection, screen
 * and depth values; SetBillboardParams writes the billboard vectors and switches a keyword, and
 * the scope class can put those back. RegisterBillboardParameters fills a separate global record
 * of property names, keyword and vertex format, which holds its defaults until then.
 */
#include "runtime/graphics/camera/CameraShaderParameters.h"

#include <cmath>
#include <cstdio>

#include "runtime/foundation/math/MathConstants.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderRuntime.h"

namespace
{
// The built-in slots the camera writes, looked up once by name.
struct CameraParamSlots
{
    int worldSpaceCameraPos, projectionParams, screenParams, zBufferParams, orthoParams;
    int worldToCamera, cameraToWorld, cameraProjection, cameraInvProjection;
    int billboardNormal, billboardTangent, billboardCameraParams;

    CameraParamSlots()
    {
        FindBuiltinVector("_WorldSpaceCameraPos", &worldSpaceCameraPos);
        FindBuiltinVector("_ProjectionParams", &projectionParams);
        FindBuiltinVector("_ScreenParams", &screenParams);
        FindBuiltinVector("_ZBufferParams", &zBufferParams);
        FindBuiltinVector("tavro_OrthoParams", &orthoParams);
        FindBuiltinMatrix("_WorldToCamera", &worldToCamera);
        FindBuiltinMatrix("_CameraToWorld", &cameraToWorld);
        FindBuiltinMatrix("tavro_CameraProjection", &cameraProjection);
        FindBuiltinMatrix("tavro_CameraInvProjection", &cameraInvProjection);
        FindBuiltinVector("tavro_BillboardNormal", &billboardNormal);
        FindBuiltinVector("tavro_BillboardTangent", &billboardTangent);
        FindBuiltinVector("tavro_BillboardCameraParams", &billboardCameraParams);
    }
};

const CameraParamSlots& Slots()
{
    static const CameraParamSlots slots;
    return slots;
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = x, m.Get(1, 1) = y, m.Get(2, 2) = z;
    return m;
}

// A bottom row of exactly 0, 0, 0, 1 leaves w at 1, so there is no perspective divide. A usual
// perspective matrix has -1 at (3, 2) and fails the third test.
bool IsOrthographicProjection(const Matrix4x4f& m)
{
    return m.Get(3, 0) == 0.0f && m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) == 1.0f;
}
} // namespace

int GetBillboardFaceCameraKeyword()
{
    static const int keyword = ShaderKeywordMap::Create("BILLBOARD_FACE_CAMERA_POS");
    return keyword;
}

void SetCameraShaderParams(GfxDevice& device, const Camera& camera, PassApplyContext& context)
{
    const CameraParamSlots& slots = Slots();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    SetShaderTimeValues(-1.0f);

    const Vector3f position = camera.GetCameraPosition();
    params.GetVector(slots.worldSpaceCameraPos) = Vector4f(position.x, position.y, position.z, 0.0f);

    // The view matrix looks down negative z; the flip gives shaders positive depth in front, so a
    // point 5 units ahead goes from z -5 to 5. It comes before the inversion, so that the two
    // matrices written below stay inverses of each other.
    const Matrix4x4f worldToCamera = ScaleMatrix(1, 1, -1) * camera.GetWorldToCameraMatrix();
    Matrix4x4f cameraToWorld;
    InvertMatrixAffine(worldToCamera, cameraToWorld);
    params.GetMatrix(slots.worldToCamera) = worldToCamera;
    params.GetMatrix(slots.cameraToWorld) = cameraToWorld;

    // The scale stands on the right, so world y is mirrored before the view transform applies. The
    // name is looked up once and its index reused by later calls.
    static FastPropertyName reflection("_Reflection");
    context.globalProperties.SetMatrix(reflection.index, worldToCamera * ScaleMatrix(1, -1, 1));
    // The device derives its combined matrices when they are read.

    const float nearPlane = camera.GetEffectiveNearPlane();
    const float farPlane = camera.GetEffectiveFarPlane();
    params.GetVector(slots.projectionParams) =
        Vector4f(device.GetInvertProjection() ? -1.0f : 1.0f, nearPlane, farPlane,
                 farPlane != 0.0f ? 1.0f / farPlane : 1.0f);
    const Rectf pixels = camera.GetPixelRect();
    const float width = pixels.width, height = pixels.height;
    // z and w hold one plus the size of a pixel: 800 by 600 gives (800, 600, 1.00125, 1.00167).
    params.GetVector(slots.screenParams) = Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height);
    // Factors that turn a depth value d (0 near, 1 far) back into distance. Near 1 and far 100
    // give (-99, 100, -0.99, 1): 1 / (x * d + y) runs from 0.01 to 1 as a fraction of far, and 1 /
    // (z * d + w) from 1 to 100 in world units.
    const float ratio = farPlane / (nearPlane != 0.0f ? nearPlane : 1.0f);
    params.GetVector(slots.zBufferParams) =
        Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane);
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const float size = camera.GetOrthographicSize();
    // w is judged from the matrix itself, so a custom projection is classed by its contents. x and
    // y are written for perspective cameras too: size 5 at aspect 1.5 gives 7.5 and 5.
    params.GetVector(slots.orthoParams) =
        Vector4f(size * camera.GetAspect(), size, 0.0f, IsOrthographicProjection(projection) ? 1.0f : 0.0f);

    params.GetMatrix(slots.cameraProjection) = projection;
    Matrix4x4f inverse;
    // A perspective matrix lacks the 0, 0, 0, 1 bottom row that the affine inversion above relies
    // on, so this one needs the general inverse.
    InvertMatrixGeneral(projection, inverse);
    params.GetMatrix(slots.cameraInvProjection) = inverse;
}

void ComputeBillboardBasis(const Matrix4x4f& worldToCamera, Vector3f& tangent, Vector3f& normal, float& angle)
{
    // Row 2 of the view matrix is the camera's backward axis in world space. Turning its
    // horizontal part by a quarter gives the tangent: an identity view has backward (0, 0, 1),
    // tangent (-1, 0, 0) and normal (0, 0, 1).
    const Vector3f backward(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2));
    tangent = Vector3f(-backward.z, 0.0f, backward.x);
    // Looking almost straight up or down leaves no horizontal part to normalize, so the camera's
    // right axis from row 0 stands in.
    if (SqrMagnitude(tangent) <= 1e-6f)
        tangent = Vector3f(worldToCamera.Get(0, 0), worldToCamera.Get(0, 1), worldToCamera.Get(0, 2));
    else
        tangent = Normalize(tangent);
    normal = Normalize(Vector3f(tangent.z, 0.0f, -tangent.x));
    // atan2 answers in [-pi, pi]; negative angles move up a full turn. Tangent (-1, 0, 0) gives pi
    // / 2, while (1, 0, 0) gives -pi / 2 and ends as 3 pi / 2.
    angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += kTwoPI;
}

float SetBillboardParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params,
                         bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                         const Vector3f& cameraPosition)
{
    const int keyword = GetBillboardFaceCameraKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    Vector3f tangent, normal;
    float angle;
    ComputeBillboardBasis(worldToCamera, tangent, normal, angle);
    const CameraParamSlots& slots = Slots();
    params.GetVector(slots.billboardNormal) = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    params.GetVector(slots.billboardTangent) = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    // The angle travels in w, beside the camera position.
    params.GetVector(slots.billboardCameraParams) =
        Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle);
    return angle;
}

// Holds references only, so the keyword set and the parameter block must outlive the scope. The
// values are read here, so several calls through the scope still return to this first state.
BillboardParamsScope::BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params)
    : m_Keywords(keywords), m_Params(params),
      m_SavedKeyword(keywords.IsEnabled(GetBillboardFaceCameraKeyword()))
{
    const CameraParamSlots& slots = Slots();
    m_SavedVectors[0] = params.GetVector(slots.billboardNormal);
    m_SavedVectors[1] = params.GetVector(slots.billboardTangent);
    m_SavedVectors[2] = params.GetVector(slots.billboardCameraParams);
}

BillboardParamsScope::~BillboardParamsScope()
{
    if (!m_Changed)
        return;
    if (m_SavedKeyword)
        m_Keywords.Enable(GetBillboardFaceCameraKeyword());
    else
        m_Keywords.Disable(GetBillboardFaceCameraKeyword());
    const CameraParamSlots& slots = Slots();
    m_Params.GetVector(slots.billboardNormal) = m_SavedVectors[0];
    m_Params.GetVector(slots.billboardTangent) = m_SavedVectors[1];
    m_Params.GetVector(slots.billboardCameraParams) = m_SavedVectors[2];
}

float BillboardParamsScope::SetBillboardParams(bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                                               const Vector3f& cameraPosition)
{
    m_Changed = true;
    // The leading :: is needed: inside the class the member's name hides the free function.
    return ::SetBillboardParams(m_Keywords, m_Params, faceCameraPosition, worldToCamera, cameraPosition);
}

namespace
{
BillboardRegistrations g_Billboards;
} // namespace

void RegisterBillboardParameters()
{
    BillboardRegistrations& r = g_Billboards;
    FastPropertyName::Init(r.tangent, "tavro_BillboardTangent");
    FastPropertyName::Init(r.normal, "tavro_BillboardNormal");
    FastPropertyName::Init(r.cameraParams, "tavro_BillboardCameraParams");
    FastPropertyName::Init(r.info, "tavro_BillboardInfo");
    FastPropertyName::Init(r.size, "tavro_BillboardSize");
    for (int i = 0; i < BillboardRegistrations::kImageTexCoordCount; ++i)
    {
        char name[40];
        std::snprintf(name, sizeof(name), "tavro_BillboardImageTexCoords%d", i);
        FastPropertyName::Init(r.imageTexCoords[i], name);
    }
    r.keyword = GetBillboardFaceCameraKeyword();
    VertexChannelsLayout layout = {};
    // Byte offsets follow from the float counts: the position takes 0 to 12, the first texture
    // coordinate 12 to 20, the second 20 to 36.
    layout.channels[kVertexChannelPosition] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
    layout.channels[kVertexChannelTexCoord1] = {0, 20, kChannelFormatFloat, 4};
    r.vertexFormat = GetMeshVertexFormatManager().GetOrCreateVertexFormat(layout);
}

const BillboardRegistrations& GetBillboardRegistrations()
{
    return g_Billboards;
}
