/* The Tintforge grammar: an LALR(1) parser without error recovery. Items are
   reduced strictly left to right, so every action sees the state that all
   earlier text left; state commands write the top of the parse's state stack. */

%define api.prefix {tintforge_yy}
%token-table
%expect 0

%code requires {
#include "runtime/shaders/tintforge/ParseTree.h"

namespace Tintforge
{
// Four numbers of a vector literal; a three-number literal has count 3.
struct ParserVector
{
    float v[4];
    int count;
};
using PropertyList = ShaderVector<ParserProperty*>;
using PassList = ShaderVector<ParserBasePass*>;
using TextureStageList = ShaderVector<ParserTextureStage*>;
} // namespace Tintforge
}

%code {
#include <climits>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/shaders/tintforge/Lexer.h"
#include "runtime/shaders/tintforge/ParseContext.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"

using namespace Tintforge;

int tintforge_yylex()
{
    return Lexer::NextToken();
}

void tintforge_yyerror(const char* message)
{
    ReportParseError(message);
}

namespace
{
template <class T, class... Args> T* New(Args&&... args)
{
    return TavroNew<T>(kMemShader, std::forward<Args>(args)...);
}

template <class List> void DeleteList(List* list)
{
    if (list == nullptr)
        return;
    for (auto* element : *list)
        DeleteShaderObject(element);
    DeleteShaderObject(list);
}

// NUMBER tokens used as ints: truncated toward zero, held at the int limits.
int32_t TruncateToInt(float value)
{
    if (!(value > float(INT32_MIN)))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(value);
}

EngineString UpperCase(const char* text)
{
    EngineString upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// Consumes a token string, giving back an engine string.
EngineString Take(char* text)
{
    EngineString result(text);
    ReleaseTokenString(text);
    return result;
}

ParserValue PropertyValue(char* name)
{
    ParserValue value = ParserValue::Property(CurrentParse().shader->InternPropertyName(name));
    ReleaseTokenString(name);
    return value;
}

ParserColor* ColorOf(ParserValue r, ParserValue g, ParserValue b, ParserValue a)
{
    ParserColor* color = New<ParserColor>();
    color->rgba[0] = r;
    color->rgba[1] = g;
    color->rgba[2] = b;
    color->rgba[3] = a;
    return color;
}

void Warn(const char* message)
{
    AddParseMessage(message, CurrentLine(), true);
}

// The state a Material, Fog or Stencil block copies its fields back into.
ParserState& EnclosingState()
{
    ParserStateStack& stack = GetParserStateStack();
    return *stack[stack.size() - 2];
}

void MergeTags(TagMap& into, TagMap* from)
{
    for (const auto& [name, value] : *from)
        into[name] = value;
    DeleteShaderObject(from);
}

void AddTag(TagMap* tags, char* name, char* value)
{
    (*tags)[GetTagID(name)] = GetTagID(value);
    ReleaseTokenString(name);
    ReleaseTokenString(value);
}

void AddVector(ParserSubProgram* sub, int dataType, float index, char* name, int components)
{
    ParserVectorParameter parameter{Take(name), dataType, TruncateToInt(index), components};
    if (sub->constantBuffers.empty())
        sub->vectors.push_back(std::move(parameter));
    else
        sub->constantBuffers.back().vectors.push_back(std::move(parameter));
}

void AddMatrix(ParserSubProgram* sub, int dataType, float index, char* name, int rows)
{
    ParserMatrixParameter parameter{Take(name), dataType, TruncateToInt(index), rows};
    if (sub->constantBuffers.empty())
        sub->matrices.push_back(std::move(parameter));
    else
        sub->constantBuffers.back().matrices.push_back(std::move(parameter));
}

struct StageName
{
    const char* text;
    int stage;
};
constexpr StageName kStageNames[] = {
    {"vp", kStageVertex}, {"fp", kStageFragment}, {"gp", kStageGeometry}, {"hp", kStageHull}, {"dp", kStageDomain},
};

void FinishProgramBlock(char* type, ParserProgram* program)
{
    int stage = kStageNone;
    for (const StageName& name : kStageNames)
        if (std::strcmp(type, name.text) == 0)
            stage = name.stage;
    if (stage == kStageNone)
    {
        AddParseMessage("Shader program had errors", CurrentLine(), false);
        DeleteShaderObject(program);
    }
    else
    {
        ParserProgram*& slot = CurrentParse().programSlots[stage];
        if (slot != nullptr)
        {
            AddParseMessage(PrintfToString("Shader program of type '%s' already exists", type).c_str(), CurrentLine(),
                            false);
            DeleteShaderObject(slot);
        }
        slot = program;
    }
    ReleaseTokenString(type);
}

struct AttributeFlag
{
    const char* name;
    int flag;
};
constexpr AttributeFlag kAttributeFlags[] = {
    {"HideInInspector", kAttributeHideInInspector}, {"PerRendererData", kAttributePerRendererData},
    {"NoScaleOffset", kAttributeNoScaleOffset},     {"Normal", kAttributeNormal},
    {"HDR", kAttributeHDR},                         {"Gamma", kAttributeGamma},
    {"sRGB", kAttributeGamma},
};

void ApplyAttributes(ParserProperty* property, StringList* attributes)
{
    for (const EngineString& text : *attributes)
    {
        int flag = 0;
        for (const AttributeFlag& known : kAttributeFlags)
            if (StrICompare(text.c_str(), known.name) == 0)
                flag = known.flag;
        if (flag != 0)
            property->flags |= flag;
        else
            property->attributes.push_back(text);
    }
    DeleteShaderObject(attributes);
}

ParserProperty* VectorProperty(int type, ParserVector* literal)
{
    ParserProperty* property = New<ParserProperty>();
    property->type = type;
    for (int i = 0; i < 4; ++i)
        property->defaultValue[i] = literal->v[i];
    DeleteShaderObject(literal);
    return property;
}

int CombinerArgument(int source, bool oneMinus)
{
    return kCombinerSourcePresent | (oneMinus ? kCombinerSourceOneMinus : 0) | (source & 7);
}

int Combiner(int operation, int a, int b, int c, int scale)
{
    const int sources[3] = {a, b, c};
    return PackCombiner(operation, sources, scale);
}
} // namespace

// The parser's stacks come from the engine heap under the shader label.
#define YYMALLOC(size) TAVRO_MALLOC_NULL(kMemShader, size)
#define YYFREE(ptr) TAVRO_FREE(kMemShader, ptr)
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%union {
    int i;
    float f;
    char* s;
    Tintforge::ParserValue v;
    Tintforge::ParserColor* color;
    Tintforge::ParserVector* vector;
    Tintforge::ParserProperty* property;
    Tintforge::PropertyList* properties;
    Tintforge::StringList* strings;
    Tintforge::TagMap* tags;
    Tintforge::ParserChannelBindings* bindings;
    Tintforge::ParserTextureStage* stage;
    Tintforge::TextureStageList* stages;
    Tintforge::ParserBasePass* pass;
    Tintforge::PassList* passes;
    Tintforge::ParserGrabPass* grab;
    Tintforge::ParserProgram* program;
    Tintforge::ParserSubProgram* subprogram;
}

%token TK_PROPERTIES TK_RANGE TK_BIND TK_BINDCHANNELS TK_TAGS TK_LOD TK_SHADER TK_SUBSHADER TK_CATEGORY
%token TK_FALLBACK TK_DEPENDENCY TK_CUSTOMEDITOR TK_ON TK_OFF TK_SEPARATESPECULAR TK_OFFSET TK_NAME TK_ZWRITE
%token TK_ZTEST TK_ALPHATEST TK_FOG TK_STENCIL TK_ALPHATOMASK TK_CULL TK_MATERIAL TK_AMBIENT
%token TK_DIFFUSE TK_SPECULAR TK_EMISSION TK_SHININESS TK_BLEND TK_BLENDOP TK_COLORMATERIAL TK_COLOR TK_LIGHTING
%token TK_PASS TK_GRABPASS TK_USEPASS TK_PROGRAM TK_SUBPROGRAM TK_GPUPROGRAMID
%token TK_SETTEXTURE TK_FLOAT TK_VECTOR TK_MATRIX TK_MATRIXHALF TK_KEYWORDS TK_CONSTBUFFER TK_BINDCB TK_SETBUFFER
%token TK_GPUPROGRAMINDEX TK_VECTORINT TK_SCALARINT TK_VECTORBOOL TK_SCALARBOOL TK_VECTORHALF TK_SCALARHALF
%token TK_VECTORSHORT TK_SCALARSHORT
%token TK_CONSTANTCOLOR TK_COMBINE TK_ONE TK_QUAD TK_DOUBLE TK_LERP TK_DOT3 TK_DOT3RGBA TK_LIGHTMAPMODE TK_TEXGEN
%token TK_MODE TK_DENSITY
%token TK_REF TK_READMASK TK_WRITEMASK TK_COMP TK_COMPFRONT TK_COMPBACK TK_STENCIL_PASS TK_FAIL TK_ZFAIL
%token TK_PASSFRONT TK_FAILFRONT TK_ZFAILFRONT TK_PASSBACK TK_FAILBACK TK_ZFAILBACK
%token <i> TK_COLORMASK TK_FACE TK_BLEND_FACTOR TK_BLEND_OP TK_TEXTURE_DIM TK_COMBINER_SOURCE TK_TEXGEN_KIND
%token <i> TK_CHANNEL TK_COMPARE TK_COLOR_MASK_BITS TK_FOG_MODE TK_STENCIL_OP TK_COLOR_MATERIAL_MODE
%token <f> TK_NUMBER
%token <s> TK_PROPREF TK_IDENT TK_STRING

%type <v> number switch compare blend_factor blend_op stencil_op face color_mask
%type <color> color
%type <vector> vector_literal
%type <property> property type_and_default
%type <properties> property_list properties_block
%type <strings> attributes keyword_strings
%type <tags> tag_pairs
%type <bindings> bind_list
%type <stage> texture_stage stage_commands
%type <stages> texture_stages
%type <pass> pass
%type <passes> pass_list
%type <grab> grab_items
%type <program> subprograms
%type <subprogram> subprogram subprogram_items
%type <i> combiner combiner_argument combiner_scale

%destructor { ReleaseTokenString($$); } <s>
%destructor { DeleteShaderObject($$); } <color> <vector> <property> <strings> <tags> <bindings> <stage> <pass> <grab> <program> <subprogram>
%destructor { DeleteList($$); } <properties> <stages> <passes>

%%

shader
    : TK_SHADER TK_STRING
        {
            CurrentShaderName() = $2;
            CurrentParse().shader->name = Take($2);
        }
      '{' optional_properties shader_body '}'
    ;

optional_properties
    : %empty
    | properties_block
        {
            ParserShader* shader = CurrentParse().shader;
            for (ParserProperty* property : shader->properties)
                DeleteShaderObject(property);
            shader->properties = std::move(*$1);
            DeleteShaderObject($1);
        }
    ;

properties_block
    : TK_PROPERTIES '{' property_list '}' { $$ = $3; }
    ;

property_list
    : %empty { $$ = New<PropertyList>(); }
    | property_list property { $$ = $1; $$->push_back($2); }
    ;

property
    : attributes TK_IDENT '(' TK_STRING ',' type_and_default
        {
            $$ = $6;
            $$->name = Take($2);
            $$->description = Take($4);
            ApplyAttributes($$, $1);
        }
    ;

attributes
    : %empty { $$ = New<StringList>(); }
    | attributes TK_PROPREF { $$ = $1; $$->push_back(Take($2)); }
    ;

type_and_default
    : TK_COLOR ')' '=' vector_literal { $$ = VectorProperty(kPropertyColor, $4); }
    | TK_VECTOR ')' '=' vector_literal { $$ = VectorProperty(kPropertyVector, $4); }
    | TK_FLOAT ')' '=' vector_literal { $$ = VectorProperty(kPropertyVector, $4); }
    | TK_FLOAT ')' '=' TK_NUMBER
        {
            $$ = New<ParserProperty>();
            $$->type = kPropertyFloat;
            $$->defaultValue[0] = $4;
        }
    | TK_RANGE '(' TK_NUMBER ',' TK_NUMBER ')' ')' '=' TK_NUMBER
        {
            $$ = New<ParserProperty>();
            $$->type = kPropertyRange;
            $$->defaultValue[0] = $9;
            $$->defaultValue[1] = $3;
            $$->defaultValue[2] = $5;
        }
    | TK_TEXTURE_DIM ')' '=' TK_STRING optional_texture_options
        {
            $$ = New<ParserProperty>();
            $$->type = kPropertyTexture;
            $$->textureName = Take($4);
            $$->textureDimension = $1;
        }
    ;

optional_texture_options
    : %empty
    | '{' texture_options '}'
    ;

texture_options
    : %empty
    | texture_options TK_TEXTURE_DIM
    | texture_options TK_TEXGEN TK_TEXGEN_KIND { Warn("Fixed function TexGen used; it doesn't do anything now"); }
    | texture_options TK_MATRIX TK_PROPREF
        {
            Warn(PrintfToString("Fixed function texture matrix '%s' used; they don't do anything now", $3).c_str());
            ReleaseTokenString($3);
        }
    | texture_options TK_LIGHTMAPMODE
    ;

vector_literal
    : '(' TK_NUMBER ',' TK_NUMBER ',' TK_NUMBER ',' TK_NUMBER ')'
        { $$ = New<ParserVector>(ParserVector{{$2, $4, $6, $8}, 4}); }
    | '(' TK_NUMBER ',' TK_NUMBER ',' TK_NUMBER ')'
        { $$ = New<ParserVector>(ParserVector{{$2, $4, $6, 1.0f}, 3}); }
    ;

shader_body
    : %empty
    | shader_body category
    | shader_body subshader
    | shader_body fallback_item
    | shader_body TK_CUSTOMEDITOR TK_STRING { CurrentParse().shader->customEditor = Take($3); }
    ;

category
    : TK_CATEGORY '{' { PushStateCopy(); } state_commands shader_body '}' { PopState(); }
    ;

subshader
    : TK_SUBSHADER '{' { PushStateCopy(); } pass_list '}'
        {
            ParserSubShader* subShader = New<ParserSubShader>();
            subShader->passes = std::move(*$4);
            DeleteShaderObject($4);
            subShader->tags = TopState().tags;
            subShader->lod = TopState().lod;
            CurrentParse().shader->subShaders.push_back(subShader);
            PopState();
        }
    ;

pass_list
    : state_commands pass { $$ = New<PassList>(); $$->push_back($2); }
    | pass_list state_commands pass { $$ = $1; $$->push_back($3); }
    ;

fallback_item
    : TK_FALLBACK TK_STRING { CurrentParse().shader->fallbackName = Take($2); }
    | TK_FALLBACK TK_STRING ',' TK_NUMBER { CurrentParse().shader->fallbackName = Take($2); }
    | TK_FALLBACK TK_OFF { CurrentParse().shader->fallbackOff = true; }
    | TK_DEPENDENCY TK_STRING '=' TK_STRING
        { CurrentParse().shader->dependencies.push_back(ParserDependency{Take($2), Take($4)}); }
    ;

pass
    : TK_PASS '{'
        {
            PushStateCopy();
            ClearProgramSlots();
        }
      state_commands texture_stages '}'
        {
            ParserPass* pass = New<ParserPass>();
            pass->state = TopState();
            for (int stage = 0; stage < kStageCount; ++stage)
            {
                pass->programs[stage] = CurrentParse().programSlots[stage];
                CurrentParse().programSlots[stage] = nullptr;
            }
            pass->textureStages = std::move(*$5);
            DeleteShaderObject($5);
            PopState();
            $$ = pass;
        }
    | TK_GRABPASS '{' grab_items '}' { $$ = $3; }
    | TK_USEPASS TK_STRING
        {
            ParserUsePass* pass = New<ParserUsePass>();
            pass->reference = Take($2);
            $$ = pass;
        }
    ;

grab_items
    : %empty { $$ = New<ParserGrabPass>(); }
    | grab_items TK_TAGS '{' tag_pairs '}' { $$ = $1; MergeTags($$->tags, $4); }
    | grab_items TK_NAME TK_STRING { $$ = $1; $$->name = UpperCase($3); ReleaseTokenString($3); }
    | grab_items TK_STRING { $$ = $1; $$->textureName = Take($2); }
    ;

tag_pairs
    : %empty { $$ = New<TagMap>(); }
    | tag_pairs TK_IDENT '=' TK_IDENT { $$ = $1; AddTag($$, $2, $4); }
    | tag_pairs TK_STRING '=' TK_STRING { $$ = $1; AddTag($$, $2, $4); }
    ;

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : TK_LOD TK_NUMBER { TopState().lod = TruncateToInt($2); }
    | TK_NAME TK_STRING { TopState().name = UpperCase($2); ReleaseTokenString($2); }
    | TK_TAGS '{' tag_pairs '}' { MergeTags(TopState().tags, $3); }
    | TK_BINDCHANNELS '{' bind_list '}'
        {
            TopState().channels.MergeFrom(*$3);
            DeleteShaderObject($3);
        }
    | TK_MATERIAL '{' { PushStateCopy(); } material_items '}'
        {
            const ParserState& block = TopState();
            ParserState& into = EnclosingState();
            into.ambient = block.ambient;
            into.diffuse = block.diffuse;
            into.specular = block.specular;
            into.emission = block.emission;
            into.shininess = block.shininess;
            PopState();
        }
    | TK_FOG '{' { PushStateCopy(); } fog_items '}'
        {
            const ParserState& block = TopState();
            ParserState& into = EnclosingState();
            into.fogColor = block.fogColor;
            into.fogMode = block.fogMode;
            into.fogStart = block.fogStart;
            into.fogEnd = block.fogEnd;
            into.fogDensity = block.fogDensity;
            PopState();
        }
    | TK_COLOR color { TopState().color = *$2; DeleteShaderObject($2); }
    | TK_LIGHTING TK_ON { TopState().lighting = true; }
    | TK_LIGHTING TK_OFF { TopState().lighting = false; }
    | TK_SEPARATESPECULAR TK_ON { TopState().separateSpecular = true; }
    | TK_SEPARATESPECULAR TK_OFF { TopState().separateSpecular = false; }
    | TK_COLORMATERIAL TK_COLOR_MATERIAL_MODE { TopState().colorMaterial = $2; }
    | TK_ALPHATOMASK switch { TopState().alphaToMask = $2; }
    | TK_ZTEST compare { TopState().zTest = $2; }
    | TK_ZTEST TK_ON { TopState().zTest = ParserValue::Literal(4); }
    | TK_ZTEST TK_OFF { TopState().zTest = ParserValue::Literal(0); }
    | TK_ZWRITE switch { TopState().zWrite = $2; }
    | TK_COLORMASK color_mask { TopState().colorMask = $2; }
    | TK_ALPHATEST compare number
        {
            TopState().alphaTestFunction = $2.IsLiteral() ? TruncateToInt($2.value) : 0;
            TopState().alphaTestReference = $3;
        }
    | TK_ALPHATEST TK_ON number
        {
            TopState().alphaTestFunction = 4;
            TopState().alphaTestReference = $3;
        }
    | TK_ALPHATEST TK_OFF { TopState().alphaTestFunction = 0; }
    | TK_CULL face { TopState().cull = $2; }
    | TK_CULL TK_OFF { TopState().cull = ParserValue::Literal(0); }
    | TK_BLEND blend_factor blend_factor ',' blend_factor blend_factor
        {
            ParserState& state = TopState();
            state.blendSrc = $2;
            state.blendDst = $3;
            state.blendSrcAlpha = $5;
            state.blendDstAlpha = $6;
        }
    | TK_BLEND blend_factor blend_factor
        {
            ParserState& state = TopState();
            state.blendSrc = state.blendSrcAlpha = $2;
            state.blendDst = state.blendDstAlpha = $3;
        }
    | TK_BLEND TK_OFF
        {
            ParserState& state = TopState();
            state.blendSrc = state.blendSrcAlpha = ParserValue::Literal(1);
            state.blendDst = state.blendDstAlpha = ParserValue::Literal(0);
        }
    | TK_BLENDOP blend_op ',' blend_op { TopState().blendOp = $2; TopState().blendOpAlpha = $4; }
    | TK_BLENDOP blend_op { TopState().blendOp = TopState().blendOpAlpha = $2; }
    | TK_STENCIL '{' { PushStateCopy(); } stencil_items '}'
        {
            const ParserState& block = TopState();
            ParserState& into = EnclosingState();
            into.stencilReadMask = block.stencilReadMask;
            into.stencilWriteMask = block.stencilWriteMask;
            into.stencilRef = block.stencilRef;
            for (int face = 0; face < 3; ++face)
                into.stencilOps[face] = block.stencilOps[face];
            PopState();
        }
    | TK_OFFSET number ',' number { TopState().offsetFactor = $2; TopState().offsetUnits = $4; }
    | TK_GPUPROGRAMID TK_NUMBER { TopState().gpuProgramID = TruncateToInt($2); }
    | program_block
    ;

bind_list
    : TK_BIND TK_STRING ',' TK_CHANNEL
        {
            $$ = New<ParserChannelBindings>();
            $$->Bind(ShaderChannelFromName($2), $4, true, CurrentParse().errors);
            ReleaseTokenString($2);
        }
    | bind_list TK_BIND TK_STRING ',' TK_CHANNEL
        {
            $$ = $1;
            $$->Bind(ShaderChannelFromName($3), $5, true, CurrentParse().errors);
            ReleaseTokenString($3);
        }
    ;

material_items
    : %empty
    | material_items TK_AMBIENT color { TopState().ambient = *$3; DeleteShaderObject($3); }
    | material_items TK_DIFFUSE color { TopState().diffuse = *$3; DeleteShaderObject($3); }
    | material_items TK_SPECULAR color { TopState().specular = *$3; DeleteShaderObject($3); }
    | material_items TK_EMISSION color { TopState().emission = *$3; DeleteShaderObject($3); }
    | material_items TK_SHININESS number { TopState().shininess = $3; }
    ;

fog_items
    : %empty
    | fog_items TK_COLOR color { TopState().fogColor = *$3; DeleteShaderObject($3); }
    | fog_items TK_MODE TK_FOG_MODE { TopState().fogMode = $3; }
    | fog_items TK_DENSITY number { TopState().fogDensity = $3; }
    | fog_items TK_RANGE number ',' number { TopState().fogStart = $3; TopState().fogEnd = $5; }
    ;

stencil_items
    : %empty
    | stencil_items TK_REF number { TopState().stencilRef = $3; }
    | stencil_items TK_READMASK number { TopState().stencilReadMask = $3; }
    | stencil_items TK_WRITEMASK number { TopState().stencilWriteMask = $3; }
    | stencil_items TK_COMP compare { TopState().stencilOps[kStencilGeneral].compare = $3; }
    | stencil_items TK_STENCIL_PASS stencil_op { TopState().stencilOps[kStencilGeneral].pass = $3; }
    | stencil_items TK_FAIL stencil_op { TopState().stencilOps[kStencilGeneral].fail = $3; }
    | stencil_items TK_ZFAIL stencil_op { TopState().stencilOps[kStencilGeneral].zFail = $3; }
    | stencil_items TK_COMPFRONT compare { TopState().stencilOps[kStencilFront].compare = $3; }
    | stencil_items TK_PASSFRONT stencil_op { TopState().stencilOps[kStencilFront].pass = $3; }
    | stencil_items TK_FAILFRONT stencil_op { TopState().stencilOps[kStencilFront].fail = $3; }
    | stencil_items TK_ZFAILFRONT stencil_op { TopState().stencilOps[kStencilFront].zFail = $3; }
    | stencil_items TK_COMPBACK compare { TopState().stencilOps[kStencilBack].compare = $3; }
    | stencil_items TK_PASSBACK stencil_op { TopState().stencilOps[kStencilBack].pass = $3; }
    | stencil_items TK_FAILBACK stencil_op { TopState().stencilOps[kStencilBack].fail = $3; }
    | stencil_items TK_ZFAILBACK stencil_op { TopState().stencilOps[kStencilBack].zFail = $3; }
    ;

number
    : TK_NUMBER { $$ = ParserValue::Literal($1); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

switch
    : TK_ON { $$ = ParserValue::Literal(1); }
    | TK_OFF { $$ = ParserValue::Literal(0); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

compare
    : TK_COMPARE { $$ = ParserValue::Literal(float($1)); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

blend_factor
    : TK_BLEND_FACTOR { $$ = ParserValue::Literal(float($1)); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

blend_op
    : TK_BLEND_OP { $$ = ParserValue::Literal(float($1)); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

stencil_op
    : TK_STENCIL_OP { $$ = ParserValue::Literal(float($1)); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

face
    : TK_FACE { $$ = ParserValue::Literal(float($1)); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

color_mask
    : TK_COLOR_MASK_BITS { $$ = ParserValue::Literal(float($1)); }
    | TK_OFF { $$ = ParserValue::Literal(0); }
    | TK_PROPREF { $$ = PropertyValue($1); }
    ;

color
    : '(' number ',' number ',' number ',' number ')' { $$ = ColorOf($2, $4, $6, $8); }
    | '(' number ',' number ',' number ')' { $$ = ColorOf($2, $4, $6, ParserValue::Literal(1)); }
    | TK_PROPREF
        {
            $$ = New<ParserColor>();
            $$->property = CurrentParse().shader->InternPropertyName($1);
            $$->propertyName = Take($1);
        }
    ;

texture_stages
    : %empty { $$ = New<TextureStageList>(); }
    | texture_stages texture_stage { $$ = $1; $$->push_back($2); }
    ;

texture_stage
    : TK_SETTEXTURE TK_PROPREF
        {
            $$ = New<ParserTextureStage>();
            $$->textureProperty = PropertyValue($2).property;
        }
    | TK_SETTEXTURE TK_PROPREF '{' stage_commands '}'
        {
            $$ = $4;
            $$->textureProperty = PropertyValue($2).property;
        }
    ;

stage_commands
    : %empty { $$ = New<ParserTextureStage>(); }
    | stage_commands TK_CONSTANTCOLOR color
        {
            $$ = $1;
            $$->constantColor = *$3;
            $$->hasConstantColor = true;
            DeleteShaderObject($3);
        }
    | stage_commands TK_COMBINE combiner { $$ = $1; $$->colorCombiner = $$->alphaCombiner = $3; }
    | stage_commands TK_COMBINE combiner ',' combiner { $$ = $1; $$->colorCombiner = $3; $$->alphaCombiner = $5; }
    | stage_commands TK_MATRIX TK_PROPREF
        {
            $$ = $1;
            if (std::strcmp($3, "tavro_LightmapMatrix") == 0)
                $$->usesLightmapMatrix = true;
            else
                Warn(PrintfToString("Fixed function texture matrix '%s' used; they don't do anything now", $3).c_str());
            ReleaseTokenString($3);
        }
    ;

combiner
    : combiner_argument combiner_scale { $$ = Combiner(kCombineSource, $1, 0, 0, $2); }
    | combiner_argument '+' combiner_argument combiner_scale { $$ = Combiner(kCombineAdd, $1, $3, 0, $4); }
    | combiner_argument '-' combiner_argument combiner_scale { $$ = Combiner(kCombineSubtract, $1, $3, 0, $4); }
    | combiner_argument TK_DOT3 combiner_argument combiner_scale
        {
            Warn("Support for SetTexture combiner dot3 has been removed");
            $$ = Combiner(kCombineDot3, $1, $3, 0, $4);
        }
    | combiner_argument TK_DOT3RGBA combiner_argument combiner_scale
        {
            Warn("Support for SetTexture combiner dot3rgba has been removed");
            $$ = Combiner(kCombineDot3RGBA, $1, $3, 0, $4);
        }
    | combiner_argument '+' '-' combiner_argument combiner_scale
        {
            Warn("Support for SetTexture combiner +- has been removed");
            $$ = Combiner(kCombineAddSigned, $1, $4, 0, $5);
        }
    | combiner_argument TK_LERP '(' TK_COMBINER_SOURCE ')' combiner_argument combiner_scale
        { $$ = Combiner(kCombineLerp, $1, $6, CombinerArgument($4, false), $7); }
    | combiner_argument '*' combiner_argument combiner_scale { $$ = Combiner(kCombineModulate, $1, $3, 0, $4); }
    | combiner_argument '*' combiner_argument '+' combiner_argument combiner_scale
        { $$ = Combiner(kCombineModulateAdd, $1, $3, $5, $6); }
    | combiner_argument '*' combiner_argument '+' '-' combiner_argument combiner_scale
        {
            Warn("Support for SetTexture combiner *+- has been removed");
            $$ = Combiner(kCombineModulateAddSigned, $1, $3, $6, $7);
        }
    | combiner_argument '*' combiner_argument '-' combiner_argument combiner_scale
        {
            Warn("Support for SetTexture combiner *- has been removed");
            $$ = Combiner(kCombineModulateSubtract, $1, $3, $5, $6);
        }
    ;

combiner_argument
    : TK_COMBINER_SOURCE { $$ = CombinerArgument($1, false); }
    | TK_ONE '-' TK_COMBINER_SOURCE { $$ = CombinerArgument($3, true); }
    ;

combiner_scale
    : %empty { $$ = 0; }
    | TK_DOUBLE { $$ = 1; }
    | TK_QUAD { $$ = 2; }
    ;

program_block
    : TK_PROGRAM TK_STRING '{' subprograms '}' { FinishProgramBlock($2, $4); }
    ;

subprograms
    : %empty { $$ = New<ParserProgram>(); }
    | subprograms subprogram
        {
            $$ = $1;
            if ($2 != nullptr)
                $$->subPrograms.push_back($2);
        }
    ;

subprogram
    : TK_SUBPROGRAM TK_STRING '{' subprogram_items '}'
        {
            $$ = $4;
            if (IsSubProgramForOtherRenderer(CurrentParse().rendererKind, $2))
            {
                DeleteShaderObject($$);
                $$ = nullptr;
            }
            ReleaseTokenString($2);
        }
    | TK_SUBPROGRAM '{' subprogram_items '}' { $$ = $3; }
    ;

subprogram_items
    : %empty { $$ = New<ParserSubProgram>(); }
    | subprogram_items TK_STRING { $$ = $1; $$->code = Take($2); }
    | subprogram_items TK_GPUPROGRAMINDEX TK_NUMBER
        {
            // Negative numbers give 0, so no written index reads as "none".
            $$ = $1;
            $$->gpuProgramIndex = $3 > 0 ? TruncateToInt($3) : 0;
        }
    | subprogram_items TK_BIND TK_STRING TK_CHANNEL
        {
            $$ = $1;
            $$->channels.Bind(ShaderChannelFromName($3), $4, false, nullptr);
            ReleaseTokenString($3);
        }
    | subprogram_items TK_FLOAT TK_NUMBER TK_PROPREF { $$ = $1; AddVector($$, kDataFloat, $3, $4, 1); }
    | subprogram_items TK_VECTOR TK_NUMBER TK_PROPREF { $$ = $1; AddVector($$, kDataFloat, $3, $4, 4); }
    | subprogram_items TK_VECTOR TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddVector($$, kDataFloat, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_SCALARINT TK_NUMBER TK_PROPREF { $$ = $1; AddVector($$, kDataInt, $3, $4, 1); }
    | subprogram_items TK_VECTORINT TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddVector($$, kDataInt, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_SCALARBOOL TK_NUMBER TK_PROPREF { $$ = $1; AddVector($$, kDataBool, $3, $4, 1); }
    | subprogram_items TK_VECTORBOOL TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddVector($$, kDataBool, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_SCALARHALF TK_NUMBER TK_PROPREF { $$ = $1; AddVector($$, kDataHalf, $3, $4, 1); }
    | subprogram_items TK_VECTORHALF TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddVector($$, kDataHalf, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_SCALARSHORT TK_NUMBER TK_PROPREF { $$ = $1; AddVector($$, kDataShort, $3, $4, 1); }
    | subprogram_items TK_VECTORSHORT TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddVector($$, kDataShort, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_MATRIX TK_NUMBER TK_PROPREF { $$ = $1; AddMatrix($$, kDataFloat, $3, $4, 4); }
    | subprogram_items TK_MATRIX TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddMatrix($$, kDataFloat, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_MATRIXHALF TK_NUMBER TK_PROPREF { $$ = $1; AddMatrix($$, kDataHalf, $3, $4, 4); }
    | subprogram_items TK_MATRIXHALF TK_NUMBER TK_PROPREF TK_NUMBER
        { $$ = $1; AddMatrix($$, kDataHalf, $3, $4, TruncateToInt($5)); }
    | subprogram_items TK_SETTEXTURE TK_NUMBER TK_PROPREF TK_TEXTURE_DIM
        {
            $$ = $1;
            int index = TruncateToInt($3);
            $$->textures.push_back(ParserTextureParameter{Take($4), index, index, $5});
        }
    | subprogram_items TK_SETTEXTURE TK_NUMBER TK_PROPREF TK_TEXTURE_DIM TK_NUMBER
        {
            $$ = $1;
            $$->textures.push_back(ParserTextureParameter{Take($4), TruncateToInt($3), TruncateToInt($6), $5});
        }
    | subprogram_items TK_SETTEXTURE TK_PROPREF TK_TEXTURE_DIM
        {
            $$ = $1;
            int index = int($$->textures.size());
            $$->textures.push_back(ParserTextureParameter{Take($3), index, index, $4});
        }
    | subprogram_items TK_KEYWORDS '{' keyword_strings '}'
        {
            $$ = $1;
            $$->keywords = std::move(*$4);
            DeleteShaderObject($4);
        }
    | subprogram_items TK_CONSTBUFFER TK_STRING TK_NUMBER
        {
            $$ = $1;
            ParserConstantBuffer buffer;
            buffer.name = Take($3);
            buffer.size = TruncateToInt($4);
            $$->constantBuffers.push_back(std::move(buffer));
        }
    | subprogram_items TK_BINDCB TK_STRING TK_NUMBER
        {
            $$ = $1;
            $$->constantBufferBindings.push_back(ParserConstantBufferBinding{Take($3), TruncateToInt($4)});
        }
    | subprogram_items TK_SETBUFFER TK_NUMBER TK_PROPREF
        {
            $$ = $1;
            $$->buffers.push_back(ParserBufferParameter{Take($4), TruncateToInt($3)});
        }
    ;

keyword_strings
    : %empty { $$ = New<StringList>(); }
    | keyword_strings TK_STRING { $$ = $1; $$->push_back(Take($2)); }
    ;

%%

namespace Tintforge
{
int Parse()
{
    return tintforge_yyparse();
}

const char* GetTokenName(int token)
{
    return yytname[YYTRANSLATE(token)];
}
} // namespace Tintforge
