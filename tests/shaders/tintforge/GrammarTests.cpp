/*
 * Parses short shader texts and compares the outcome as text: the tree or state is dumped to a
 * string, the errors and warnings are appended, and the whole is matched against a literal. The
 * fixture registers one platform name, which decides the program variants that stay in the tree.
 * Tables cover whole shaders, the state commands of a pass, texture combiners and program blocks,
 * each wrapping its rows as it needs. The last test leaves the parser aside and splits UsePass
 * references directly.
 */
#include <gtest/gtest.h>

#include "runtime/shaders/tintforge/ShaderPlatforms.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/shaders/tintforge/TintforgeTestSupport.h"

using namespace tintforge_test;
using namespace Tintforge;

namespace
{
// The device of these tests registers the desktop-core platform name.
class TintforgeGrammar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearShaderPlatformNames();
        // The trailing space belongs to the name: shader texts write their platforms the same way,
        // as in SubProgram "glcore ".
        RegisterShaderPlatformName("glcore ");
    }
    // Registered names outlive a test, so they are cleared here as well as in SetUp.
    void TearDown() override { ClearShaderPlatformNames(); }
};

// Puts the tree and the messages into one string, so a single comparison also catches a warning
// nobody expected. A failed parse shows as "null". Each message starts with E for an error or W
// for a warning, followed by its line number.
std::string TreeOrErrors(const std::string& text)
{
    auto parsed = ParseText(text);
    return (parsed->tree != nullptr ? DumpTree(*parsed->tree) : std::string("null\n")) +
           DumpErrors(parsed->errors);
}

TEST_F(TintforgeGrammar, GoldenTreeOfTheWholeLanguage)
{
    // State at its default is left out of the dump, so the fields listed for the pass differ from
    // the defaults. The pass repeats the LOD and the Queue and RenderType tags because it takes
    // them over from the subshader. The two warnings at the end do not cost the shader its tree.
    EXPECT_EQ(
        TreeOrErrors(FixtureShaders()[0]),
        "shader \"Fixtures/Everything\"\n"
        " property _Color \"Main Color\" Color flags=16 [Foo] (1,0.5,0.25,1)\n"
        " property _Offset \"Offset\" Vector (1,2,3,1)\n"
        " property _Gloss \"Gloss\" Float 0.5\n"
        " property _Cutoff \"Cutoff\" Range (0.25,0,1)\n"
        " property _MainTex \"Base\" Texture flags=4 \"white\" dim=2\n"
        " property _Cube \"Reflection\" Texture \"\" dim=4\n"
        " property _Ref \"Stencil Ref\" Float 2\n"
        " subshader lod=200 tags={QUEUE=Transparent RenderType=Opaque}\n"
        "  pass name=BASE zTest=[_ZTest] zWrite=0 alphaTest=5,[_Cutoff] cull=1 offsetFactor=1 offsetUnits=1 "
        "lighting blendSrc=5 blendDst=10 blendSrcAlpha=5 blendDstAlpha=10 colorMask=14 stencil=8/2/0/0 "
        "readMask=15 stencilRef=[_Ref] ambient=(1,1,1,1) diffuse=[_Color] fogColor=(0,0,0,1) shininess=0.7 "
        "fogStart=1 fogEnd=100 separateSpecular colorMaterial=2 gpuProgramID=12 channels=0>0;3>4; "
        "tags={LIGHTMODE=ForwardBase QUEUE=Transparent RenderType=Opaque} lod=200\n"
        "   program stage=1 variants=1\n"
        "    subprogram index=3\n"
        "   program stage=2 variants=1\n"
        "    subprogram vec=_Gloss:float:1:1 vec=_Tint:half:2:3 tex=_MainTex:0:0:2 tex=_Cube:1:1:4 "
        "buf=_Data:1\n"
        "   settexture [_MainTex] combine=b8271,15 constant=(1,1,1,0.5)\n"
        "   settexture [_Cube] combine=8230,8230 lightmapMatrix\n"
        "   settexture [_Detail] combine=11,15\n"
        "  grabpass name=\"GRABBED\" texture=\"_GrabCopy\" tags={LIGHTMODE=Always}\n"
        "  usepass \"Other/Shader/SHADOW\"\n"
        " subshader\n"
        "  pass zTest=0 blendDst=1 blendDstAlpha=1 blendOp=4 blendOpAlpha=3\n"
        " customEditor \"EverythingEditor\"\n"
        " fallback \"Fixtures/Simple\"\n"
        " dependency \"BaseMap\" = \"Fixtures/Base\"\n"
        "W8: Fixed function TexGen used; it doesn't do anything now\n"
        "W40: \"kept as a warning\"\n");
}

