#pragma once

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"

class Camera;
class GfxDevice;
struct BuiltinShaderParamValues;
struct PassApplyContext;
struct ShaderKeywordSet;

// Writes the built-in parameters that describe the camera into the device's
// block: position, view and inverse view, projection parameters, screen and
// depth-buffer parameters, the orthographic parameters and the camera
// projection with its inverse; sets "_Reflection" on the pass context.
void SetCameraShaderParams(GfxDevice& device, const Camera& camera, PassApplyContext& context);

// The camera-facing billboard basis from the view matrix: sets or clears
// "BILLBOARD_FACE_CAMERA_POS", writes "tavro_BillboardNormal",
// "tavro_BillboardTangent" and "tavro_BillboardCameraParams" and returns the
// billboard angle in [0, 2 pi).
float SetBillboardParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params,
                         bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                         const Vector3f& cameraPosition);

// The billboard basis alone: tangent and normal (w 0) and the angle.
void ComputeBillboardBasis(const Matrix4x4f& worldToCamera, Vector3f& tangent, Vector3f& normal,
                           float& angle);

// Saves the face-camera keyword and the three billboard vectors; restores them
// on destruction when SetBillboardParams went through the scope.
class BillboardParamsScope
{
public:
    BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params);
    ~BillboardParamsScope();
    BillboardParamsScope(const BillboardParamsScope&) = delete;
    BillboardParamsScope& operator=(const BillboardParamsScope&) = delete;

    float SetBillboardParams(bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                             const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Params;
    bool m_SavedKeyword;
    Vector4f m_SavedVectors[3];
    bool m_Changed = false;
};

// The keyword's index (registered on first use).
int GetBillboardFaceCameraKeyword();
