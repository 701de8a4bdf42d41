/*
 * Supplies the parser's render state with starting values, defaults, vertex channel bindings and
 * packed texture combiners. A ParserState begins with zero literals, and SetDefaults then writes
 * the settings of an untouched pass. For bindings, ShaderChannelFromName turns a name into a mesh
 * channel, Bind checks the pair if asked and records it in a table with two masks, and MergeFrom
 * lays one such table over another.
 */
#include "runtime/shaders/tintforge/ParserState.h"

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

namespace Tintforge
{
namespace
{
// The property of -1 makes this the number 0 and not a reference to property 0.
constexpr ParserValue kZero = {0.0f, -1};

// The order must match MeshChannel, because ShaderChannelFromName returns the index: "TEXCOORD1"
// gives 4 and "TANGENT" gives 7.
constexpr const char* kMeshChannelNames[] = {
    "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT",
};

enum ChannelTarget : int
{
    kTargetVertex = 0,
    kTargetColor = 1,
    kTargetNormal = 2,
    kTargetTexCoord = 3,
    kTargetLastTexCoord = 11, // TexCoord7
    kTargetFirstAttribute = 12,
    kTargetLastAttribute = 27,
};
enum MeshChannel : int
{
    kChannelVertex = 0,
    kChannelNormal = 1,
    kChannelColor = 2,
    kChannelTexCoord0 = 3,
    kChannelTangent = 7,
};
} // namespace

ParserChannelBindings::ParserChannelBindings()
{
    for (int32_t& s : source)
        s = -1;
}

void ParserChannelBindings::Bind(int from, int target, bool validate, ShaderErrors* errors)
{
    if (validate && !ValidateChannelBinding(from, target, errors))
        return;
    // Needed even without validation, because the target is both an array index and a shift count.
    if (target < 0 || target >= kTargetCount)
        return;
    source[target] = from;
    targetMask |= 1u << target;
    // A source outside the mesh channels (-1) still marks a bit, as the
    // modulo of the mask's width gives it; that slot reads as unbound.
    sourceMask |= 1u << (unsigned(from) % 32u);
}

// A slot bound in `other` replaces the one here and the rest stay. The target mask decides what
// counts as bound, so a slot bound to -1 is copied too.
void ParserChannelBindings::MergeFrom(const ParserChannelBindings& other)
{
    for (int target = 0; target < kTargetCount; ++target)
    {
        if ((other.targetMask & (1u << target)) == 0)
            continue;
        source[target] = other.source[target];
        targetMask |= 1u << target;
        sourceMask |= 1u << (unsigned(other.source[target]) % 32u);
    }
}

int ShaderChannelFromName(const char* name)
{
    for (int i = 0; i < int(sizeof(kMeshChannelNames) / sizeof(kMeshChannelNames[0])); ++i)
        if (StrICompare(name, kMeshChannelNames[i]) == 0)
            return i;
    return -1;
}

bool ValidateChannelBinding(int source, int target, ShaderErrors* errors)
{
    // An ATTR slot takes any source, and the TexCoord slots take sources 3 to 7, which include the
    // tangent. Normal to Normal (1 to 2) passes, but Color to TexCoord (2 to 3) does not.
    bool valid = (source == kChannelVertex && target == kTargetVertex) ||
                 (target >= kTargetFirstAttribute && target <= kTargetLastAttribute) ||
                 (source == kChannelNormal && target == kTargetNormal) ||
                 (source == kChannelColor && target == kTargetColor) ||
                 (source >= kChannelTexCoord0 && source <= kChannelTangent && target >= kTargetTexCoord &&
                  target <= kTargetLastTexCoord);
    if (!valid && errors != nullptr)
        errors->AddError(PrintfToString("Invalid channel binding (%d to %d)", source, target).c_str(), 0,
                         false);
    return valid;
}

ParserTextureStage::ParserTextureStage()
{
    // Each word has one source, no scale and operation 0, so they pack to 16 | 1 = 17 and 16 | 5 =
    // 21.
    const int texture[3] = {kCombinerSourcePresent | 1, 0, 0};
    const int textureAlpha[3] = {kCombinerSourcePresent | 5, 0, 0};
    colorCombiner = PackCombiner(kCombineSource, texture, 0);
    alphaCombiner = PackCombiner(kCombineSource, textureAlpha, 0);
}

int32_t PackCombiner(int operation, const int sources[3], int scale)
{
    // Each field is masked to its width, so an oversized value cannot spill into the next.
    // Operation 7 with sources 17, 18, 0 and scale 1 gives 17 + 576 + 229376 + 524288 = 754257.
    return (sources[0] & 31) | (sources[1] & 31) << 5 | (sources[2] & 31) << 10 | (operation & 15) << 15 |
           (scale & 3) << 19;
}

// These zeros are not the defaults: cull is 0 here and 2 after SetDefaults.
ParserState::ParserState()
    : zTest(kZero), zWrite(kZero), alphaTestFunction(0), alphaTestReference(kZero), shininess(kZero),
      cull(kZero), offsetFactor(kZero), offsetUnits(kZero), lighting(false), alphaToMask(kZero),
      blendSrc(kZero), blendDst(kZero), blendSrcAlpha(kZero), blendDstAlpha(kZero), blendOp(kZero),
      blendOpAlpha(kZero), colorMask(kZero),
      separateSpecular(false), stencilOps{{kZero, kZero, kZero, kZero},
                                          {kZero, kZero, kZero, kZero},
                                          {kZero, kZero, kZero, kZero}},
      stencilReadMask(kZero), stencilWriteMask(kZero), stencilRef(kZero), fogStart(kZero), fogEnd(kZero),
      fogDensity(kZero), fogMode(0), gpuProgramID(-1), colorMaterial(0), lod(0)
{
}

// Leaves the name, colours, fog, channels and tags alone, so it does not fully reset a state that
// has been used.
void ParserState::SetDefaults()
{
    zTest = ParserValue::Literal(4); // LEqual
    zWrite = ParserValue::Literal(1);
    alphaTestFunction = 0;
    cull = ParserValue::Literal(2); // Back
    offsetFactor = ParserValue::Literal(0);
    offsetUnits = ParserValue::Literal(0);
    lighting = false;
    alphaToMask = ParserValue::Literal(0);
    blendSrc = ParserValue::Literal(1); // One
    blendDst = ParserValue::Literal(0); // Zero
    blendSrcAlpha = ParserValue::Literal(1);
    blendDstAlpha = ParserValue::Literal(0);
    blendOp = ParserValue::Literal(0); // Add
    blendOpAlpha = ParserValue::Literal(0);
    colorMask = ParserValue::Literal(15);
    // The same numbers, 0 for the operations and 8 for the comparison, are what
    // StencilOpValues::IsInactive looks for.
    for (ParserStencilOps& ops : stencilOps)
    {
        ops.pass = ParserValue::Literal(0); // Keep
        ops.fail = ParserValue::Literal(0);
        ops.zFail = ParserValue::Literal(0);
        ops.compare = ParserValue::Literal(8); // Always
    }
    stencilReadMask = ParserValue::Literal(255);
    stencilWriteMask = ParserValue::Literal(255);
    stencilRef = ParserValue::Literal(0);
    gpuProgramID = -1;
    lod = 0;
}
} // namespace Tintforge
