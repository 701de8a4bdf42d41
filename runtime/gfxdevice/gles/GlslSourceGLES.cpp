/*
 * Prepares GLSL text for the GL compiler and ties vertex inputs to fixed attribute locations.
 * SplitGlslProgramText cuts one text into a source per stage by running ExtractShaderStageBlocks
 * once for each stage on what the previous run left over. The fix functions then insert lines just
 * after the leading directives that SplitDirectiveHeader separates. BindVertexAttributeLocations
 * searches the vertex source for the names in kVertexInputs; it must run before the program is
 * linked, because GL applies attribute bindings only at the next link.
 */
#include "runtime/gfxdevice/gles/GlslSourceGLES.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Whether part occurs twice (the second occurrence may overlap the first
// after its first character).
bool OccursTwice(std::string_view text, std::string_view part)
{
    size_t first = text.find(part);
    return first != std::string_view::npos && text.find(part, first + 1) != std::string_view::npos;
}

// Strips spaces, tabs and line feeds only; a carriage return stays, although IsBlank counts it as
// blank. The result is a view into the argument.
std::string_view Trim(std::string_view text)
{
    const char* blanks = " \n\t";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

GlslText Concat(std::string_view a, std::string_view b)
{
    GlslText text;
    text.reserve(a.size() + b.size());
    text.append(a);
    text.append(b);
    return text;
}

bool IsESLevel(int level)
{
    return level >= 1 && level <= 4;
}

// One vertex input: its two names, the mesh channel feeding it, its input slot
// and GL location (-1: never bound).
struct VertexInputGLES
{
    const char* firstName;
    const char* secondName;
    int channel;
    int slot;
    int location;
};
// From slot 4 on the GL location is one less than the slot, because slot 3 has no location.
// Texture coordinates 4 to 7 get a location but no mesh channel.
const VertexInputGLES kVertexInputs[] = {
    {"_glesVertex", "in_POSITION0", kVertexChannelPosition, 0, 0},
    {"_glesColor", "in_COLOR0", kVertexChannelColor, 1, 1},
    {"_glesNormal", "in_NORMAL0", kVertexChannelNormal, 2, 2},
    {"_gles_unused__", "_gles_unused__", kVertexChannelNone, 3, -1},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", kVertexChannelTexCoord0, 4, 3},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", kVertexChannelTexCoord1, 5, 4},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", kVertexChannelTexCoord2, 6, 5},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", kVertexChannelTexCoord3, 7, 6},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", kVertexChannelNone, 8, 7},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", kVertexChannelNone, 9, 8},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", kVertexChannelNone, 10, 9},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", kVertexChannelNone, 11, 10},
};
} // namespace

// Separates the "#ifdef <stage>" blocks from the rest of the text. For VERTEX, "A\n#ifdef
// VERTEX\nB\n#endif\nC" gives the blocks "\nB\n" and the rest "A\nC".
StageBlocksGLES ExtractShaderStageBlocks(std::string_view stageName, std::string_view text)
{
    StageBlocksGLES result;
    GlslText marker = Concat("#ifdef ", stageName);
    size_t search = 0;
    size_t restStart = 0;
    for (;;)
    {
        size_t start = text.find(marker, search);
        if (start == std::string_view::npos)
            break;
        size_t contentStart = start + marker.size();
        // The stage name must end here: "#ifdef VERTEX_LIT" is no VERTEX block. The search resumes
        // behind it and the text stays in the rest.
        if (contentStart >= text.size() || !IsBlank(text[contentStart]))
        {
            search = contentStart;
            continue;
        }
        int depth = 1;
        size_t scan = contentStart;
        size_t close = std::string_view::npos;
        while (depth > 0)
        {
            size_t endif = text.find("#endif", scan);
            if (endif == std::string_view::npos)
                break;
            // Also finds "#ifdef" and "#ifndef", which need an "#endif" of their own. Without this
            // count the first inner "#endif" would close the stage block.
            size_t nested = text.find("#if", scan);
            if (nested != std::string_view::npos && nested < endif)
            {
                ++depth;
                scan = nested + 3;
                continue;
            }
            --depth;
            scan = endif + 6;
            if (depth == 0)
                close = endif;
        }
        // A block that is never closed is not extracted: everything from restStart on, its
        // "#ifdef" included, goes to the rest.
        if (close == std::string_view::npos)
            break;
        result.blocks.append(text.substr(contentStart, close - contentStart));
        result.rest.append(text.substr(restStart, start - restStart));
        // The one character after "#endif" (normally its line break) goes too.
        restStart = std::min(close + 7, text.size());
        search = restStart;
    }
    result.rest.append(text.substr(restStart));
    return result;
}

