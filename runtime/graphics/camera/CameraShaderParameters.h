#pragma once

#include <cstdint>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"

class Camera;
class GfxDevice;
class MeshVertexFormat;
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

// What the billboard module registers at start-up: its property names and the
// vertex layout of billboard meshes (position, a 2-float and a 4-float
// texture coordinate), cached as a mesh vertex format. Only the three vectors
// above are written; the rest is there for the shaders that read them.
struct BillboardRegistrations
{
    int32_t tangent = -1;      // "tavro_BillboardTangent"
    int32_t normal = -1;       // "tavro_BillboardNormal"
    int32_t cameraParams = -1; // "tavro_BillboardCameraParams"
    int32_t info = -1;         // "tavro_BillboardInfo"
    int32_t size = -1;         // "tavro_BillboardSize"
    static constexpr int kImageTexCoordCount = 16;
    int32_t imageTexCoords[kImageTexCoordCount] = {}; // "tavro_BillboardImageTexCoords0".."15"
    int keyword = -1;                                 // "BILLBOARD_FACE_CAMERA_POS"
    MeshVertexFormat* vertexFormat = nullptr;
};

// Registers it all (the camera library's start-up) and answers what it did.
void RegisterBillboardParameters();
const BillboardRegistrations& GetBillboardRegistrations();
