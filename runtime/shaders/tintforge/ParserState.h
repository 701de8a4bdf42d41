#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

class ShaderErrors;

// The render state that Tintforge state commands write, as the parser keeps
// it: every numeric setting is a literal or a reference to a shader property.
// A state is pushed for each Category, SubShader and Pass, so that settings
// flow from the outside in; a finished pass keeps a copy of its state.
namespace Tintforge
{
// A literal (`property` -1) or a property reference (`value` 0). `property`
// indexes the parse tree's property-name table (ParserShader::propertyNames).
struct ParserValue
{
    float value;
    int32_t property;

    static ParserValue Literal(float v) { return ParserValue{v, -1}; }
    static ParserValue Property(int32_t index) { return ParserValue{0.0f, index}; }
    bool IsLiteral() const { return property == -1; }
    bool operator==(const ParserValue&) const = default;
};

// Four components, or one property standing for the whole colour.
struct ParserColor
{
    ParserValue rgba[4] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}};
    int32_t property = -1;
    EngineString propertyName;
};

// One set of stencil operations (general, front or back faces).
struct ParserStencilOps
{
    ParserValue pass;
    ParserValue fail;
    ParserValue zFail;
    ParserValue compare;
};
enum StencilFaces : int
{
    kStencilGeneral = 0,
    kStencilFront = 1,
    kStencilBack = 2,
};

// Vertex inputs by target slot (0 Vertex, 1 Color, 2 Normal, 3 TexCoord,
// 4..11 TexCoord0..7, 12..27 ATTR0..15), each naming the mesh channel that
// feeds it (-1 unbound).
struct ParserChannelBindings
{
    static constexpr int kTargetCount = 28;

    ParserChannelBindings();
    // With `validate`, refuses (and reports) a pair that ValidateChannelBinding rejects.
    void Bind(int source, int target, bool validate, ShaderErrors* errors);
    void MergeFrom(const ParserChannelBindings& other);

    int32_t source[kTargetCount];
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;
};

// Mesh channel of a BindChannels source name ("VERTEX", "NORMAL", "COLOR",
// "TEXCOORD", "TEXCOORD1".."TEXCOORD3", "TANGENT"; any case), else -1.
int ShaderChannelFromName(const char* name);
// Whether a mesh channel may feed a vertex input; an invalid pair adds
// "Invalid channel binding (%d to %d)" to errors (may be null).
bool ValidateChannelBinding(int source, int target, ShaderErrors* errors);

// One fixed-function texture stage ("SetTexture"); recorded and checked, not
// converted.
struct ParserTextureStage
{
    int32_t textureProperty = -1;
    int32_t colorCombiner;
    int32_t alphaCombiner;
    ParserColor constantColor;
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;

    ParserTextureStage();
};

// Packs a combiner expression. `sources` holds up to three arguments, each a
// combiner source (0..7) with bit 3 for "One -" and bit 4 marking presence.
int32_t PackCombiner(int operation, const int sources[3], int scale);
enum CombinerOperation : int
{
    kCombineSource = 0,        // a
    kCombineAdd,               // a + b
    kCombineSubtract,          // a - b
    kCombineDot3,              // a Dot3 b (removed)
    kCombineDot3RGBA,          // a Dot3rgba b (removed)
    kCombineAddSigned,         // a +- b (removed)
    kCombineLerp,              // a Lerp(s) b
    kCombineModulate,          // a * b
    kCombineModulateAdd,       // a * b + c
    kCombineModulateAddSigned, // a * b +- c (removed)
    kCombineModulateSubtract,  // a * b - c (removed)
};
constexpr int kCombinerSourcePresent = 16;
constexpr int kCombinerSourceOneMinus = 8;

struct ParserState
{
    ParserState();
    // The settings of a pass that no command touched.
    void SetDefaults();

    EngineString name; // upper case
    ParserValue zTest;
    ParserValue zWrite;
    int32_t alphaTestFunction;
    ParserValue alphaTestReference;
    ParserValue shininess;
    ParserValue cull;
    ParserValue offsetFactor;
    ParserValue offsetUnits;
    bool lighting;
    ParserValue alphaToMask;
    ParserValue blendSrc;
    ParserValue blendDst;
    ParserValue blendSrcAlpha;
    ParserValue blendDstAlpha;
    ParserValue blendOp;
    ParserValue blendOpAlpha;
    ParserValue colorMask;
    ParserColor color;
    ParserColor diffuse;
    ParserColor ambient;
    ParserColor specular;
    ParserColor emission;
    bool separateSpecular;
    ParserStencilOps stencilOps[3]; // by StencilFaces
    ParserValue stencilReadMask;
    ParserValue stencilWriteMask;
    ParserValue stencilRef;
    ParserValue fogStart;
    ParserValue fogEnd;
    ParserValue fogDensity;
    ParserColor fogColor;
    int32_t fogMode;
    int32_t gpuProgramID;
    int32_t colorMaterial;
    ParserChannelBindings channels;
    TagMap tags;
    int32_t lod;
};
} // namespace Tintforge
