/*
 * Turns what the lexer and parser produce into plain text that tests can compare. ParseText runs
 * the whole parser and ScanTokens the lexer alone, for which it has to set up and tear down the
 * shared parse context itself. DumpTree walks a parsed shader from its properties down to its
 * dependencies and calls DumpState for each ordinary pass, and both rely on the small formatting
 * helpers at the top. State is written only where it differs from the defaults, which keeps the
 * dumps short.
 */
#include "tests/shaders/tintforge/TintforgeTestSupport.h"

#include <cstdio>
#include <sstream>

#include "TintforgeGrammar.h"
#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/tintforge/Lexer.h"
#include "runtime/shaders/tintforge/ParseContext.h"

using namespace Tintforge;

namespace tintforge_test
{
namespace
{
// %g keeps six significant digits and drops trailing zeros, so 0.25 prints as "0.25" and 1 as "1".
// Floats that differ only beyond the sixth digit print alike. The longest result is far below 32
// characters.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// A literal prints as a number and a reference as its bracketed property name, such as "[_ZTest]".
// An index outside the shader's name table prints as "[?7]" instead of reading past the end; the
// sign is tested before the cast to size_t, which would turn -1 into a huge number.
std::string Value(const ParserShader& shader, const ParserValue& value)
{
    if (value.IsLiteral())
        return Number(value.value);
    if (value.property >= 0 && size_t(value.property) < shader.propertyNames.size())
        return "[" + std::string(shader.propertyNames[size_t(value.property)].c_str()) + "]";
    return "[?" + std::to_string(value.property) + "]";
}

// A colour is either one property as a whole, whose name it carries itself, or four components
// that may each be a number or a reference. With property at -1, (1, 1, 1, 0.5) prints as
// "(1,1,1,0.5)"; otherwise the components are ignored.
std::string Color(const ParserShader& shader, const ParserColor& color)
{
    if (color.property != -1)
        return "[" + std::string(color.propertyName.c_str()) + "]";
    return "(" + Value(shader, color.rgba[0]) + "," + Value(shader, color.rgba[1]) + "," +
           Value(shader, color.rgba[2]) + "," + Value(shader, color.rgba[3]) + ")";
}

// Compares the property index but not the stored name, and all four components even when a
// property is set.
bool SameColor(const ParserColor& a, const ParserColor& b)
{
    for (int i = 0; i < 4; ++i)
        if (!(a.rgba[i] == b.rgba[i]))
            return false;
    return a.property == b.property;
}

// Names and values are both tag ids, so they print in the spelling the tag table holds, not the
// one in the shader: "LightMode" comes out as LIGHTMODE. Entries follow the order of the map.
std::string Tags(const TagMap& tags)
{
    std::string text = "{";
    for (const auto& [name, value] : tags)
    {
        if (text.size() > 1)
            text += " ";
        text += std::string(GetTagName(name).c_str()) + "=" + GetTagName(value).c_str();
    }
    return text + "}";
}

// Indexed by the property type, so the order must match that enum.
const char* kTypeNames[] = {"Color", "Vector", "Float", "Range", "Texture"};
// Indexed by the parameter data type in the same way.
const char* kDataTypeNames[] = {"float", "int", "bool", "half", "short"};
} // namespace

// The result owns the tree and holds the errors beside it, so a caller can look at both after a
// parse that went wrong.
std::unique_ptr<Parsed> ParseText(const std::string& text, int rendererKind)
{
    auto parsed = std::make_unique<Parsed>();
    parsed->tree.reset(ParseShaderText(text.data(), text.size(), rendererKind, parsed->errors));
    return parsed;
}

// Runs the lexer without the grammar and returns one text per token, with its value in brackets
// where it has one. It overwrites the current parse context and resets it at the end, so it must
// not be called while another parse is under way.
std::vector<std::string> ScanTokens(const std::string& text, ShaderErrors* errors)
{
    ShaderErrors ownErrors;
    ParseContext& parse = CurrentParse();
    // Without a caller's list the errors go to the local one and are dropped on return. The
    // context holds only a pointer to it, which is why it is reset before the function ends.
    parse.errors = errors != nullptr ? errors : &ownErrors;
    // With no parser run to fill the context, the shader and the string allocator are made here
    // and have to be released here too.
    parse.shader = TavroNew<ParserShader>(kMemShader);
    parse.strings = TavroNew<StackAllocator>(kMemShader, 32768, kMemTempOverflow, "ALLOC_TEMP_STRINGS");
    std::vector<std::string> tokens;
    if (Lexer::BeginScan(text.data(), text.size()))
    {
        for (;;)
        {
            int token = Lexer::NextToken();
            // Zero is the usual end-of-input token of a generated parser.
            if (token <= 0)
                break;
            // Single characters print as themselves, whether the grammar knows them or not.
            std::string name = token < 256 ? "'" + std::string(1, char(token)) + "'" : GetTokenName(token);
            // Finding the prefix at position 0 means the name starts with it, so TK_NUMBER prints
            // as NUMBER.
            if (name.rfind("TK_", 0) == 0)
                name = name.substr(3);
            // The token kind decides which member of the value union is valid: i for the enum-like
            // tokens, f for numbers, s for texts. Other tokens print their name only. A new token
            // kind that carries a value needs a case here, or its value will not show up.
            switch (token)
            {
            case TK_COLORMASK:
            case TK_FACE:
            case TK_BLEND_FACTOR:
            case TK_BLEND_OP:
            case TK_TEXTURE_DIM:
            case TK_COMBINER_SOURCE:
            case TK_TEXGEN_KIND:
            case TK_CHANNEL:
            case TK_COMPARE:
            case TK_COLOR_MASK_BITS:
            case TK_FOG_MODE:
            case TK_STENCIL_OP:
            case TK_COLOR_MATERIAL_MODE:
                name += "(" + std::to_string(tintforge_yylval.i) + ")";
                break;
            case TK_NUMBER:
                name += "(" + Number(tintforge_yylval.f) + ")";
                break;
            case TK_PROPREF:
            case TK_IDENT:
            case TK_STRING:
                name += "(" + std::string(tintforge_yylval.s) + ")";
                // The text has been copied into name by now; the token's own string must not be
                // used after this.
                ReleaseTokenString(tintforge_yylval.s);
                break;
            default:
                break;
            }
            tokens.push_back(name);
        }
    }
    // Reached whether or not BeginScan succeeded, and placed before the string allocator and the
    // shader are deleted.
    Lexer::EndScan();
    TavroDelete(parse.strings, kMemShader);
    DestroyParserShader(parse.shader);
    // Drops the pointers to the deleted objects and the local error list, so nothing later can
    // follow them.
    parse = ParseContext();
    return tokens;
}

// The separator is added only once there is some text, so there is no space at either end, and an
// empty list gives an empty string.
std::string JoinTokens(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const std::string& token : tokens)
        text += (text.empty() ? "" : " ") + token;
    return text;
}