// The fragment variant that stays keeps its index 2, so dropping the variants of other platforms
// does not renumber the rest.
TEST_F(TintforgeGrammar, GoldenTreeOfACompiledVariantShader)
{
    // The byte order mark is skipped; only the desktop-core variants remain.
    EXPECT_EQ(TreeOrErrors(FixtureShaders()[2]),
              "shader \"Fixtures/Programs\"\n"
              " property _MainTex \"Tex\" Texture \"bump\" dim=2\n"
              " subshader tags={QUEUE=Geometry+1 IGNOREPROJECTOR=true}\n"
              "  pass offsetFactor=1 offsetUnits=1 tags={LIGHTMODE=SHADOWCASTER QUEUE=Geometry+1 "
              "IGNOREPROJECTOR=true}\n"
              "   program stage=1 variants=1\n"
              "    subprogram index=0\n"
              "   program stage=2 variants=1\n"
              "    subprogram index=2\n");
}

TEST_F(TintforgeGrammar, TheVariantsThatRemainFollowTheDeviceNames)
{
    // One sub-program may name several platforms, each closed by a space. That space keeps "gles "
    // from matching "gles3 ": the first case below takes "es2" and "both" but not "es3". A
    // sub-program without a name fits each device in the table.
    const std::string text =
        "Shader \"p\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"es2\" } "
        "SubProgram \"gles3 \" { \"es3\" } SubProgram \"gles glcore \" { \"both\" } SubProgram \"opengl \" "
        "{ \"gl\" } SubProgram { \"any\" } } } } }";
    struct Case
    {
        int rendererKind;
        const char* platformName; // null: none registered
        const char* variants;
    };
    // With a registered name, a variant must contain it or have no name. Without one the renderer
    // kind decides: Metal keeps all five variants, OpenGL takes the "opengl " one, and OpenGL core
    // and D3D11 are left with the unnamed one.
    const Case cases[] = {
        {kRendererOpenGLES2, "gles ", "es2 both any "},
        {kRendererOpenGLES3, "gles3 ", "es3 any "},
        {kRendererOpenGLCore, "glcore ", "both any "},
        {kRendererOpenGLCore, nullptr, "any "},
        {kRendererMetal, nullptr, "es2 es3 both gl any "},
        {kRendererOpenGL, nullptr, "gl any "},
        {kRendererD3D11, nullptr, "any "},
    };
    for (const Case& c : cases)
    {
        // The name from SetUp and those of earlier rows would otherwise still count and let
        // further variants through.
        ClearShaderPlatformNames();
        if (c.platformName != nullptr)
            RegisterShaderPlatformName(c.platformName);
        auto parsed = ParseText(text, c.rendererKind);
        ASSERT_NE(parsed->tree, nullptr);
        // The list holds ordinary, grab and use passes through a common type. The cast is right
        // here because the text declares a plain Pass.
        const auto* pass = static_cast<const ParserPass*>(parsed->tree->subShaders[0]->passes[0]);
        std::string variants;
        // The code strings act as labels, joined in source order with a space after each, so both
        // the choice and the order of the variants are compared.
        for (const ParserSubProgram* sub : pass->programs[kStageVertex]->subPrograms)
            variants += std::string(sub->code.c_str()) + " ";
        EXPECT_EQ(variants, c.variants) << c.rendererKind;
    }
}

// Serves two tables. In kTreeCases the text is a whole shader and the expected string a whole
// dump; in ProgramBlocks the text is the inside of one pass, and the expected string starts after
// the lines for the shader, subshader and pass.
struct TreeCase
{
    const char* text;
    const char* tree; // DumpTree, then DumpErrors
};

