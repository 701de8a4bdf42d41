#include <gtest/gtest.h>

#include "tests/shaders/tintforge/TintforgeTestSupport.h"

using namespace tintforge_test;

namespace
{
struct TokenCase
{
    const char* text;
    const char* tokens;
};

// Longest match, then rule order, over the start conditions the words lead into.
const TokenCase kTokenCases[] = {
    // Case-insensitive keywords; longest match between keywords and identifiers.
    {"Shader SHADER shader Shadertest passx", "SHADER SHADER SHADER IDENT(Shadertest) IDENT(passx)"},
    {"One On Off Offset True false", "BLEND_FACTOR(1) ON OFF OFFSET ON OFF"},
    {"Blend ConstantColor OneMinusConstantAlpha SrcAlphaSaturate",
     "BLEND BLEND_FACTOR(1) BLEND_FACTOR(0) BLEND_FACTOR(9)"},
    {"BlendOp Add HSLLuminosity LogicalOrInverted", "BLENDOP BLEND_OP(0) BLEND_OP(35) BLEND_OP(20)"},
    {"Cull Front Back", "CULL FACE(1) FACE(2)"},
    // Property references: both forms; what is not one is the character "[".
    {"[_MainTex] [a b (1), c.d]", "PROPREF(_MainTex) PROPREF(a b (1), c.d)"},
    {"[1]", "'[' NUMBER(1) ']'"},
    {"[ a]", "'[' IDENT(a) ']'"},
    {"[a-b]", "'[' IDENT(a) '-' IDENT(b) ']'"},
    // Numbers: no exponent, no plus sign, the minus only when attached.
    {"1e5 -2.5 .5 -.25 3. - 1 +4",
     "NUMBER(1) IDENT(e5) NUMBER(-2.5) NUMBER(0.5) NUMBER(-0.25) NUMBER(3) '-' NUMBER(1) '+' NUMBER(4)"},
    {"0.1 123456789", "NUMBER(0.1) NUMBER(1.23457e+08)"},
    // Texture condition: dimension words enter it, "}" leaves it.
    {"SetTexture [_T] { combine One - texture alpha }",
     "SETTEXTURE PROPREF(_T) '{' COMBINE ONE '-' COMBINER_SOURCE(5) '}'"},
    {"SetTexture [_T] { Combine texture  alpha }",
     "SETTEXTURE PROPREF(_T) '{' COMBINE COMBINER_SOURCE(1) IDENT(alpha) '}'"},
    {"SetTexture [_T] { Combine texture\talpha }",
     "SETTEXTURE PROPREF(_T) '{' COMBINE COMBINER_SOURCE(1) IDENT(alpha) '}'"},
    {"2D 3D Cube Rect Any One }",
     "TEXTURE_DIM(2) TEXTURE_DIM(3) TEXTURE_DIM(4) TEXTURE_DIM(2) TEXTURE_DIM(5) ONE '}'"},
    {"SetTexture [_T] { TexGen SphereMap One } One",
     "SETTEXTURE PROPREF(_T) '{' TEXGEN TEXGEN_KIND(0) ONE '}' BLEND_FACTOR(1)"},
    // Channel condition: "Color" is a channel there, a command elsewhere.
    {"Bind \"color\", Color Color", "BIND STRING(color) ',' CHANNEL(1) COLOR"},
    {"Bind \"a\", TexCoord7 Bind \"b\", ATTR15 Bind \"c\", attr9 Bind \"d\", Color0",
     "BIND STRING(a) ',' CHANNEL(11) BIND STRING(b) ',' CHANNEL(27) BIND STRING(c) ',' CHANNEL(21) BIND "
     "STRING(d) ',' CHANNEL(1)"},
    {"Bind \"a\", ATTR16", "BIND STRING(a) ',' IDENT(ATTR16)"},
    // Compare condition: a property reference does not leave it.
    {"ZTest [_ZTest] Cull Back LEqual", "ZTEST PROPREF(_ZTest) CULL FACE(2) COMPARE(4)"},
    {"ZTest LEqual LEqual", "ZTEST COMPARE(4) IDENT(LEqual)"},
    {"AlphaTest Greater 0.5", "ALPHATEST COMPARE(5) NUMBER(0.5)"},
    // Colour masks.
    {"ColorMask RGB ColorMask A ColorMask 0 ColorMask rgba",
     "COLORMASK(0) COLOR_MASK_BITS(14) COLORMASK(0) COLOR_MASK_BITS(1) COLORMASK(0) COLOR_MASK_BITS(0) "
     "COLORMASK(0) COLOR_MASK_BITS(15)"},
    // Fog condition.
    {"Fog { Mode Off Color (1,2,3,4) Density 0.5 Range 1, 2 Mode Exp2 Mode Global } Off",
     "FOG '{' MODE FOG_MODE(0) COLOR '(' NUMBER(1) ',' NUMBER(2) ',' NUMBER(3) ',' NUMBER(4) ')' DENSITY "
     "NUMBER(0.5) "
     "RANGE NUMBER(1) ',' NUMBER(2) MODE FOG_MODE(3) MODE FOG_MODE(-1) '}' OFF"},
    // Stencil condition: its own "Pass", compare names that stay inside.
    {"Stencil { Ref 2 Comp Equal Pass IncrWrap ZFailBack Zero } Pass",
     "STENCIL '{' REF NUMBER(2) COMP COMPARE(3) STENCIL_PASS STENCIL_OP(6) ZFAILBACK STENCIL_OP(1) '}' PASS"},
    // Colour-material condition skips everything up to its mode word.
    {"ColorMaterial x y\n Emission Lighting", "COLORMATERIAL COLOR_MATERIAL_MODE(1) LIGHTING"},
    // Program words.
    {"Program \"vp\" { SubProgram \"gles \" { Keywords { \"A\" } GpuProgramIndex 3 Int Float VectorShort } }",
     "PROGRAM STRING(vp) '{' SUBPROGRAM STRING(gles ) '{' KEYWORDS '{' STRING(A) '}' GPUPROGRAMINDEX "
     "NUMBER(3) FLOAT FLOAT "
     "VECTORSHORT '}' '}'"},
    // Comments, strings and a lone "#".
    {"a // c\nb /* x /* y */ z */ c \"two\nlines\" # #x",
     "IDENT(a) IDENT(b) IDENT(c) STRING(two\nlines) IDENT(#) IDENT(#x)"},
    {"#lineX #line2", "IDENT(#lineX) IDENT(#line2)"},
    // Characters the grammar has no use for come back as themselves.
    {"{ } , = ( ) * + - ; ?", "'{' '}' ',' '=' '(' ')' '*' '+' '-' ';' '?'"},
};

TEST(TintforgeLexer, GoldenTokens)
{
    for (const TokenCase& c : kTokenCases)
        EXPECT_EQ(JoinTokens(ScanTokens(c.text)), c.tokens) << c.text;
}

TEST(TintforgeLexer, TextureOptionsWithoutBracesKeepTheTextureCondition)
{
    // The dimension word enters the texture condition; only a "}" leaves it.
    EXPECT_EQ(JoinTokens(ScanTokens("2D) = \"white\" _C (\"c\", Color) Range Float Vector 2D")),
              "TEXTURE_DIM(2) ')' '=' STRING(white) IDENT(_C) '(' STRING(c) ',' IDENT(Color) ')' "
              "IDENT(Range) FLOAT "
              "VECTOR TEXTURE_DIM(2)");
}

TEST(TintforgeLexer, NonAsciiAndNulBytesEndTheInput)
{
    EXPECT_EQ(JoinTokens(ScanTokens("Pass \xC3\xA9 Cull")), "PASS");
    EXPECT_EQ(JoinTokens(ScanTokens(std::string("Pass \0 Cull", 11))), "PASS");
    // An unterminated string over such bytes backs up to the quote.
    EXPECT_EQ(JoinTokens(ScanTokens(std::string("\"a\xff\0\0\xff\xff\xfc", 8))), "'\"' IDENT(a)");
    // Inside strings and comments they are ordinary bytes.
    EXPECT_EQ(JoinTokens(ScanTokens("\"\xC3\xA9\" /* \xC3\xA9 */ Cull")), "STRING(\xC3\xA9) CULL");
}

struct LineCase
{
    const char* text;
    const char* errors;
};

// Where the scanner's reports land, and how the directives move the line.
const LineCase kLineCases[] = {
    {"a\nb\r\nc\n\rd\re\n\n ?", ""},
    {"/* a", "E1: Parse error: Block comment not closed (EOF in comment)\n"},
    {"\n/* a /* b */ c", "E2: Parse error: Block comment not closed (EOF in comment)\n"},
    {"/* a\r\nb\n\r\n*/ x /*\n", "E5: Parse error: Block comment not closed (EOF in comment)\n"},
    {"#line", "E1: Parse error: EOF in #LINE directive\n"},
    {"#line 100\n#error bad", "E100: Parse error: #error not terminated\n"},
    {"\n\n\n\n\n\n#error bad\nnext\n#warning careful\n", "E7: bad\nW8: careful\n"},
    {"#warning\n", "E1: Parse error: #warning not terminated\n"},
    {"#error   ", "E1: Parse error: #error not terminated\n"},
    {"#LINE 20\n#Error here\n", "E20: here\n"},
    {"#line 1 2 \n#error x\n", "E12: x\n"},
    // A line number past the int range saturates instead of overflowing.
    {"#line 99999999999999999999\n#error big\n", "E2147483647: big\n"},
    {"#line 2147483647\n\n\n#error still\n", "E2147483647: still\n"},
    {"\"a\nb\nc\" #error three\n", "E3: three\n"},
};

TEST(TintforgeLexer, DirectivesCommentsAndLineNumbers)
{
    for (const LineCase& c : kLineCases)
    {
        ShaderErrors errors;
        ScanTokens(c.text, &errors);
        EXPECT_EQ(DumpErrors(errors), c.errors) << c.text;
    }
}

TEST(TintforgeLexer, DirectiveDigitsStopAfter255)
{
    std::string text = "#line " + std::string(300, '1') + "\n#error x\n";
    ShaderErrors errors;
    ScanTokens(text, &errors);
    EXPECT_EQ(DumpErrors(errors), "E2147483647: x\n");
}
} // namespace