GlslStageSourcesGLES SplitGlslProgramText(std::string_view text)
{
    // A stage block nested in another stage's block leaves with the outer one if that stage is
    // extracted first. What remains after all five runs is common to the stages.
    StageBlocksGLES vertex = ExtractShaderStageBlocks("VERTEX", text);
    StageBlocksGLES fragment = ExtractShaderStageBlocks("FRAGMENT", vertex.rest);
    StageBlocksGLES geometry = ExtractShaderStageBlocks("GEOMETRY", fragment.rest);
    StageBlocksGLES domain = ExtractShaderStageBlocks("DOMAIN", geometry.rest);
    StageBlocksGLES hull = ExtractShaderStageBlocks("HULL", domain.rest);
    std::string_view common = hull.rest;

    auto withCommon = [common](const GlslText& blocks, bool always)
    {
        // Vertex and fragment always get the common text. The other stages get it only with more
        // than 2 characters of their own, so an absent stage, or a block holding just a line
        // break, trims to an empty source and not to the common text alone.
        GlslText joined = always || blocks.size() > 2 ? Concat(common, blocks) : blocks;
        return GlslText(Trim(joined));
    };
    GlslStageSourcesGLES sources;
    sources.vertex = withCommon(vertex.blocks, true);
    sources.fragment = withCommon(fragment.blocks, true);
    sources.geometry = withCommon(geometry.blocks, false);
    sources.hull = withCommon(hull.blocks, false);
    sources.domain = withCommon(domain.blocks, false);
    return sources;
}

// The header is the leading run of blanks and lines starting with "#"; a comment line already
// belongs to the body. Inserting after it keeps "#version" ahead of other statements, as GLSL
// requires.
DirectiveSplitGLES SplitDirectiveHeader(std::string_view source)
{
    size_t position = 0;
    while (position < source.size())
    {
        char c = source[position];
        if (IsBlank(c))
            ++position;
        else if (c == '#')
        {
            size_t lineEnd = source.find_first_of("\n\r", position);
            // Stops on the line break, which the next turn skips as a blank, so it ends up in the
            // header.
            position = lineEnd == std::string_view::npos ? source.size() : lineEnd;
        }
        else
            break;
    }
    return DirectiveSplitGLES{source.substr(0, position), source.substr(position)};
}

// Leaves out untouched when it returns false; the caller then has to supply the text itself.
bool AddAdrenoDefine(const GraphicsCapsGLES& caps, std::string_view source, GlslText& out)
{
    if (!caps.isAdreno)
        return false;
    DirectiveSplitGLES split = SplitDirectiveHeader(source);
    out = Concat(split.header, "#define TAVRO_ADRENO_ES3 1\n");
    out.append(split.body);
    return true;
}

GlslText FixVertexSource(const GraphicsCapsGLES& caps, std::string_view source)
{
    GlslText fixed;
    if (!AddAdrenoDefine(caps, source, fixed))
        fixed = GlslText(source);
    return fixed;
}

GlslText FixFragmentSource(const GraphicsCapsGLES& caps, std::string_view source)
{
    // Outside levels 1 to 4 the text is returned as it is, without the Adreno define too.
    if (!IsESLevel(caps.glesLevel))
        return GlslText(source);
    DirectiveSplitGLES split = SplitDirectiveHeader(source);
    const char* statement = "";
    // GLSL ES gives fragment shaders no default float precision, so one is added unless the source
    // has it. The test is a plain text search over the whole source.
    if (!Contains(source, "precision highp float") && !Contains(source, "precision mediump float"))
        statement = caps.hasFragmentHighPrecision ? "precision highp float;\n" : "precision mediump float;\n";
    GlslText withPrecision = Concat(split.header, statement);
    withPrecision.append(split.body);
    // The text is split again here, so on Adreno the define lands between the directives and the
    // precision statement.
    return FixVertexSource(caps, withPrecision);
}

uint32_t CompileFragmentShaderGLES(CallLayerGLES& layer, std::string_view source)
{
    GlslText fixed = FixFragmentSource(layer.Caps().gles, source);
    return layer.CreateShader(kStageFragmentGLES, fixed.c_str());
}

bool BindVertexAttributeLocations(CallLayerGLES& layer, std::string_view vertexSource,
                                  VertexChannelBindings& bindings, uint32_t program)
{
    const int maxAttributes = layer.Caps().gles.maxVertexAttributes;
    const EntryPointsGLES& gl = layer.GL();
    for (const VertexInputGLES& input : kVertexInputs)
    {
        for (const char* name : {input.firstName, input.secondName})
        {
            // A plain text search: any mention of the name counts, not just a declaration.
            if (!Contains(vertexSource, name))
                continue;
            // With 8 attributes, location 7 still passes and location 8 fails. The unused row's -1
            // never fails.
            if (input.location >= maxAttributes)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return false;
            }
            if (input.location >= 0)
                gl.glBindAttribLocation(program, GLuint(input.location), name);
            if (input.channel != kVertexChannelNone)
                bindings.Bind(input.channel, input.slot);
        }
    }
    // A single mention is not enough; an input that is declared and also read appears at least
    // twice. The control point position then takes slot 0 and location 0, like the ordinary
    // position.
    if (OccursTwice(vertexSource, "INTERNALTESSPOS"))
    {
        bindings.Bind(kVertexChannelPosition, 0);
        gl.glBindAttribLocation(program, 0,
                                Contains(vertexSource, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0"
                                                                              : "_glesInternalTessPos");
    }
    if (OccursTwice(vertexSource, "TANGENT"))
    {
        // The tangent takes the first free slot from 6 upward, after the table has claimed its
        // own. If slot 6 holds texture coordinate 2, it gets slot 7 and location 6, following the
        // table's offset of one.
        for (int slot = 6; slot <= 26; ++slot)
        {
            if (bindings.IsTargetBound(slot))
                continue;
            bindings.Bind(kVertexChannelTangent, slot);
            gl.glBindAttribLocation(program, GLuint(slot - 1),
                                    Contains(vertexSource, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
            break;
        }
    }
    return true;
}