// Attributes belong to the property after them: [srgb] [PerRendererData], written behind the
// default of _V, show up as flags=34 on _C. The form of the default decides the type, so _V is
// declared Float but becomes a Vector through (1, 2, 3), and its missing fourth component is
// filled with 1. A texture default without an option block may be followed by a Float or Vector
// property, but a Color property there is a syntax error; an empty block {} avoids that.
const TreeCase kTreeCases[] = {
    // Empty braces: a record without properties or subshaders.
    {"Shader \"e\" { }", "shader \"e\"\n"},
    // A category's state reaches every pass inside it, and only those.
    {"Shader \"c\" { Category { ZWrite Off SubShader { Pass { } } SubShader { Pass { } } } SubShader { Pass "
     "{ } } }",
     "shader \"c\"\n subshader\n  pass zWrite=0\n subshader\n  pass zWrite=0\n subshader\n  pass\n"},
    // Categories nest; a subshader's LOD overrides the category's.
    {"Shader \"n\" { Category { LOD 200 Category { Cull Off SubShader { Pass { } } } SubShader { LOD 300 "
     "Pass { } } } }",
     "shader \"n\"\n subshader lod=200\n  pass cull=0 lod=200\n subshader lod=300\n  pass lod=300\n"},
    // Subshader-level tags reach the passes; pass tags stay in the pass.
    {"Shader \"t\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } Pass { Tags { LightMode = "
     "Vertex } } } }",
     "shader \"t\"\n subshader tags={QUEUE=Transparent}\n  pass tags={QUEUE=Transparent}\n"
     "  pass tags={LIGHTMODE=Vertex QUEUE=Transparent}\n"},
    // State commands before a later pass apply to it and the passes after it.
    {"Shader \"s\" { SubShader { Pass { } Cull Front Pass { } Pass { ZWrite Off } } }",
     "shader \"s\"\n subshader\n  pass\n  pass cull=1\n  pass zWrite=0 cull=1\n"},
    // A later tag with the same name (any case) replaces the earlier value.
    {"Shader \"r\" { SubShader { Tags { A = x a = y } Pass { } } }",
     "shader \"r\"\n subshader tags={A=y}\n  pass tags={A=y}\n"},
    // Fallback with a name and Fallback Off: both are kept.
    {"Shader \"f\" { Fallback \"Other\" Fallback Off Fallback \"Last\" }",
     "shader \"f\"\n fallback \"Last\"\n fallback off\n"},
    {"Shader \"f\" { Fallback False CustomEditor \"A\" CustomEditor \"B\" }",
     "shader \"f\"\n customEditor \"B\"\n fallback off\n"},
    // Property defaults and attributes.
    {"Shader \"p\" { Properties { _V (\"v\", Float) = (1, 2, 3) [srgb] [PerRendererData] _C (\"c\", Color) = "
     "(1, 2, 3) "
     "[hideininspector] [Header(A b)] _F (\"f\", Int) = -2 _R (\"r\", Range(-1, 2.5)) = 0.5 } }",
     "shader \"p\"\n property _V \"v\" Vector (1,2,3,1)\n property _C \"c\" Color flags=34 (1,2,3,1)\n"
     " property _F \"f\" Float flags=1 [Header(A b)] -2\n property _R \"r\" Range (0.5,-1,2.5)\n"},
    // Duplicate properties are kept in order.
    {"Shader \"d\" { Properties { _A (\"1\", Float) = 1 _A (\"2\", Float) = 2 } }",
     "shader \"d\"\n property _A \"1\" Float 1\n property _A \"2\" Float 2\n"},
    // Texture options: only TexGen and Matrix warn; the first dimension is kept.
    {"Shader \"o\" { Properties { _T (\"t\", 3D) = \"black\" { Cube TexGen EyeLinear Matrix [_M] "
     "LightmapMode } } }",
     "shader \"o\"\n property _T \"t\" Texture \"black\" dim=3\n"
     "W1: Fixed function TexGen used; it doesn't do anything now\n"
     "W1: Fixed function texture matrix '_M' used; they don't do anything now\n"},
    // A texture property with an empty option block lets a Color property follow.
    {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"\" {} _C (\"c\", Color) = (0,0,0,0) } }",
     "shader \"x\"\n property _T \"t\" Texture \"\" dim=2\n property _C \"c\" Color (0,0,0,0)\n"},
    // Grab passes ignore the state stack; their name is upper-cased.
    {"Shader \"g\" { SubShader { ZWrite Off GrabPass { \"_Grab\" Name \"base\" } GrabPass { } } }",
     "shader \"g\"\n subshader\n  grabpass name=\"BASE\" texture=\"_Grab\"\n  grabpass name=\"\" "
     "texture=\"\"\n"},
    {"Shader \"u\" { SubShader { UsePass \"A/B/PASS\" Pass { Name \"mixedCase\" } } }",
     "shader \"u\"\n subshader\n  usepass \"A/B/PASS\"\n  pass name=MIXEDCASE\n"},
    {"Shader \"dep\" { Dependency \"a\" = \"b\" Dependency \"c\" = \"d\" }",
     "shader \"dep\"\n dependency \"a\" = \"b\"\n dependency \"c\" = \"d\"\n"},
    // Syntax errors: no recovery, nothing of the tree survives.
    {"Shader \"b\" { SubShader { Pass { } ZWrite Off } }", "null\nE1: Parse error: syntax error\n"},
    {"Shader \"b\" { SubShader { Pass { SetTexture [_T] ZWrite Off } } }",
     "null\nE1: Parse error: syntax error\n"},
    {"Shader \"b\" { SubShader { } }", "null\nE1: Parse error: syntax error\n"},
    {"Shader \"b\" {\n Properties { _T (\"t\", 2D) = \"white\"\n _C (\"c\", Color) = (1,1,1,1) } }",
     "null\nE3: Parse error: syntax error\n"},
    {"Shader \"b\" { Properties { _T (\"t\", 2D) = \"white\" _F (\"f\", Float) = 1 _V (\"v\", Vector) = "
     "(1,1,1,1) } }",
     "shader \"b\"\n property _T \"t\" Texture \"white\" dim=2\n property _F \"f\" Float 1\n"
     " property _V \"v\" Vector (1,1,1,1)\n"},
    {"", "null\nE1: Parse error: syntax error\n"},
    {"Shader \"b\" { } junk", "null\nE1: Parse error: syntax error\n"},
    // A byte the grammar cannot read ends the input: a shader missing its end.
    {"Shader \"b\" { \xC3 }", "null\nE1: Parse error: syntax error\n"},
    // "#error" keeps the tree but records an error; scanner errors end the input.
    {"Shader \"w\" {\n#error broken\n}", "shader \"w\"\nE2: broken\n"},
    {"Shader \"w\" { /* }", "null\nE1: Parse error: Block comment not closed (EOF in comment)\n"
                            "E1: Parse error: syntax error\n"},
};

