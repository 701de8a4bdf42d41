// The sound plug-in's shuffles over a scripted generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/sound/SoundTools.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SoundToolsTests
{

// A generator that hands out the draws it was given and notes each bound.
class ScriptedRandom final : public System::Random
{
    PRAVIK_OBJECT(ScriptedRandom, System::Random)
public:
    int32_t Next(int32_t maxValue) override
    {
        bounds.push_back(maxValue);
        int32_t draw = draws.empty() ? 0 : draws.front();
        if (!draws.empty())
            draws.erase(draws.begin());
        return draw;
    }
    std::vector<int32_t> draws; // native memory: plain numbers only
    std::vector<int32_t> bounds;
};
PRAVIK_DEFINE_CLASS(ScriptedRandom,
                    {.image = game::kGameImage, .nameSpace = "SoundToolsTests", .name = "ScriptedRandom"});

namespace
{
using SoundDeck::SoundTools;
using System::Collections::Generic::List;

template <typename T> List<T>* ListOf(std::initializer_list<T> items)
{
    auto* list = pravik::New<List<T>>();
    for (T item : items)
        list->Add(item);
    return list;
}
template <typename T> std::vector<T> Items(List<T>* list)
{
    std::vector<T> items;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        items.push_back(list->get_Item(i));
    return items;
}

class Shuffles : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        m_Random = static_cast<ScriptedRandom*>(pravik::AllocateObject(pravik::ClassOf<ScriptedRandom>()));
        new (&m_Random->draws) std::vector<int32_t>();
        new (&m_Random->bounds) std::vector<int32_t>();
        m_Kept = SoundTools::s_Generator;
        SoundTools::s_Generator = m_Random;
    }
    void TearDown() override
    {
        SoundTools::s_Generator = m_Kept;
        m_Random->draws.~vector();
        m_Random->bounds.~vector();
        GameSceneTest::TearDown();
    }
    ScriptedRandom* m_Random = nullptr;
    System::Random* m_Kept = nullptr;
};

TEST_F(Shuffles, AListOfFiveDrawsBoundsFiveDownToTwoAndExchangesFromTheEnd)
{
    auto* list = ListOf<int32_t>({10, 20, 30, 40, 50});
    m_Random->draws = {0, 0, 2, 1};
    SoundTools::Shuffle(list);
    EXPECT_EQ(m_Random->bounds, (std::vector<int32_t>{5, 4, 3, 2}));
    // 0<->4, 0<->3, 2<->2, 1<->1.
    EXPECT_EQ(Items(list), (std::vector<int32_t>{40, 20, 30, 50, 10}));

    for (auto* small : {ListOf<int32_t>({}), ListOf<int32_t>({7})})
    {
        m_Random->bounds.clear();
        SoundTools::Shuffle(small);
        EXPECT_TRUE(m_Random->bounds.empty());
    }
    List<int32_t>* none = nullptr;
    EXPECT_THROW(SoundTools::Shuffle(none), pravik::ManagedException);
}

TEST_F(Shuffles, TwoListsOfOneCountGetOnePermutationAndUnequalOnesAreReportedEachStep)
{
    auto* clips = ListOf<int32_t>({1, 2, 3, 4});
    auto* values = ListOf<float>({0.1f, 0.2f, 0.3f, 0.4f});
    m_Random->draws = {1, 0, 1};
    SoundTools::ShuffleTogether(clips, values);
    EXPECT_EQ(m_Random->bounds, (std::vector<int32_t>{4, 3, 2}));
    std::vector<int32_t> order = Items(clips);
    std::vector<float> paired = Items(values);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_FLOAT_EQ(paired[i], 0.1f * static_cast<float>(order[i])) << i;

    // The same generator state gives the one-list shuffle the same order.
    auto* alone = ListOf<int32_t>({1, 2, 3, 4});
    m_Random->draws = {1, 0, 1};
    SoundTools::Shuffle(alone);
    EXPECT_EQ(Items(alone), order);

    auto* four = ListOf<int32_t>({1, 2, 3, 4});
    auto* three = ListOf<float>({0.5f, 0.6f, 0.7f});
    m_Random->draws = {0, 0, 0};
    ReportCapture log;
    SoundTools::ShuffleTogether(four, three);
    EXPECT_EQ(log.CountContaining("differ in length"), 3);
    EXPECT_EQ(Items(three), (std::vector<float>{0.5f, 0.6f, 0.7f}));
    EXPECT_EQ(Items(four), (std::vector<int32_t>{2, 3, 4, 1}));
}

TEST(SoundTools, TheSharedGeneratorIsMadeOnceAndKept)
{
    System::Random* kept = SoundTools::s_Generator;
    SoundTools::s_Generator = nullptr;
    System::Random* generator = SoundTools::Generator();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(SoundTools::Generator(), generator);
    int32_t draw = generator->Next(6);
    EXPECT_GE(draw, 0);
    EXPECT_LT(draw, 6);
    SoundTools::s_Generator = kept;
}

} // namespace
} // namespace SoundToolsTests
