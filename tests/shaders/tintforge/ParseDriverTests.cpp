#include <gtest/gtest.h>

#include "runtime/shaders/tintforge/Lexer.h"
#include "runtime/shaders/tintforge/ParseContext.h"
#include "tests/shaders/tintforge/TintforgeTestSupport.h"

using namespace tintforge_test;
using namespace Tintforge;

namespace
{
std::string Nested(int depth)
{
    std::string text = "Shader \"deep\" { ";
    for (int i = 0; i < depth; ++i)
        text += "Category { ";
    text += "SubShader { Pass { } } ";
    for (int i = 0; i < depth; ++i)
        text += "} ";
    return text + "}";
}

TEST(TintforgeParseDriver, AByteOrderMarkIsSkipped)
{
    const std::string text = "Shader \"bom\" { SubShader { Pass { Cull Off } } }";
    auto plain = ParseText(text);
    auto marked = ParseText("\xEF\xBB\xBF" + text);
    ASSERT_NE(plain->tree, nullptr);
    ASSERT_NE(marked->tree, nullptr);
    EXPECT_EQ(DumpTree(*marked->tree), DumpTree(*plain->tree));

    // Only the mark: nothing is left to parse.
    auto onlyMark = ParseText("\xEF\xBB\xBF");
    EXPECT_EQ(onlyMark->tree, nullptr);
    EXPECT_EQ(DumpErrors(onlyMark->errors), "E1: Parse error: syntax error\n");
}

TEST(TintforgeParseDriver, WarningsLeaveTheErrorListWithoutErrors)
{
    auto warned = ParseText("Shader \"w\" {\n#warning look\nSubShader { Pass { } } }");
    ASSERT_NE(warned->tree, nullptr);
    EXPECT_FALSE(warned->errors.HasErrors());
    EXPECT_EQ(DumpErrors(warned->errors), "W2: look\n");

    auto failed = ParseText("Shader \"e\" {\n#error stop\nSubShader { Pass { } } }");
    ASSERT_NE(failed->tree, nullptr);
    EXPECT_TRUE(failed->errors.HasErrors());
}

TEST(TintforgeParseDriver, TheShaderNameIsSetOnceReadAndSurvivesTheParse)
{
    CurrentShaderName() = "before";
    auto parsed = ParseText("Shader \"Named/One\" { SubShader { ZWrite } }");
    EXPECT_EQ(parsed->tree, nullptr);
    EXPECT_STREQ(CurrentShaderName().c_str(), "Named/One");

    parsed = ParseText("Shadr \"Named/Two\" { }");
    EXPECT_STREQ(CurrentShaderName().c_str(), "");
}

TEST(TintforgeParseDriver, TheStacksGrowFromTwoHundredToTenThousandEntries)
{
    // Each category holds a few parser stack entries; 1000 need several growths.
    auto deep = ParseText(Nested(1000));
    ASSERT_NE(deep->tree, nullptr) << DumpErrors(deep->errors);
    EXPECT_EQ(deep->tree->subShaders.size(), 1u);

    auto tooDeep = ParseText(Nested(4000));
    EXPECT_EQ(tooDeep->tree, nullptr);
    EXPECT_EQ(DumpErrors(tooDeep->errors), "E1: Parse error: memory exhausted\n");

    // The state stack is back to empty either way.
    EXPECT_TRUE(GetParserStateStack().empty());
}

TEST(TintforgeParseDriver, ScannerFailuresFailTheParseWithTheirMessage)
{
    const char* messages[] = {
        "E1: Parse error: out of dynamic memory in yy_scan_bytes()\n",
        "E1: Parse error: out of dynamic memory in yy_scan_buffer()\n",
        "E1: Parse error: out of dynamic memory in yyensure_buffer_stack()\n",
    };
    const std::string text = FixtureShaders()[1];
    int before = LiveShaderHeapAllocations();
    for (int allowed = 0; allowed < 3; ++allowed)
    {
        Lexer::FailAllocationsAfter(allowed);
        auto parsed = ParseText(text);
        Lexer::FailAllocationsAfter(-1);
        EXPECT_EQ(parsed->tree, nullptr);
        EXPECT_EQ(DumpErrors(parsed->errors), messages[allowed]);
    }
    EXPECT_EQ(LiveShaderHeapAllocations(), before);
    // And the next parse starts clean.
    auto parsed = ParseText(text);
    EXPECT_NE(parsed->tree, nullptr);
}

TEST(TintforgeParseDriver, EveryParseStartsFromAFreshScannerAndStack)
{
    // A failed parse in the middle of a Fog block (scanner in its fog
    // condition, states on the stack) leaves nothing behind for the next one.
    auto broken = ParseText("Shader \"a\" { SubShader { Pass { Fog { Mode");
    EXPECT_EQ(broken->tree, nullptr);
    auto next = ParseText("Shader \"b\" {\n SubShader { Pass { Color (1,1,1,1) } } }");
    ASSERT_NE(next->tree, nullptr) << DumpErrors(next->errors);
    EXPECT_EQ(DumpTree(*next->tree), "shader \"b\"\n subshader\n  pass color=(1,1,1,1)\n");
}

TEST(TintforgeParseDriver, AParseFreesWhatItAllocated)
{
    // The first parse of each text may register new tag texts for good; the
    // second must give back every allocation it makes.
    for (const std::string& text : FixtureShaders())
    {
        ParseText(text);
        int before = LiveShaderHeapAllocations();
        ParseText(text);
        ParseText(text.substr(0, text.size() / 2));
        EXPECT_EQ(LiveShaderHeapAllocations(), before);
    }
}
} // namespace
