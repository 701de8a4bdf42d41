#pragma once

#include <cstdint>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

// The shader parameters the engine sets itself. Each group is numbered by the
// position of a name in its table; every device keeps the current values in
// one block indexed by those numbers.

constexpr int kBuiltinPerObjectMatrixCount = 6;
constexpr int kBuiltinMatrixCount = 17;
constexpr int kBuiltinVectorCount = 118;
constexpr int kBuiltinTextureCount = 24;

// The numbers the device itself writes.
enum BuiltinMatrixParam : int32_t
{
    kShaderMatView = 0,     // "tavro_MatrixV"
    kShaderMatProj = 1,     // "glstate_matrix_projection" (the device projection)
    kShaderMatViewProj = 2, // "tavro_MatrixVP"
};

enum BuiltinVectorParam : int32_t
{
    kShaderVecLightPosition0 = 8, // "tavro_LightPosition0" .. 7
    kShaderVecProjectionParams = 38,
    kShaderVecLODFade = 60,
};

// One built-in texture, the four words of a shader texture slot (16 bytes):
// the texture, the bound texture's dimension (0 while none is bound), the
// dimension a property requires (5: any) and the property name of a default
// texture (-1 for none).
struct BuiltinTextureParam
{
    TextureID texture = 0;
    int32_t dimension = kTexDimNone;
    int32_t requiredDimension = kTexDimAny;
    int32_t defaultName = -1;
};

// The device's values of every built-in parameter (3360 bytes): the vectors,
// then the matrices (column order), then the texture entries.
struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();

    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureParam textures[kBuiltinTextureCount];

    Vector4f& GetVector(int index) { return vectors[index]; }
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
};
static_assert(sizeof(BuiltinShaderParamValues) == 3360, "the built-in block is 3360 bytes");

// Names by number; null outside the group.
const char* GetBuiltinPerObjectMatrixName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinTextureName(int index);

// Builds the sorted name lists of the four groups, with the alternative names
// of the vector and matrix groups; does nothing when they exist. Call once at
// start-up, before programs look names up.
void BuildBuiltinParamLookup();
void DestroyBuiltinParamLookup();

// Exact, case-sensitive lookups. On a match the number goes to *number (when
// given) and the answer is true; otherwise *number is left alone.
bool FindBuiltinPerObjectMatrix(const char* name, int* number);
bool FindBuiltinMatrix(const char* name, int* number);
bool FindBuiltinVector(const char* name, int* number);
bool FindBuiltinTexture(const char* name, int* number);