// Compares each field with a freshly defaulted state and prints the ones that differ, in a fixed
// order and each with a leading space. An untouched state gives an empty string, and so does one
// whose fields were explicitly set to their defaults.
std::string DumpState(const ParserShader& shader, const ParserState& state)
{
    ParserState defaults;
    defaults.SetDefaults();
    std::ostringstream out;
    // Covers the plain values: prints name and value only when v differs from the default d.
    auto value = [&](const char* name, const ParserValue& v, const ParserValue& d)
    {
        if (!(v == d))
            out << " " << name << "=" << Value(shader, v);
    };
    if (!state.name.empty())
        out << " name=" << state.name.c_str();
    value("zTest", state.zTest, defaults.zTest);
    value("zWrite", state.zWrite, defaults.zWrite);
    // Function 0 hides the whole entry. Otherwise the reference value is printed with it even if
    // that is still the default.
    if (state.alphaTestFunction != 0)
        out << " alphaTest=" << state.alphaTestFunction << "," << Value(shader, state.alphaTestReference);
    value("cull", state.cull, defaults.cull);
    value("offsetFactor", state.offsetFactor, defaults.offsetFactor);
    value("offsetUnits", state.offsetUnits, defaults.offsetUnits);
    if (state.lighting)
        out << " lighting";
    value("alphaToMask", state.alphaToMask, defaults.alphaToMask);
    value("blendSrc", state.blendSrc, defaults.blendSrc);
    value("blendDst", state.blendDst, defaults.blendDst);
    value("blendSrcAlpha", state.blendSrcAlpha, defaults.blendSrcAlpha);
    value("blendDstAlpha", state.blendDstAlpha, defaults.blendDstAlpha);
    value("blendOp", state.blendOp, defaults.blendOp);
    value("blendOpAlpha", state.blendOpAlpha, defaults.blendOpAlpha);
    value("colorMask", state.colorMask, defaults.colorMask);
    const char* faces[] = {"stencil", "stencilFront", "stencilBack"};
    for (int f = 0; f < 3; ++f)
    {
        const ParserStencilOps& ops = state.stencilOps[f];
        const ParserStencilOps& d = defaults.stencilOps[f];
        // If any of the four differs, all four are printed, in the order compare, pass, fail,
        // zFail, so the position tells which is which.
        if (!(ops.compare == d.compare && ops.pass == d.pass && ops.fail == d.fail && ops.zFail == d.zFail))
            out << " " << faces[f] << "=" << Value(shader, ops.compare) << "/" << Value(shader, ops.pass)
                << "/" << Value(shader, ops.fail) << "/" << Value(shader, ops.zFail);
    }
    value("readMask", state.stencilReadMask, defaults.stencilReadMask);
    value("writeMask", state.stencilWriteMask, defaults.stencilWriteMask);
    value("stencilRef", state.stencilRef, defaults.stencilRef);
    // Holds references only, which is fine because state and defaults both outlive the loop below.
    struct NamedColor
    {
        const char* name;
        const ParserColor& color;
        const ParserColor& standard;
    };
    for (const NamedColor& c : {NamedColor{"color", state.color, defaults.color},
                                NamedColor{"ambient", state.ambient, defaults.ambient},
                                NamedColor{"diffuse", state.diffuse, defaults.diffuse},
                                NamedColor{"specular", state.specular, defaults.specular},
                                NamedColor{"emission", state.emission, defaults.emission},
                                NamedColor{"fogColor", state.fogColor, defaults.fogColor}})
        if (!SameColor(c.color, c.standard))
            out << " " << c.name << "=" << Color(shader, c.color);
    value("shininess", state.shininess, defaults.shininess);
    if (state.fogMode != defaults.fogMode)
        out << " fogMode=" << state.fogMode;
    value("fogStart", state.fogStart, defaults.fogStart);
    value("fogEnd", state.fogEnd, defaults.fogEnd);
    value("fogDensity", state.fogDensity, defaults.fogDensity);
    if (state.separateSpecular)
        out << " separateSpecular";
    if (state.colorMaterial != 0)
        out << " colorMaterial=" << state.colorMaterial;
    // -1 stands for no id, so an id of 0 is still printed.
    if (state.gpuProgramID != -1)
        out << " gpuProgramID=" << state.gpuProgramID;
    if (state.channels.targetMask != 0)
    {
        out << " channels=";
        // Only targets whose bit is set in the mask are printed, as source>target. With bits 0 and
        // 2 set, targets 0 and 2 appear and target 1 is skipped.
        for (int t = 0; t < ParserChannelBindings::kTargetCount; ++t)
            if (state.channels.targetMask & (1u << t))
                out << state.channels.source[t] << ">" << t << ";";
    }
    if (!state.tags.empty())
        out << " tags=" << Tags(state.tags);
    if (state.lod != 0)
        out << " lod=" << state.lod;
    return out.str();
}