// The failing rows show how strict the grammar is: a subshader needs a pass, state after the last
// pass is refused, and nothing may follow the closing brace. A syntax error carries the line where
// reading stopped, so the Color property on the third line gives E3. An unclosed comment gives two
// errors, one from the scanner and one from the grammar, which then finds the input ended. By
// contrast, "#error" records its message and leaves the tree standing.
TEST_F(TintforgeGrammar, TreesAndErrors)
{
    for (const TreeCase& c : kTreeCases)
        EXPECT_EQ(TreeOrErrors(c.text), c.tree) << c.text;
}

// Pass-level state: the commands of one pass and what its state holds.
struct StateCase
{
    // These are placed between the braces of a single pass in a single subshader.
    const char* commands;
    const char* state; // DumpState of the pass, then DumpErrors
};

// An empty expectation means the state is at its defaults, whether it was never changed or was set
// back: "ZTest [_ZT] ZTest LEqual" ends where it began. For the same reason "Blend One Zero,
// DstColor SrcColor" prints just the alpha pair, since One Zero is the default. Stencil fields
// read comparison, pass, fail, depth fail, so "FailBack Invert" puts a 5 in third place.
// Whole-number fields cut fractions towards zero (7.9 gives 7, -3.9 gives -3) and clamp at the
// 32-bit maximum. A refused channel binding is reported, while the valid one beside it stays.
const StateCase kStateCases[] = {
    {"", ""},
    {"Blend SrcAlpha OneMinusSrcAlpha", " blendSrc=5 blendDst=10 blendSrcAlpha=5 blendDstAlpha=10"},
    {"Blend SrcAlpha OneMinusSrcAlpha Blend Off", ""},
    {"Blend One Zero, DstColor SrcColor", " blendSrcAlpha=2 blendDstAlpha=3"},
    {"Blend [_Src] [_Dst]", " blendSrc=[_Src] blendDst=[_Dst] blendSrcAlpha=[_Src] blendDstAlpha=[_Dst]"},
    {"BlendOp RevSub", " blendOp=2 blendOpAlpha=2"},
    {"Cull Off", " cull=0"},
    {"Cull Front", " cull=1"},
    {"Cull [_Cull]", " cull=[_Cull]"},
    {"ZTest Off", " zTest=0"},
    {"ZTest On", ""},
    {"ZTest Greater", " zTest=5"},
    {"ZWrite [_ZW]", " zWrite=[_ZW]"},
    {"ZTest [_ZT] ZTest LEqual", ""},
    {"ColorMask 0", " colorMask=0"},
    {"ColorMask Off", " colorMask=0"},
    {"ColorMask RGBA", ""},
    {"ColorMask [_Mask]", " colorMask=[_Mask]"},
    {"AlphaToMask On", " alphaToMask=1"},
    {"AlphaTest [_Fn] 0.5", ""},
    {"AlphaTest On 0.5", " alphaTest=4,0.5"},
    {"AlphaTest LEqual 0.5 AlphaTest Off", ""},
    {"Offset [_F], 1", " offsetFactor=[_F] offsetUnits=1"},
    {"Offset 1, 2", " offsetFactor=1 offsetUnits=2"},
    {"Offset -1.5, -2", " offsetFactor=-1.5 offsetUnits=-2"},
    {"Stencil { Ref [_Ref] }", " stencilRef=[_Ref]"},
    {"Stencil { Comp Equal Pass Keep } Stencil { WriteMask 3 }", " stencil=3/0/0/0 writeMask=3"},
    {"Stencil { CompFront Less PassFront Replace FailBack Invert ZFailFront [_Z] }",
     " stencilFront=2/2/0/[_Z] stencilBack=8/0/5/0"},
    {"Fog { Mode Off }", ""},
    {"Fog { Mode Linear Density [_D] Color [_FC] }", " fogColor=[_FC] fogMode=1 fogDensity=[_D]"},
    {"Material { Emission (1, 0, 0, 1) } Color (1, 2, 3)", " color=(1,2,3,1) emission=(1,0,0,1)"},
    {"Lighting On Lighting Off SeparateSpecular On", " separateSpecular"},
    {"ColorMaterial Emission", " colorMaterial=1"},
    {"GpuProgramID 7.9 LOD -3.9", " gpuProgramID=7 lod=-3"},
    {"GpuProgramID 99999999999", " gpuProgramID=2147483647"},
    {"Name \"Forward Base\"", " name=FORWARD BASE"},
    {"BindChannels { Bind \"Vertex\", vertex Bind \"tangent\", texcoord1 Bind \"foo\", ATTR3 }",
     " channels=0>0;7>5;-1>15;"},
    {"BindChannels { Bind \"texcoord\", normal Bind \"normal\", normal }",
     " channels=1>2;E0: Invalid channel binding (3 to 2)\n"},
    {"BindChannels { Bind \"color\", color Bind \"vertex\", texcoord }",
     " channels=2>1;E0: Invalid channel binding (0 to 3)\n"},
};

