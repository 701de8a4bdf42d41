// The game's inspector attributes: the colour names and their engine
// colours (anything else clear), the drawing orders the constructors set,
// the condition kinds of the conditional display, the swapped flags of the
// flag pair, and the asset paths with their fixed prefix dropped.
#include <gtest/gtest.h>

#include "game/types/GameInspectorAttributes.h"
#include "platform/pravik/Exception.h"
#include "tests/game/flow/FlowScene.h"

namespace InspectorAttributeTests
{
namespace
{
using game::InspectorColorName;
using System::String;
using TavroEngine::Color;

class InspectorAttributeScene : public FlowScene
{
};

TEST_F(InspectorAttributeScene, ColourNamesMapToTheirColoursAndAnyOtherToClear)
{
    // The position in this table is the number of the colour name, so the entries must keep the
    // enum's order. Numbers 3 and 5 share one grey, which means a colour cannot be turned back
    // into a single name.
    const Color want[] = {{0, 0, 0, 1}, {0, 0, 1, 1},
                          {0, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1},
                          {0, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 1},
                          {1, 0, 1, 1}, {1, 0, 0, 1},
                          {1, 1, 1, 1}, {1, 0.92156863f, 0.015686275f, 1}};
    for (int32_t i = 0; i < 10; ++i)
    {
        const Color got = game::InspectorColor(InspectorColorName(i));
        EXPECT_FLOAT_EQ(got.r, want[i].r) << i;
        EXPECT_FLOAT_EQ(got.g, want[i].g) << i;
        EXPECT_FLOAT_EQ(got.b, want[i].b) << i;
        EXPECT_FLOAT_EQ(got.a, want[i].a) << i;
    }
    // -1 and 10 lie just outside the named range of 0 to 9, and 99 lies far from it. The cast
    // makes enum values without a name, which the mapping has to accept without reading past its
    // colours.
    for (int32_t other : {-1, 10, 99})
    {
        const Color got = game::InspectorColor(InspectorColorName(other));
        EXPECT_EQ(got.a, 0.0f);
        EXPECT_EQ(got.r + got.g + got.b, 0.0f);
    }
}

TEST_F(InspectorAttributeScene, ConstructorsSetTheirOrdersAndKinds)
{
    auto* header = pravik::New<game::SectionHeaderAttribute>(
        String::New("AI"), 0, 0, InspectorColorName::White, InspectorColorName::Blue);
    // This is one above the smallest 32-bit number, and the constructor taking plain numbers below
    // must set the same order as this one.
    EXPECT_EQ(header->order, -2147483647);
    EXPECT_FLOAT_EQ(header->secondColor.b, 1.0f);
    auto* rgb = pravik::New<game::SectionHeaderAttribute>(String::New("SFX"), 1, 2, 0.1f, 0.2f, 0.3f, 0.4f,
                                                          0.5f, 0.6f);
    EXPECT_EQ(rgb->order, -2147483647);
    // The caller passes no alpha, so the constructor has to supply 1; left at zero, the colour
    // would be invisible.
    EXPECT_FLOAT_EQ(rgb->firstColor.a, 1.0f);
    EXPECT_EQ(pravik::New<game::ColorTagAttribute>(InspectorColorName::Red)->order, 2147483647);
    // The two constructors of this attribute differ: by name the order is the largest 32-bit
    // number, by colour parts it stays 0.
    EXPECT_EQ(pravik::New<game::ColorTagAttribute>(0.1f, 0.2f, 0.3f)->order, 0);
    EXPECT_EQ(pravik::New<game::FieldNoteAttribute>(String::New("Side"), 1, 7)->order, 7);

    // The kind follows from the overload chosen: 0 for a name alone, 1 with a flag, 2 with a list,
    // 3 with two floats and 4 with two integers. The type of the literals matters, as 1.0f, 2.0f
    // gives 3 where 1, 2 gives 4.
    EXPECT_EQ(pravik::New<game::ShowIfAttribute>(String::New("_a"))->conditionKind, 0);
    auto* flag = pravik::New<game::ShowIfAttribute>(String::New("_useCooldown"), true);
    EXPECT_EQ(flag->conditionKind, 1);
    EXPECT_TRUE(flag->expectedFlag);
    auto* values = pravik::Array<int32_t>::New({3, 4});
    auto* listed = pravik::New<game::ShowIfAttribute>(String::New("_a"), values);
    EXPECT_EQ(listed->conditionKind, 2);
    values->Data()[0] = 9; // copied, not kept
    EXPECT_EQ(listed->expectedValues->get_Item(0), 3);
    EXPECT_EQ(pravik::New<game::ShowIfAttribute>(String::New("_a"), 1.0f, 2.0f)->conditionKind, 3);
    EXPECT_EQ(pravik::New<game::ShowIfAttribute>(String::New("_a"), 1, 2)->conditionKind, 4);

    auto* pair = pravik::New<game::FlagPairAttribute>(true, false);
    // The first argument, true, ends up in secondFlag and the second, false, in firstFlag. The two
    // values have to differ, since an equal pair would pass in either order.
    EXPECT_TRUE(pair->secondFlag);
    EXPECT_FALSE(pair->firstFlag);
}

TEST_F(InspectorAttributeScene, AssetPathsDropTheirPrefixWhateverItsCase)
{
    auto path = [](const char* text)
    { return String::ToUtf8(pravik::New<game::AssetPathAttribute>(String::New(text), 0, 0)->path); };
    EXPECT_EQ(path("Assets/Art/Hero.png"), "Art/Hero.png");
    // The comparison ignores case, and what is dropped is the seven characters of the prefix,
    // slash included, which leaves x.
    EXPECT_EQ(path("assets/x"), "x");
    EXPECT_EQ(path("Other/Art"), "Other/Art");
    // Five characters are fewer than the prefix has, so the comparison must not reach past the end
    // of the text.
    EXPECT_EQ(path("short"), "short");
    bool raised = false;
    try
    {
        pravik::New<game::AssetPathOptionAttribute>(nullptr, nullptr, false);
    }
    catch (const pravik::ManagedException& failure)
    {
        // As gives null for an exception of another type, so a different managed failure leaves
        // the flag false and the test fails.
        raised = failure.As<System::NullReferenceException>() != nullptr;
    }
    EXPECT_TRUE(raised);
}

} // namespace
} // namespace InspectorAttributeTests
