// The element walk: an object array element by element, a two-slot holder
// through its value (the second slot when set, else the first, each of its
// slot's type), and any enumerable object through the enumerator that
// reflection finds; a source that is not enumerable, or whose enumerator
// method answers nothing or a text, fails with the walk's own errors and
// the action never runs.
#include <gtest/gtest.h>

#include <vector>

#include "game/types/ElementWalker.h"
#include "game/types/TwoSlotHolder.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"
#include "tests/game/flow/FlowScene.h"

namespace walker_tests
{

// Enumerable by its interface, but the method reflection finds by name
// answers a text (or nothing).
class OddSource final : public pravik::Object, public System::Collections::IEnumerable
{
    PRAVIK_OBJECT(OddSource, pravik::Object)
public:
    System::Collections::IEnumerator* GetEnumerator() override { return nullptr; }
    pravik::Object* Answer() { return answerText ? System::String::New("elements") : nullptr; }
    bool answerText;
};

// Enumerable through its interface: a routine that yields two texts.
class TwoTexts final : public pravik::Object, public System::Collections::IEnumerable
{
    PRAVIK_OBJECT(TwoTexts, pravik::Object)
public:
    System::Collections::IEnumerator* GetEnumerator() override { return Yield().Get(); }
    static pravik::Routine Yield()
    {
        co_yield System::String::New("x");
        co_yield System::String::New("y");
    }
};

namespace
{
const pravik::ClassGetter kOddInterfaces[] = {&pravik::ClassOf<System::Collections::IEnumerable>};
pravik::FieldInfo kOddFields[] = {PRAVIK_FIELD(OddSource, answerText, pravik::kFieldPublic)};
pravik::MethodInfo kOddMethods[] = {
    PRAVIK_METHOD_AS("GetEnumerator", &OddSource::Answer, game::kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(OddSource, {.image = game::kGameImage,
                                .nameSpace = "WalkerTests",
                                .name = "OddSource",
                                .interfaces = kOddInterfaces,
                                .fields = kOddFields,
                                .methods = kOddMethods});

PRAVIK_DEFINE_CLASS(TwoTexts, {.image = game::kGameImage,
                               .nameSpace = "WalkerTests",
                               .name = "TwoTexts",
                               .interfaces = kOddInterfaces});

} // namespace walker_tests

namespace ElementWalkerTests
{
namespace
{
using game::ElementWalker;
using game::TwoSlotHolder;
using System::String;

class ElementWalkerScene : public FlowScene
{
protected:
    ElementWalker::ElementAction* Recorder()
    {
        return pravik::NewDelegate<ElementWalker::ElementAction>([this](pravik::Object* element)
                                                                 { m_Seen.push_back(element); });
    }
    template <typename E> void ExpectFailure(pravik::Object* source)
    {
        bool raised = false;
        try
        {
            ElementWalker::ForEachElement(source, Recorder());
        }
        catch (const pravik::ManagedException& failure)
        {
            raised = failure.As<E>() != nullptr;
        }
        EXPECT_TRUE(raised);
        EXPECT_TRUE(m_Seen.empty());
    }

    std::vector<pravik::Object*> m_Seen;
};

TEST_F(ElementWalkerScene, ArraysAreWalkedInOrderAndAnEmptyOneCallsNothing)
{
    ElementWalker::ForEachElement(pravik::Array<pravik::Object*>::New(0), Recorder());
    EXPECT_TRUE(m_Seen.empty());
    ElementWalker::ForEachElement(nullptr, Recorder());
    EXPECT_TRUE(m_Seen.empty());
    String* a = String::New("a");
    String* b = String::New("b");
    ElementWalker::ForEachElement(pravik::Array<pravik::Object*>::New({a, b}), Recorder());
    EXPECT_EQ(m_Seen, (std::vector<pravik::Object*>{a, b}));
}

TEST_F(ElementWalkerScene, AHolderWalksItsSecondSlotWhenSetElseItsFirst)
{
    auto* list = pravik::New<walker_tests::TwoTexts>();
    auto* array = pravik::Array<pravik::Object*>::New({String::New("p"), String::New("q"), String::New("r")});
    auto* holder = pravik::New<TwoSlotHolder>(System::Type::Of<pravik::Array<pravik::Object*>>(),
                                              System::Type::Of<walker_tests::TwoTexts>());
    holder->first = array;
    ElementWalker::ForEachElement(holder, Recorder());
    EXPECT_EQ(m_Seen.size(), 3u);
    m_Seen.clear();
    holder->second = list;
    ElementWalker::ForEachElement(holder, Recorder());
    ASSERT_EQ(m_Seen.size(), 2u);
    EXPECT_EQ(String::ToUtf8(pravik::Cast<String>(m_Seen[1])), "y");
    m_Seen.clear();
    // A slot's value of another type is an invalid cast.
    holder->second = String::New("not a list");
    ExpectFailure<System::InvalidCastException>(holder);
}

TEST_F(ElementWalkerScene, ASourceThatIsNotEnumerableOrWhoseEnumeratorIsNoneOrATextFails)
{
    ExpectFailure<System::ArgumentException>(pravik::Box(5));
    auto* odd = pravik::New<walker_tests::OddSource>();
    odd->answerText = true;
    ExpectFailure<System::FormatException>(odd);
    odd->answerText = false;
    ExpectFailure<System::FormatException>(odd);
}

} // namespace
} // namespace ElementWalkerTests
