/*
 * Checks the small text tables that shader parsing leans on: tag names and their ids, light modes
 * with their render paths, render queue expressions, and the sort order of collected errors. Tag
 * ids come from a table that outlives a single test, so the tag test uses a name of its own for
 * the case where a new id is handed out.
 */
#include <gtest/gtest.h>

#include "runtime/shaders/tintforge/ShaderErrors.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

using namespace Tintforge;

namespace
{
TEST(TintforgeTags, BuiltinTagsComeFirstAndCaseIsIgnored)
{
    // The position in this array is the expected id, so the entries must follow the order of the
    // tag constants and cover all kBuiltinTagCount of them.
    const char* builtins[] = {
        "LIGHTMODE",       "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex",         "VertexLM",
        "VertexLMRGBM",    "true",         "QUEUE",           "REQUIREOPTIONS", "FORCENOSHADOWCASTING",
        "IGNOREPROJECTOR", "SHADOWSUPPORT"};
    for (int id = 0; id < kBuiltinTagCount; ++id)
    {
        EXPECT_EQ(GetTagID(builtins[id]), id);
        EXPECT_STREQ(GetTagName(id).c_str(), builtins[id]);
    }
    EXPECT_EQ(GetTagID("True"), kTagTrue);
    EXPECT_EQ(GetTagID("lightmode"), kTagLightMode);
    EXPECT_STREQ(GetTagName(kTagLightMode).c_str(), "LIGHTMODE");

    // A new tag gets an id after the builtin ones and keeps its first spelling: asking again in
    // capitals returns the same id and does not change the stored name.
    int fresh = GetTagID("SomeTagOnlyThisTestUses");
    EXPECT_GE(fresh, kBuiltinTagCount);
    EXPECT_EQ(GetTagID("SOMETAGONLYTHISTESTUSES"), fresh);
    EXPECT_STREQ(GetTagName(fresh).c_str(), "SomeTagOnlyThisTestUses");
    EXPECT_STREQ(GetTagName(1 << 30).c_str(), "<unknown tag>");
}

TEST(TintforgeTags, LightModesAndTheirRenderPaths)
{
    EXPECT_EQ(FindLightMode("ForwardBase"), kLightModeForwardBase);
    EXPECT_EQ(FindLightMode("forwardbase"), kLightModeForwardBase);
    EXPECT_EQ(FindLightMode("Deferred"), kLightModeDeferred);
    EXPECT_EQ(FindLightMode("Foo"), -1);
    // Rebuilds the mask from the table, one bit per light mode that has a render path, so the
    // constant and the table cannot drift apart.
    int mask = 0;
    for (int mode = 0; mode < kLightModeCount; ++mode)
        if (kLightModes[mode].renderPath != kRenderPathNone)
            mask |= 1 << mode;
    EXPECT_EQ(mask, kRenderPathLightModeBits);
}

TEST(TintforgeTags, RenderQueueTexts)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int queue;
    };
    // "geometry 5" needs no plus sign and gives 2000 + 5; "Overlay+1junk" stops at the junk and
    // gives 4000 + 1; the oversized offset is held at the largest int.
    const Case cases[] = {
        {"Geometry", true, 2000},        {"Geometry+1", true, 2001},
        {"Transparent-100", true, 2900}, {"geometry 5", true, 2005},
        {"GeometryX", false, -7},        {"Geo", false, -7},
        {"Overlay+1junk", true, 4001},   {"", false, -7},
        {"background", true, 1000},      {"AlphaTest", true, 2450},
        {"ALPHATEST+50", true, 2500},    {"Overlay+99999999999", true, 2147483647},
    };
    for (const Case& c : cases)
    {
        // The odd start value shows that a refused text leaves the output untouched.
        int queue = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.parsed) << c.text;
        EXPECT_EQ(queue, c.queue) << c.text;
    }
}

TEST(ShaderErrorsOrder, ErrorsFirstThenByLineThenByMessage)
{
    ShaderErrors errors;
    errors.AddError("b", 3, false);
    errors.AddError("warned", 1, true, true);
    errors.AddError("a", 3, false);
    errors.AddError("z", 2, false);
    errors.AddError("a", 3, false); // the same entry again
    errors.AddError("ab", 3, false);
    std::string order;
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
        order += std::string(entry.message.c_str()) + ";";
    EXPECT_EQ(order, "z;a;ab;b;warned;");
    EXPECT_TRUE(errors.HasErrors());

    // The fourth argument of AddError marked "warned" as kept, so it alone survives.
    errors.RemoveNonKept();
    ASSERT_EQ(errors.GetEntries().size(), 1u);
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_STREQ(errors.GetEntries().begin()->message.c_str(), "warned");
}
} // namespace