TEST_F(TintforgeGrammar, PassStateCommands)
{
    for (const StateCase& c : kStateCases)
    {
        auto parsed = ParseText(std::string("Shader \"s\" { SubShader { Pass { ") + c.commands + " } } }");
        // An invalid channel binding records an error but keeps the tree, so a missing tree here
        // means that the row itself does not parse.
        ASSERT_NE(parsed->tree, nullptr) << c.commands << "\n" << DumpErrors(parsed->errors);
        const auto* pass = static_cast<const ParserPass*>(parsed->tree->subShaders[0]->passes[0]);
        // The state stores property references as indices into the tree's name table, so the dump
        // needs the tree as well to print names such as [_ZT].
        EXPECT_EQ(DumpState(*parsed->tree, pass->state) + DumpErrors(parsed->errors), c.state) << c.commands;
    }
}

TEST_F(TintforgeGrammar, BlocksCopyBackOnlyTheirOwnFields)
{
    // Commands inside a Stencil, Fog or Material block that are not its own
    // write the block's temporary copy and are lost with it.
    auto parsed = ParseText("Shader \"s\" { SubShader { Pass { Stencil { Ref 3 } Material { Diffuse "
                            "(1,1,1,1) } Fog { Density 2 } } } }");
    ASSERT_NE(parsed->tree, nullptr);
    const auto* pass = static_cast<const ParserPass*>(parsed->tree->subShaders[0]->passes[0]);
    // The three blocks stand one after another, so a block that copied back its whole temporary
    // state could still pass for its own values; what counts is that each block's result is
    // present and no other field has changed.
    EXPECT_EQ(DumpState(*parsed->tree, pass->state), " stencilRef=3 diffuse=(1,1,1,1) fogDensity=2");
}

