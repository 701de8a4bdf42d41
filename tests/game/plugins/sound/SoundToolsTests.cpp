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
    // The bound is noted but not applied to the draw, so a script must keep its own numbers in
    // range. Once the script runs out the answer is 0, which fits any positive bound.
    int32_t Next(int32_t maxValue) override
    {
        bounds.push_back(maxValue);
        int32_t draw = draws.empty() ? 0 : draws.front();
        if (!draws.empty())
            draws.erase(draws.begin());
        return draw;
    }
    // The vectors' elements lie outside the managed heap, so an object reference kept in them
    // would not be seen by the collector.
    std::vector<int32_t> draws; // native memory: plain numbers only
    std::vector<int32_t> bounds;
};
PRAVIK_DEFINE_CLASS(ScriptedRandom,
                    {.image = game::kGameImage, .nameSpace = "SoundToolsTests", .name = "ScriptedRandom"});

// A class and one derived from it, whose methods the listing walks.
class ListedBase : public pravik::Object
{
    PRAVIK_OBJECT(ListedBase, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    void Shown() {}
    void Secret() {}
    static int32_t Counted() { return 0; }

private:
    // Private so that the listing can be shown to reach a base's private methods, which the
    // derived class itself could not call.
    void Hidden() {}
    friend struct ListedMethods;
};
// Adds nothing to the marker it derives from; it exists to check that the filter also accepts
// subclasses of the attribute.
class NotListedToo final : public SoundDeck::NotListedAttribute
{
    PRAVIK_OBJECT(NotListedToo, SoundDeck::NotListedAttribute)
public:
    void Ctor() { SoundDeck::NotListedAttribute::Ctor(); }
};
class ListedDerived final : public ListedBase
{
    PRAVIK_OBJECT(ListedDerived, ListedBase)
public:
    void Ctor() { ListedBase::Ctor(); }
    void Own() {}
    void Quiet() {}
};
// The method table below is at namespace scope and may not name a private member. As a friend,
// this struct can form the pointer and hand it on as a public constant.
struct ListedMethods
{
    static constexpr auto kHidden = &ListedBase::Hidden;
};
const pravik::AttributeDecl kNotListed[] = {PRAVIK_ATTRIBUTE(SoundDeck::NotListedAttribute)};
const pravik::AttributeDecl kNotListedToo[] = {PRAVIK_ATTRIBUTE(NotListedToo)};
// One entry for each case the listing must tell apart: constructor, plain method, marked method,
// static and private. Only Shown and Hidden should come through.
pravik::MethodInfo kBaseMethods[] = {
    PRAVIK_CTOR(ListedBase, game::kPublicMethod),
    PRAVIK_METHOD(ListedBase, Shown, game::kPublicMethod),
    PRAVIK_METHOD_ATTR("Secret", &ListedBase::Secret, game::kPublicMethod, kNotListed),
    PRAVIK_METHOD(ListedBase, Counted, game::kStaticMethod),
    PRAVIK_METHOD_AS("Hidden", ListedMethods::kHidden, game::kPrivateMethod),
};
pravik::MethodInfo kNotListedTooMethods[] = {PRAVIK_CTOR(NotListedToo, game::kPublicMethod)};
// Quiet is public in the C++ class but registered as private here; it is the attribute, not the
// access, that has to keep it out, since Hidden is private too and is listed.
pravik::MethodInfo kDerivedMethods[] = {
    PRAVIK_CTOR(ListedDerived, game::kPublicMethod),
    PRAVIK_METHOD(ListedDerived, Own, game::kPublicMethod),
    PRAVIK_METHOD_ATTR("Quiet", &ListedDerived::Quiet, game::kPrivateMethod, kNotListedToo),
};
PRAVIK_DEFINE_CLASS(ListedBase, {.image = game::kGameImage,
                                 .nameSpace = "SoundToolsTests",
                                 .name = "ListedBase",
                                 .methods = kBaseMethods});
PRAVIK_DEFINE_CLASS(NotListedToo, {.image = game::kGameImage,
                                   .nameSpace = "SoundToolsTests",
                                   .name = "NotListedToo",
                                   .methods = kNotListedTooMethods});
PRAVIK_DEFINE_CLASS(ListedDerived, {.image = game::kGameImage,
                                    .nameSpace = "SoundToolsTests",
                                    .name = "ListedDerived",
                                    .methods = kDerivedMethods});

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
// Copies the elements out, so a result taken before a later shuffle stays as it was and can be
// compared with a plain vector.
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
        // AllocateObject is given only the class and runs no C++ constructor for these members, so
        // both vectors are built in place before anything touches them. TearDown must destroy them
        // by hand in the same way.
        new (&m_Random->draws) std::vector<int32_t>();
        new (&m_Random->bounds) std::vector<int32_t>();
        m_Kept = SoundTools::s_Generator;
        SoundTools::s_Generator = m_Random;
    }
    void TearDown() override
    {
        // The kept generator goes back before the vectors are destroyed, so the shared static
        // never refers to a generator whose script is gone.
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

    // With fewer than two elements there is nothing to exchange, so no draw is made. A null list
    // is different: it throws.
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
    // From 1 2 3 4, exchanging 3 with 1 gives 1 4 3 2, then 2 with 0 gives 3 4 1 2, and 1 with 1
    // changes nothing. Each float started as a tenth of its clip, so the pairing can be checked
    // from the clip's value alone.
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
    // Three steps for four clips, hence three reports. The longer list is still shuffled, through
    // 4 2 3 1 and 3 2 4 1 to 2 3 4 1, while the shorter one keeps its order.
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
    // Clearing the static forces Generator to make a new one, whatever ran earlier. The old value
    // is put back at the end so that other tests keep theirs.
    SoundTools::s_Generator = nullptr;
    System::Random* generator = SoundTools::Generator();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(SoundTools::Generator(), generator);
    int32_t draw = generator->Next(6);
    EXPECT_GE(draw, 0);
    EXPECT_LT(draw, 6);
    SoundTools::s_Generator = kept;
}