// Writes one line per node and indents by depth: one space for properties and subshaders, two for
// passes, three for programs and texture stages, four for subprograms. Names are not escaped.
// Tests compare this text, so a changed label or order here changes their expected results as
// well.
std::string DumpTree(const ParserShader& shader)
{
    std::ostringstream out;
    out << "shader \"" << shader.name.c_str() << "\"\n";
    for (const ParserProperty* p : shader.properties)
    {
        out << " property " << p->name.c_str() << " \"" << p->description.c_str() << "\" "
            << kTypeNames[p->type];
        if (p->flags != 0)
            out << " flags=" << p->flags;
        for (const EngineString& a : p->attributes)
            out << " [" << a.c_str() << "]";
        // The type decides which fields mean something: a texture has a default name and
        // dimension, a float one number, a range three numbers, and a colour or vector four.
        if (p->type == kPropertyTexture)
            out << " \"" << p->textureName.c_str() << "\" dim=" << p->textureDimension;
        else if (p->type == kPropertyFloat)
            out << " " << Number(p->defaultValue[0]);
        else
            out << " (" << Number(p->defaultValue[0]) << "," << Number(p->defaultValue[1]) << ","
                << Number(p->defaultValue[2])
                << (p->type == kPropertyRange ? "" : "," + Number(p->defaultValue[3])) << ")";
        out << "\n";
    }
    for (const ParserSubShader* sub : shader.subShaders)
    {
        out << " subshader";
        if (sub->lod != 0)
            out << " lod=" << sub->lod;
        if (!sub->tags.empty())
            out << " tags=" << Tags(sub->tags);
        out << "\n";
        for (const ParserBasePass* base : sub->passes)
        {
            // The casts below are unchecked, so kind must be tested first. Use and grab passes
            // have no ParserState to dump and go on to the next pass.
            if (base->kind == kParserPassUse)
            {
                out << "  usepass \"" << static_cast<const ParserUsePass*>(base)->reference.c_str() << "\"\n";
                continue;
            }
            if (base->kind == kParserPassGrab)
            {
                const auto* grab = static_cast<const ParserGrabPass*>(base);
                out << "  grabpass name=\"" << grab->name.c_str() << "\" texture=\""
                    << grab->textureName.c_str() << "\"";
                if (!grab->tags.empty())
                    out << " tags=" << Tags(grab->tags);
                out << "\n";
                continue;
            }
            const auto* pass = static_cast<const ParserPass*>(base);
            out << "  pass" << DumpState(shader, pass->state) << "\n";
            for (int stage = 0; stage < kStageCount; ++stage)
            {
                const ParserProgram* program = pass->programs[stage];
                // A stage without a program is a null entry and leaves no line.
                if (program == nullptr)
                    continue;
                out << "   program stage=" << stage << " variants=" << program->subPrograms.size() << "\n";
                for (const ParserSubProgram* sub : program->subPrograms)
                {
                    out << "    subprogram";
                    // Index and source text are printed independently, so a subprogram that gives
                    // its code inline shows no index.
                    if (sub->gpuProgramIndex != -1)
                        out << " index=" << sub->gpuProgramIndex;
                    if (!sub->code.empty())
                        out << " code=\"" << sub->code.c_str() << "\"";
                    for (const EngineString& k : sub->keywords)
                        out << " kw=" << k.c_str();
                    for (int t = 0; t < ParserChannelBindings::kTargetCount; ++t)
                        if (sub->channels.targetMask & (1u << t))
                            out << " bind=" << sub->channels.source[t] << ">" << t;
                    for (const ParserVectorParameter& v : sub->vectors)
                        out << " vec=" << v.name.c_str() << ":" << kDataTypeNames[v.dataType] << ":"
                            << v.index << ":" << v.components;
                    for (const ParserMatrixParameter& m : sub->matrices)
                        out << " mat=" << m.name.c_str() << ":" << kDataTypeNames[m.dataType] << ":"
                            << m.index << ":" << m.rows;
                    for (const ParserTextureParameter& t : sub->textures)
                        out << " tex=" << t.name.c_str() << ":" << t.index << ":" << t.samplerIndex << ":"
                            << t.dimension;
                    for (const ParserBufferParameter& b : sub->buffers)
                        out << " buf=" << b.name.c_str() << ":" << b.index;
                    // Members are printed inside the braces, which keeps them apart from the loose
                    // vectors and matrices listed earlier on the same line.
                    for (const ParserConstantBuffer& cb : sub->constantBuffers)
                    {
                        out << " cb=" << cb.name.c_str() << ":" << cb.size << "{";
                        for (const ParserVectorParameter& v : cb.vectors)
                            out << " vec=" << v.name.c_str() << ":" << kDataTypeNames[v.dataType] << ":"
                                << v.index << ":" << v.components;
                        for (const ParserMatrixParameter& m : cb.matrices)
                            out << " mat=" << m.name.c_str() << ":" << kDataTypeNames[m.dataType] << ":"
                                << m.index << ":" << m.rows;
                        out << " }";
                    }
                    for (const ParserConstantBufferBinding& b : sub->constantBufferBindings)
                        out << " bindcb=" << b.name.c_str() << ":" << b.index;
                    out << "\n";
                }
            }
            for (const ParserTextureStage* stage : pass->textureStages)
            {
                // Wrapping the index as a value lets Value look up the name, with the same "[?n]"
                // result for an index outside the table.
                out << "   settexture " << Value(shader, ParserValue::Property(stage->textureProperty));
                // Combiners are printed in hexadecimal, so 26 reads as 1a. The setting sticks to
                // the stream, hence the return to decimal, without which every later number would
                // change its form.
                out << " combine=" << std::hex << stage->colorCombiner << "," << stage->alphaCombiner
                    << std::dec;
                if (stage->hasConstantColor)
                    out << " constant=" << Color(shader, stage->constantColor);
                if (stage->usesLightmapMatrix)
                    out << " lightmapMatrix";
                out << "\n";
            }
        }
    }
    if (!shader.customEditor.empty())
        out << " customEditor \"" << shader.customEditor.c_str() << "\"\n";
    if (!shader.fallbackName.empty())
        out << " fallback \"" << shader.fallbackName.c_str() << "\"\n";
    // Kept apart from the name above, so a fallback that was switched off can be told from one
    // that was never mentioned.
    if (shader.fallbackOff)
        out << " fallback off\n";
    for (const ParserDependency& d : shader.dependencies)
        out << " dependency \"" << d.name.c_str() << "\" = \"" << d.shaderName.c_str() << "\"\n";
    return out.str();
}

std::string DumpErrors(const ShaderErrors& errors)
{
    std::string text;
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
        text += std::string(entry.warning ? "W" : "E") + std::to_string(entry.line) + ": " +
                entry.message.c_str() + "\n";
    return text;
}

// Counts everything alive on the shader heap, not just what one test made, so only the difference
// between a call before and a call after some work says whether that work gave its memory back.
int LiveShaderHeapAllocations()
{
    return GetMemoryManager().GetAllocator(kMemShader)->GetNumberOfAllocations();
}
} // namespace tintforge_test