TEST_F(TintforgeGrammar, TextureStageCombinersAndTheirWarnings)
{
    // Expectations are the colour and alpha combiners in hexadecimal, then the messages. A single
    // expression serves both, so "Combine texture" gives 11,11; a second one after a comma sets
    // alpha apart, and a stage without Combine has 11,15. Removed combiners still yield a value
    // and add a warning. The lightmap matrix name is matched with its case: tavro_LightmapMatrix
    // passes silently, while a capital T brings the warning for an ordinary texture matrix.
    const StateCase cases[] = {
        {"SetTexture [_T] { Combine texture }", "11,11"},
        {"SetTexture [_T] { Combine texture +- previous }",
         "28211,28211W1: Support for SetTexture combiner +- has been removed\n"},
        {"SetTexture [_T] { Combine texture Dot3 previous Quad }",
         "118211,118211W1: Support for SetTexture combiner dot3 has been removed\n"},
        {"SetTexture [_T] { Combine texture Dot3rgba previous }",
         "20211,20211W1: Support for SetTexture combiner dot3rgba has been removed\n"},
        {"SetTexture [_T] { Combine texture * previous +- constant }",
         "4ca11,4ca11W1: Support for SetTexture combiner *+- has been removed\n"},
        {"SetTexture [_T] { Combine texture * previous - constant }",
         "54a11,54a11W1: Support for SetTexture combiner *- has been removed\n"},
        {"SetTexture [_T] { Combine texture * previous + one - constant, texture lerp(texture alpha) "
         "previous }",
         "46a11,35611"},
        {"SetTexture [_T] { Matrix [_M] }",
         "11,15W1: Fixed function texture matrix '_M' used; they don't do anything now\n"},
        {"SetTexture [_T] { matrix [tavro_LightmapMatrix] }", "11,15"},
        {"SetTexture [_T] { Matrix [Tavro_LightmapMatrix] }",
         "11,15W1: Fixed function texture matrix 'Tavro_LightmapMatrix' used; they don't do anything now\n"},
    };
    for (const StateCase& c : cases)
    {
        auto parsed = ParseText(std::string("Shader \"s\" { SubShader { Pass { ") + c.commands + " } } }");
        ASSERT_NE(parsed->tree, nullptr) << c.commands << "\n" << DumpErrors(parsed->errors);
        const auto* pass = static_cast<const ParserPass*>(parsed->tree->subShaders[0]->passes[0]);
        // Stage 0 is read below without a further check, so the test has to stop here if the stage
        // is missing.
        ASSERT_EQ(pass->textureStages.size(), 1u);
        // Two hexadecimal numbers of up to eight digits, a comma and the terminator need 18
        // characters at most.
        char text[64];
        std::snprintf(text, sizeof(text), "%x,%x", pass->textureStages[0]->colorCombiner,
                      pass->textureStages[0]->alphaCombiner);
        EXPECT_EQ(text + DumpErrors(parsed->errors), c.state) << c.commands;
    }
}