TEST(SoundTools, AllMethodsListTheTypesOwnInstanceMethodsFirstThenItsBasesLessTheUnlisted)
{
    std::vector<std::string> names;
    pravik::Array<System::Reflection::MethodBase*>* methods =
        SoundTools::GetAllMethods(pravik::Typeof<ListedDerived>());
    for (uint32_t i = 0; i < methods->Length(); ++i)
        names.push_back(methods->Data()[i]->get_Name()->ToUtf8());
    // Every class's methods, down to the root's (whatever it declares).
    ASSERT_GE(names.size(), 3u);
    // Only the first three names are compared, because the root class may add its own after them;
    // the size check above keeps begin() + 3 inside the vector.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"Own", "Shown", "Hidden"}))
        << "the base's private method after the derived class's own; no constructor, no static, no marked "
           "one";
    for (const std::string& name : names)
    {
        EXPECT_NE(name, "Counted");
        EXPECT_NE(name, "Secret");
        EXPECT_NE(name, "Quiet") << "an attribute derived from the marker counts";
    }
    // A null type gives an empty array, not a null one or an exception.
    EXPECT_EQ(SoundTools::GetAllMethods(nullptr)->Length(), 0u);
    EXPECT_EQ(SoundTools::s_ListingFilter, pravik::Typeof<SoundDeck::NotListedAttribute>()) << "kept";
}

TEST(SoundTools, DrawsAroundACentreStayInTheirBoundsAndCallbacksRunInTheOrderCombined)
{
    // The spread is a fraction of the centre: 2.0 with 0.25 reaches 0.5 either way, so 1.5 to 2.5.
    // A spread of zero returns the centre. The clamped call would run from 0.45 to 1.35, but its
    // upper limit cuts that to 1.0; the small margin at the lower end allows for float rounding.
    EXPECT_FLOAT_EQ(SoundTools::RandomAround(0.7f, 0.0f), 0.7f);
    for (int i = 0; i < 200; ++i)
    {
        float around = SoundTools::RandomAround(2.0f, 0.25f);
        EXPECT_GE(around, 1.5f);
        EXPECT_LE(around, 2.5f);
        float clamped = SoundTools::RandomAroundClamped(0.9f, 0.5f, 0.0f, 1.0f);
        EXPECT_GE(clamped, 0.45f - 1e-6f);
        EXPECT_LE(clamped, 1.0f);
    }
    // Both delegates hold this vector by reference, so it has to outlive the Invoke. Combine
    // returns the base delegate type, hence the cast before the call.
    std::vector<int> calls;
    auto* first = pravik::NewDelegate<SoundDeck::SoundCallback>([&calls] { calls.push_back(1); });
    auto* second = pravik::NewDelegate<SoundDeck::SoundCallback>([&calls] { calls.push_back(2); });
    auto* both = pravik::Cast<SoundDeck::SoundCallback>(System::Delegate::Combine(first, second));
    both->Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace SoundToolsTests
