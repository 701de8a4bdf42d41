#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/shaders/tintforge/ParserState.h"

// The parse tree of one Tintforge shader: what the grammar read, before any of
// it becomes the runtime shader. Every list owns its elements; records are
// made with TavroNew under the shader label and freed with their owner.
class ShaderErrors;

namespace Tintforge
{
template <class T> using ShaderVector = std::vector<T, LabelAllocator<T, kMemShader>>;
using StringList = ShaderVector<EngineString>;

enum PropertyType : int
{
    kPropertyColor = 0,
    kPropertyVector = 1,
    kPropertyFloat = 2,
    kPropertyRange = 3,
    kPropertyTexture = 4,
};

// Attribute flags of a property, by bit.
enum PropertyAttributeFlag : int
{
    kAttributeHideInInspector = 1 << 0,
    kAttributePerRendererData = 1 << 1,
    kAttributeNoScaleOffset = 1 << 2,
    kAttributeNormal = 1 << 3,
    kAttributeHDR = 1 << 4,
    kAttributeGamma = 1 << 5, // also written "sRGB"
};

struct ParserProperty
{
    EngineString name;
    EngineString description;
    StringList attributes; // texts that are not one of the flags
    int32_t type = kPropertyFloat;
    int32_t flags = 0;
    // A colour or vector; a Float's value in [0]; a Range's default, minimum, maximum.
    float defaultValue[4] = {0, 0, 0, 0};
    EngineString textureName;
    int32_t textureDimension = 5; // 2 2D/Rect, 3 3D, 4 Cube, 5 Any
};

enum ParserPassKind : int
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

struct ParserBasePass
{
    explicit ParserBasePass(int k) : kind(k) {}
    virtual ~ParserBasePass() = default;
    int32_t kind;
};

// Program stages by their slot in a pass.
enum ProgramStage : int
{
    kStageNone = 0,
    kStageVertex = 1,
    kStageFragment = 2,
    kStageGeometry = 3,
    kStageHull = 4,
    kStageDomain = 5,
    kStageCount = 6,
};

enum ParameterDataType : int
{
    kDataFloat = 0,
    kDataInt = 1,
    kDataBool = 2,
    kDataHalf = 3,
    kDataShort = 4,
};

struct ParserVectorParameter
{
    EngineString name;
    int32_t dataType;
    int32_t index;
    int32_t components;
};
struct ParserMatrixParameter
{
    EngineString name;
    int32_t dataType;
    int32_t index;
    int32_t rows;
};
struct ParserTextureParameter
{
    EngineString name;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};
struct ParserBufferParameter
{
    EngineString name;
    int32_t index;
};
struct ParserConstantBuffer
{
    EngineString name;
    ShaderVector<ParserVectorParameter> vectors;
    ShaderVector<ParserMatrixParameter> matrices;
    int32_t size;
};
struct ParserConstantBufferBinding
{
    EngineString name;
    int32_t index;
};

// One compiled variant of a stage, as a SubProgram block describes it.
struct ParserSubProgram
{
    int32_t programType = 0;
    EngineString code;
    int32_t gpuProgramIndex = -1; // record of the shader's compiled-program blob, -1 none
    ParserChannelBindings channels;
    // The keyword names of the variant, in the order written; they become the
    // variant's keyword set when the program is built.
    StringList keywords;
    ShaderVector<ParserVectorParameter> vectors;
    ShaderVector<ParserMatrixParameter> matrices;
    ShaderVector<ParserTextureParameter> textures;
    ShaderVector<ParserBufferParameter> buffers;
    ShaderVector<ParserConstantBuffer> constantBuffers;
    ShaderVector<ParserConstantBufferBinding> constantBufferBindings;
};

// The variants of one stage that passed the platform filter, in source order.
struct ParserProgram
{
    ParserProgram() = default;
    ~ParserProgram();
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;

    ShaderVector<ParserSubProgram*> subPrograms;
};

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kParserPassNormal) {}
    ~ParserPass() override;

    ParserState state; // as in effect at the end of the pass block
    ShaderVector<ParserTextureStage*> textureStages;
    ParserProgram* programs[kStageCount] = {}; // by ProgramStage; slot 0 stays empty
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kParserPassUse) {}

    // The shader and pass names of the reference, split at its last "/". A
    // reference without a "/", or with it first, adds the error (line -1)
    // "UsePass: unable to separate shader/passname part in '...'" and gives
    // false. Names of any length are kept whole.
    bool Split(EngineString& shaderName, EngineString& passName, ShaderErrors& errors) const;

    EngineString reference; // "shader name/PASS NAME"
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    EngineString name;        // upper case
    EngineString textureName; // empty: the default grab texture
    TagMap tags;
};

struct ParserSubShader
{
    ParserSubShader() = default;
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;

    ShaderVector<ParserBasePass*> passes;
    TagMap tags;
    int32_t lod = 0;
};

struct ParserDependency
{
    EngineString name;
    EngineString shaderName;
};

struct ParserShader
{
    ParserShader() = default;
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;

    // The index of a property name in propertyNames, adding it when new.
    int32_t InternPropertyName(const char* name);

    EngineString name;
    ShaderVector<ParserProperty*> properties;  // in source order, duplicates kept
    ShaderVector<ParserSubShader*> subShaders; // in source order, categories flattened
    EngineString customEditor;
    EngineString fallbackName;
    bool fallbackOff = false;
    ShaderVector<ParserDependency> dependencies;
    // Every property that render state refers to, by first appearance; the
    // property indices of ParserValue and ParserColor index this table, and
    // the conversion turns each entry into its engine-wide property name.
    StringList propertyNames;

private:
    std::map<EngineString, int32_t, std::less<>,
             LabelAllocator<std::pair<const EngineString, int32_t>, kMemShader>>
        m_PropertyIndex;
};

template <class T> void DeleteShaderObject(T* object)
{
    TavroDelete(object, kMemShader);
}
} // namespace Tintforge