TEST_F(TintforgeGrammar, ProgramBlocks)
{
    // Stages are numbered 1 to 5 for vp, fp, gp, hp and dp. A stage whose variants were all
    // skipped stays in the tree with variants=0. A texture without an index takes the next free
    // number, so _A and _B get 0 and 1, while _C keeps its written 5. Vectors and matrices without
    // a count get 4, scalars 1. The dump lists a buffer's vectors before its matrices whatever
    // their order in the text, which is why _B comes before _H in "cb2".
    const TreeCase cases[] = {
        // Stage names are exact.
        {"Program \"VP\" { SubProgram { \"x\" } }", "E1: Shader program had errors\n"},
        // A second program for a stage replaces the first, with an error.
        {"Program \"fp\" { SubProgram { \"first\" } } Program \"fp\" { SubProgram { \"second\" } }",
         "   program stage=2 variants=1\n    subprogram code=\"second\"\n"
         "E1: Shader program of type 'fp' already exists\n"},
        {"Program \"gp\" { } Program \"hp\" { } Program \"dp\" { SubProgram \"glcore \" { } }",
         "   program stage=3 variants=0\n   program stage=4 variants=0\n   program stage=5 variants=1\n    "
         "subprogram\n"},
        // The last STRING is the code; keywords replace earlier keyword lists.
        {"Program \"vp\" { SubProgram { \"a\" Keywords { \"K1\" } \"b\" Keywords { \"K2\" \"K3\" } } }",
         "   program stage=1 variants=1\n    subprogram code=\"b\" kw=K2 kw=K3\n"},
        // Parameters go to the sub-program until the first constant buffer.
        {"Program \"vp\" { SubProgram { Vector 0 [_A] ConstBuffer \"cb\" 20 Vector 0 [_Color] Matrix 4 [_M] "
         "3 "
         "ConstBuffer \"cb2\" 64 MatrixHalf 0 [_H] ScalarBool 2 [_B] BindCB \"cb\" 1 } }",
         "   program stage=1 variants=1\n    subprogram vec=_A:float:0:4 cb=cb:20{ vec=_Color:float:0:4 "
         "mat=_M:float:4:3 } cb=cb2:64{ vec=_B:bool:2:1 mat=_H:half:0:4 } bindcb=cb:1\n"},
        {"Program \"vp\" { SubProgram { ScalarInt 1 [_I] VectorInt 2 [_J] 2 ScalarShort 3 [_S] VectorBool 4 "
         "[_K] 3 "
         "ScalarHalf 5 [_L] VectorShort 6 [_N] 2 Float 7.9 [_F] } }",
         "   program stage=1 variants=1\n    subprogram vec=_I:int:1:1 vec=_J:int:2:2 vec=_S:short:3:1 "
         "vec=_K:bool:4:3 vec=_L:half:5:1 vec=_N:short:6:2 vec=_F:float:7:1\n"},
        {"Program \"fp\" { SubProgram { SetTexture [_A] 2D SetTexture [_B] 2D SetTexture 5 [_C] 3D } }",
         "   program stage=2 variants=1\n    subprogram tex=_A:0:0:2 tex=_B:1:1:2 tex=_C:5:5:3\n"},
        // Negative indices give 0: no written value means "none".
        {"Program \"vp\" { SubProgram { GpuProgramIndex -1 } SubProgram { GpuProgramIndex 4.7 } }",
         "   program stage=1 variants=2\n    subprogram index=0\n    subprogram index=4\n"},
        // Bindings inside a sub-program are not validated.
        {"Program \"vp\" { SubProgram { Bind \"texcoord\" normal Bind \"vertex\" ATTR2 } }",
         "   program stage=1 variants=1\n    subprogram bind=3>2 bind=0>14\n"},
        // A skipped sub-program is still parsed.
        {"Program \"vp\" { SubProgram \"d3d9 \" { Keywords { \"A\" } Vector 0 [_A] } }",
         "   program stage=1 variants=0\n"},
    };
    for (const TreeCase& c : cases)
    {
        auto parsed = ParseText(std::string("Shader \"s\" { SubShader { Pass { ") + c.text + " } } }");
        // Even the rows with an error keep their tree: the unknown stage "VP" and the doubled "fp"
        // are reported without ending the parse.
        ASSERT_NE(parsed->tree, nullptr) << c.text << "\n" << DumpErrors(parsed->errors);
        std::string tree = DumpTree(*parsed->tree);
        const std::string header = "shader \"s\"\n subshader\n  pass\n";
        // The wrapper must produce exactly these three lines, which also means that the pass has
        // no state or tags of its own. The check has to come before substr, which throws when the
        // start lies past the end of the string.
        ASSERT_EQ(tree.compare(0, header.size(), header), 0) << tree;
        EXPECT_EQ(tree.substr(header.size()) + DumpErrors(parsed->errors), c.tree) << c.text;
    }
}

