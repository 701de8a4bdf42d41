/*
 * Converts shader text into a runtime ParsedShader by way of the parse tree. ParseAndBuildShader
 * parses the text and calls BuildParsedShader, which fills in names, default properties and
 * sub-shaders; BuildSubShader makes the passes, and BuildPass combines the render state from
 * ConvertPassState with one program per stage from BuildProgram. A pass or sub-shader that cannot
 * be used comes back as null and is left out by its caller, so a shader may end up with fewer
 * sub-shaders than its text declares. Fallback and dependencies are resolved last, and a shader
 * left without sub-shaders is discarded.
 */
#include "runtime/shaders/tintforge/ShaderConversion.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderLookup.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ProgramBuilder.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

namespace Tintforge
{
namespace
{
// Gives -1 for an index outside the property table, the same marker that a literal value carries.
int32_t PropertyIDOf(const ParserShader& tree, int32_t index)
{
    if (index < 0 || size_t(index) >= tree.propertyNames.size())
        return -1;
    int32_t id = -1;
    FastPropertyName::Init(id, tree.propertyNames[size_t(index)].c_str());
    return id;
}

// A StateValue is either a number with propertyID -1 or a property ID with the number 0. Literal 2
// gives {2, -1}, and a reference to a property with ID 40 gives {0, 40}. A reference with an index
// outside the table gives {0, -1}, which is the same as a literal zero.
StateValue Convert(const ParserShader& tree, const ParserValue& value)
{
    if (value.IsLiteral())
        return StateValue{value.value, -1};
    return StateValue{0.0f, PropertyIDOf(tree, value.property)};
}

bool IsShadowCasterPass(const TagMap& tags)
{
    auto it = tags.find(kTagLightMode);
    return it != tags.end() && it->second == kTagShadowCaster;
}

void ConvertStencilOps(const ParserShader& tree, const ParserStencilOps& source, StencilOpValues& out)
{
    out.compare = Convert(tree, source.compare);
    out.pass = Convert(tree, source.pass);
    out.fail = Convert(tree, source.fail);
    out.zFail = Convert(tree, source.zFail);
}

// Keeps the list ascending and free of duplicates, provided that it was so before. Adding 5 to {3,
// 9} gives {3, 5, 9}; adding 9 leaves it unchanged.
void InsertSorted(dynamic_array<int32_t>& list, int32_t id)
{
    auto* it = list.begin();
    while (it != list.end() && *it < id)
        ++it;
    if (it == list.end() || *it != id)
        list.insert(it, id);
}

// Enters one declared property into the default sheet under its name's ID. Scalars take only the
// first of the default numbers, and property types not listed here are ignored.
void AddDefaultProperty(ShaderPropertySheet& sheet, const ParserProperty& property)
{
    int32_t id = -1;
    FastPropertyName::Init(id, property.name.c_str());
    const float* v = property.defaultValue;
    bool gamma = (property.flags & kAttributeGamma) != 0;
    switch (property.type)
    {
    // Colors are always stored with the gamma argument set; vectors, floats and ranges follow the
    // property's gamma attribute.
    case kPropertyColor:
        sheet.SetVector(id, Vector4f(v[0], v[1], v[2], v[3]), true);
        break;
    case kPropertyVector:
        sheet.SetVector(id, Vector4f(v[0], v[1], v[2], v[3]), gamma);
        break;
    case kPropertyFloat:
    case kPropertyRange:
        sheet.SetFloat(id, gamma, v[0]);
        break;
    case kPropertyTexture:
    {
        // When a texture name is declared twice, the first declaration stays.
        if (sheet.FindTextureIndex(id) >= 0)
            break;
        ShaderTextureDeclaration declaration;
        declaration.dimension = property.textureDimension;
        // A missing default name is passed as null rather than as an empty string.
        declaration.defaultTextureName =
            property.textureName.empty() ? nullptr : property.textureName.c_str();
        sheet.AddTextureProperty(id, &declaration);
        break;
    }
    default:
        break;
    }
}
} // namespace

// Fills `state` from the parsed values, and the device states are created at the end, once every
// value is in place. Of all the state properties, only the one behind the stencil reference is
// added to usedProperties.
void ConvertPassState(const ParserShader& tree, const ParserState& source, PassState& state,
                      dynamic_array<int32_t>& usedProperties)
{
    state.raster[kRasterCull] = Convert(tree, source.cull);
    state.raster[kRasterBias] = Convert(tree, source.offsetUnits);
    state.raster[kRasterSlopeBias] = Convert(tree, source.offsetFactor);
    // The usual shadow-caster offset would only push the caster's depth away
    // from the one the receivers compare against; these passes draw unbiased.
    if (source.offsetFactor == ParserValue::Literal(1.0f) &&
        source.offsetUnits == ParserValue::Literal(1.0f) && IsShadowCasterPass(source.tags))
    {
        // Both offsets have to be the literal 1 for this. "Offset 1, 1" in a shadow caster becomes
        // 0, 0, while "Offset 2, 1" is kept as written.
        state.raster[kRasterBias] = StateValue{0.0f, -1};
        state.raster[kRasterSlopeBias] = StateValue{0.0f, -1};
    }

    state.blend[kBlendSrc] = Convert(tree, source.blendSrc);
    state.blend[kBlendDst] = Convert(tree, source.blendDst);
    state.blend[kBlendSrcAlpha] = Convert(tree, source.blendSrcAlpha);
    state.blend[kBlendDstAlpha] = Convert(tree, source.blendDstAlpha);
    state.blend[kBlendColorMask] = Convert(tree, source.colorMask);
    state.blend[kBlendAlphaToMask] = Convert(tree, source.alphaToMask);
    state.blend[kBlendOp] = Convert(tree, source.blendOp);
    state.blend[kBlendOpAlpha] = Convert(tree, source.blendOpAlpha);

    state.depth[kDepthCompare] = Convert(tree, source.zTest);
    state.depth[kDepthWrite] = Convert(tree, source.zWrite);

    state.stencilRef = Convert(tree, source.stencilRef);
    // A literal reference has ID -1 and is left out here, as are IDs above the index mask.
    if (state.stencilRef.propertyID >= 0 &&
        uint32_t(state.stencilRef.propertyID) <= FastPropertyName::kIndexMask)
        InsertSorted(usedProperties, state.stencilRef.propertyID);

    state.stencilReadMask = Convert(tree, source.stencilReadMask);
    state.stencilWriteMask = Convert(tree, source.stencilWriteMask);
    ConvertStencilOps(tree, source.stencilOps[kStencilGeneral], state.stencilOps[kStencilSetGeneral]);
    ConvertStencilOps(tree, source.stencilOps[kStencilFront], state.stencilOps[kStencilSetFront]);
    ConvertStencilOps(tree, source.stencilOps[kStencilBack], state.stencilOps[kStencilSetBack]);

    state.gpuProgramID = source.gpuProgramID;
    PassApplyContext* context = GetPassApplyContextPtr();
    // No material exists while a shader is being built, so the global sheet is passed in both
    // sheet positions. Without an apply context both are null.
    const ShaderPropertySheet* global = context != nullptr ? &context->globalProperties : nullptr;
    state.CreateDeviceStates(0, global, global);
}

// Null means that the pass is meant for deferred shading and the device has none. This is not an
// error, and the caller builds the sub-shader without the pass.
Pass* BuildPass(const ParserShader& tree, const ParserPass& source, int rendererKind, ShaderObject* shader)
{
    const ParserState& parserState = source.state;
    auto lightMode = parserState.tags.find(kTagLightMode);
    if (!GetGraphicsCapabilities().hasDeferredShading && lightMode != parserState.tags.end() &&
        lightMode->second == GetTagID("Deferred"))
        return nullptr;

    Pass* pass = TavroNew<Pass>(kMemShader, kPassNormal);
    pass->usedProperties.clear();
    ConvertPassState(tree, parserState, pass->state, pass->usedProperties);
    pass->tags = parserState.tags;
    // Old-style lighting implies the vertex light mode, but only when the pass names no light mode
    // itself.
    if (parserState.lighting && pass->tags.find(kTagLightMode) == pass->tags.end())
        pass->tags[kTagLightMode] = kTagVertex;
    pass->name = parserState.name;
    for (int stage = kStageVertex; stage < kStageCount; ++stage)
    {
        const ParserProgram* parserProgram = source.programs[stage];
        if (parserProgram == nullptr)
            continue;
        // All stages share the pass's one usedProperties list, which already holds the stencil
        // reference's property if there is one.
        Program* program = BuildProgram(*parserProgram, stage, parserState.gpuProgramID, rendererKind,
                                        &pass->usedProperties, shader);
        pass->state.SetProgram(stage, program);
        // Gives up the reference that BuildProgram returned. From here on the pass state is what
        // keeps the program.
        Program::Release(program);
    }
    // Runs after the loop so that the programs of all stages are in place.
    pass->state.RemoveExcludedVariants();
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& source)
{
    Pass* pass = TavroNew<Pass>(kMemShader, kPassGrab);
    pass->name = source.name;
    pass->tags = source.tags;
    // An unnamed grab leaves grabTextureName at the value it has after construction.
    if (!source.textureName.empty())
        FastPropertyName::Init(pass->grabTextureName, source.textureName.c_str());
    return pass;
}

// Passes are added in source order. A normal pass that the device cannot use is merely skipped,
// whereas a use-pass that adds nothing makes the whole sub-shader null.
SubShader* BuildSubShader(const ParserShader& tree, const ParserSubShader& source, void* dependencies,
                          bool baked, ShaderErrors& errors, int rendererKind, ShaderObject* shader)
{
    SubShader* subShader = TavroNew<SubShader>(kMemShader);
    subShader->passes.reserve(source.passes.size());
    for (const ParserBasePass* basePass : source.passes)
    {
        switch (basePass->kind)
        {
        case kParserPassNormal:
            if (Pass* pass = BuildPass(tree, *static_cast<const ParserPass*>(basePass), rendererKind, shader))
                subShader->AddPass(pass);
            break;
        case kParserPassUse:
        {
            const ParserUsePass& use = *static_cast<const ParserUsePass*>(basePass);
            EngineString shaderName;
            EngineString passName;
            // Remembered so that any failure below, such as a malformed reference, an unknown
            // shader or a pass name without a match, shows up as an unchanged count.
            size_t before = size_t(subShader->passes.size());
            if (use.Split(shaderName, passName, errors))
            {
                ShaderLookup* lookup = GetShaderLookup();
                ShaderObject* other =
                    lookup != nullptr ? lookup->FindShaderDependency(shaderName.c_str(), dependencies, baked)
                                      : nullptr;
                ParsedShader* form = other != nullptr ? other->GetParsedShader() : nullptr;
                // Only the first sub-shader of the other shader is searched for the name.
                if (form != nullptr && !form->subShaders.empty())
                    form->subShaders[0]->CollectPassesByName(passName, subShader->passes);
                // The passes were added straight to the vector and not through AddPass, so the
                // count is set again here.
                subShader->validPassCount = int32_t(subShader->passes.size());
            }
            if (size_t(subShader->passes.size()) == before)
            {
                // Passes collected so far go with the sub-shader, and BuildParsedShader then
                // leaves it out of the result.
                TavroDelete(subShader, kMemShader);
                return nullptr;
            }
            break;
        }
        case kParserPassGrab:
            subShader->AddPass(BuildGrabPass(*static_cast<const ParserGrabPass*>(basePass)));
            break;
        default:
            break;
        }
    }
    for (const auto& tag : source.tags)
        subShader->tags[tag.first] = tag.second;
    subShader->lod = source.lod;
    return subShader;
}

// Always returns a shader, possibly one without sub-shaders; ParseAndBuildShader decides whether
// that is acceptable. The caller owns the result.
ParsedShader* BuildParsedShader(const ParserShader& tree, void* dependencies, bool baked,
                                ShaderErrors& errors, int rendererKind, ShaderObject* shader)
{
    // Clearing has to come first, because the use-pass, fallback and dependency lookups below all
    // work with the same `dependencies`. Baked shaders keep theirs.
    if (!baked && dependencies != nullptr)
        if (ShaderLookup* lookup = GetShaderLookup())
            lookup->ClearDependencies(dependencies);
    ParsedShader* result = TavroNew<ParsedShader>(kMemShader);
    result->name = tree.name;
    // A shader that names itself as fallback is reported and its fallback name is not set, so the
    // shader cannot lead back to itself. Building goes on regardless.
    if (!tree.fallbackName.empty() && tree.fallbackName == tree.name)
    {
        EngineString message("can't fallback to the same shader name '");
        message += tree.name;
        message += "'";
        errors.AddError(message.c_str(), 0, true);
    }
    else
        result->fallbackName = tree.fallbackName;
    result->customEditorName = tree.customEditor;
    for (const ParserDependency& dependency : tree.dependencies)
        result->dependencies.push_back(ShaderDependency{dependency.name, dependency.shaderName});

    // The sheet is handed to the result and is not freed here.
    ShaderPropertySheet* defaults = TavroNew<ShaderPropertySheet>(kMemShader, kMemShader);
    for (const ParserProperty* property : tree.properties)
        AddDefaultProperty(*defaults, *property);
    result->defaultProperties = defaults;

    result->subShaders.reserve(tree.subShaders.size());
    for (const ParserSubShader* parserSubShader : tree.subShaders)
        if (SubShader* subShader =
                BuildSubShader(tree, *parserSubShader, dependencies, baked, errors, rendererKind, shader))
            result->subShaders.push_back(subShader);

    // Comes after the shader's own sub-shaders are in place and before ParseAndBuildShader checks
    // whether there are any.
    result->ResolveFallback(dependencies, baked);
    result->ResolveDependencies(dependencies, baked);
    return result;
}

// `tree` is an output that is set even when null is returned, and this function does not free it,
// so the caller has to deal with it on failure as well.
ParsedShader* ParseAndBuildShader(const char* text, size_t length, void* dependencies, bool baked,
                                  ParserShader*& tree, ShaderErrors& errors, int rendererKind,
                                  ShaderObject* shader)
{
    errors.RemoveNonKept();
    tree = ParseShaderText(text, length, rendererKind, errors);
    // A tree that was parsed with errors is not built, even if the parser returned one.
    if (tree == nullptr || errors.HasErrors())
        return nullptr;
    ParsedShader* result = BuildParsedShader(*tree, dependencies, baked, errors, rendererKind, shader);
    // Errors added during the build do not fail it by themselves: a shader that falls back to
    // itself is reported and still returned if it has a usable sub-shader.
    if (!result->subShaders.empty())
        return result;
    // A shader that explicitly turns its fallback off may be unsupported without a message; the
    // result is null all the same.
    if (!tree->fallbackOff)
    {
        // Without a shader object the text is treated as coming from a file. The wording about the
        // Material constructor is used only for a shader object that is not persistent.
        bool fromFile = shader == nullptr || shader->IsPersistentShader();
        errors.AddError(
            fromFile ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                     : "Shader is not supported. Are you creating a fixed function shader using "
                       "Material(string) constructor?",
            -1, true);
    }
    TavroDelete(result, kMemShader);
    return nullptr;
}
} // namespace Tintforge