TEST_F(TintforgeGrammar, ProgramsBeforeAPassBelongToNoPass)
{
    // Program blocks at subshader level are dropped when the next pass starts.
    auto parsed =
        ParseText("Shader \"s\" { SubShader { Program \"vp\" { SubProgram { \"lost\" } } Pass { } } }");
    // The misplaced block is accepted by the grammar, so the parse succeeds; the dump then shows a
    // pass without a program line.
    ASSERT_NE(parsed->tree, nullptr);
    EXPECT_EQ(DumpTree(*parsed->tree), "shader \"s\"\n subshader\n  pass\n");
}

TEST_F(TintforgeGrammar, PropertyReferencesShareOneTableEntryPerName)
{
    // Three references use two names, so the table ends up with two entries in the order of first
    // use: _A at 0 and _B at 1.
    auto parsed = ParseText("Shader \"s\" { SubShader { Pass { ZTest [_A] Cull [_B] ZWrite [_A] } } }");
    ASSERT_NE(parsed->tree, nullptr);
    ASSERT_EQ(parsed->tree->propertyNames.size(), 2u);
    EXPECT_STREQ(parsed->tree->propertyNames[0].c_str(), "_A");
    EXPECT_STREQ(parsed->tree->propertyNames[1].c_str(), "_B");
    const auto* pass = static_cast<const ParserPass*>(parsed->tree->subShaders[0]->passes[0]);
    // ZTest and ZWrite both name _A and therefore share index 0. This index is what ties a state
    // field to its property, so reordering the name table would redirect the fields.
    EXPECT_EQ(pass->state.zTest.property, 0);
    EXPECT_EQ(pass->state.zWrite.property, 0);
    // The reference also replaces the built-in default: the literal value is 0 once a property is
    // named.
    EXPECT_EQ(pass->state.zTest.value, 0.0f);
}
} // namespace

namespace
{
TEST(TintforgeUsePass, ReferencesSplitAtTheLastSlash)
{
    struct Case
    {
        const char* reference;
        const char* shader; // null: refused
        const char* pass;
    };
    // Everything before the last slash is the shader name, so that name may contain slashes
    // itself. An empty pass name is accepted, as "A/" shows, but an empty shader name is refused
    // just like a reference without a slash.
    const Case cases[] = {
        {"Other/Shader/SHADOW", "Other/Shader", "SHADOW"},
        {"A/", "A", ""},
        {"NoSlash", nullptr, nullptr},
        {"/PASS", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        ParserUsePass pass;
        pass.reference = c.reference;
        EngineString shader, name;
        // A new error list for each row keeps a refusal from showing up in the rows after it.
        ShaderErrors errors;
        bool split = pass.Split(shader, name, errors);
        EXPECT_EQ(split, c.shader != nullptr) << c.reference;
        if (split)
        {
            EXPECT_STREQ(shader.c_str(), c.shader);
            EXPECT_STREQ(name.c_str(), c.pass);
            EXPECT_TRUE(errors.IsEmpty());
        }
        else
        {
            // The line number is -1, since a reference that is split on its own has no place in a
            // source text.
            EXPECT_EQ(DumpErrors(errors),
                      std::string("E-1: UsePass: unable to separate shader/passname part in '") +
                          c.reference + "'\n");
        }
    }

    // A shader part far past 255 characters is kept whole.
    ParserUsePass longReference;
    // The string behind c_str() ends with this statement, so the reference has to hold its own
    // copy of the 1002 characters.
    longReference.reference = (std::string(1000, 's') + "/P").c_str();
    EngineString shader, name;
    ShaderErrors errors;
    ASSERT_TRUE(longReference.Split(shader, name, errors));
    EXPECT_EQ(shader.size(), 1000u);
    EXPECT_STREQ(name.c_str(), "P");
}
} // namespace
