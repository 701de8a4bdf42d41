// The attribute queries the engine makes when it adds a script, over
// scripts that carry the attributes at different depths.
#include <gtest/gtest.h>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace AttributeTests
{
using namespace TavroEngine;

// Derives from Component directly, so it serves both as a required type and as a class that is no
// script.
class Rigid final : public Component
{
    PRAVIK_OBJECT(Rigid, Component)
};
// A second component type, needed to tell Jumper's requirement from the one it inherits.
class Shape final : public Component
{
    PRAVIK_OBJECT(Shape, Component)
};
// Right below the script base, one requirement.
class Mover : public PravikBehaviour
{
    PRAVIK_OBJECT(Mover, PravikBehaviour)
};
// One level deeper, its own requirement and the unique marker.
class Jumper final : public Mover
{
    PRAVIK_OBJECT(Jumper, Mover)
};
// Has no attribute table, so the queries find nothing on it or above it.
class Plain final : public PravikBehaviour
{
    PRAVIK_OBJECT(Plain, PravikBehaviour)
};
// Carries the edit mode marker alone, directly below the script base.
class Editor final : public PravikBehaviour
{
    PRAVIK_OBJECT(Editor, PravikBehaviour)
};

namespace
{
// The tables are defined before the class definitions because those refer to them by name. Only
// one type is given to the requirement, which leaves its other places null.
const pravik::AttributeDecl kMoverAttributes[] = {
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<Rigid>()),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
};
// Repeats the unique marker that Mover already has. With two candidates in one chain, the test can
// tell which of them the query prefers.
const pravik::AttributeDecl kJumperAttributes[] = {
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<Shape>()),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
    PRAVIK_ATTRIBUTE(RunInEditMode),
};
const pravik::AttributeDecl kEditorAttributes[] = {PRAVIK_ATTRIBUTE(RunInEditMode)};
// The scripts live in an image of their own, apart from the "TavroEngine.dll" that the last test
// searches.
constexpr const char* kImage = "Tests.dll";
} // namespace

// The parent isn't named here; it is the second argument of PRAVIK_OBJECT in the class. Leaving
// out .attributes gives a class without any.
PRAVIK_DEFINE_CLASS(Rigid, {.image = kImage, .nameSpace = "AttributeTests", .name = "Rigid"});
PRAVIK_DEFINE_CLASS(Shape, {.image = kImage, .nameSpace = "AttributeTests", .name = "Shape"});
PRAVIK_DEFINE_CLASS(
    Mover, {.image = kImage, .nameSpace = "AttributeTests", .name = "Mover", .attributes = kMoverAttributes});
PRAVIK_DEFINE_CLASS(Jumper, {.image = kImage,
                             .nameSpace = "AttributeTests",
                             .name = "Jumper",
                             .attributes = kJumperAttributes});
PRAVIK_DEFINE_CLASS(Plain, {.image = kImage, .nameSpace = "AttributeTests", .name = "Plain"});
PRAVIK_DEFINE_CLASS(Editor, {.image = kImage,
                             .nameSpace = "AttributeTests",
                             .name = "Editor",
                             .attributes = kEditorAttributes});

namespace
{
using pravik::Typeof;

// Copies the array into a vector, which gtest can compare and print. Null and empty arrays both
// become an empty vector, so a test that must tell them apart checks the pointer itself.
std::vector<System::Type*> Types(pravik::Array<System::Type*>* array)
{
    return array ? std::vector<System::Type*>(array->begin(), array->end()) : std::vector<System::Type*>{};
}

TEST(AttributeQueries, RequiredComponentsOfAScriptRightBelowTheBaseKeepTheirNulls)
{
    pravik::Array<System::Type*>* required = AttributeHelperEngine::GetRequiredComponents(Typeof<Mover>());
    ASSERT_NE(required, nullptr);
    // With one class contributing, the three places of its attribute come back as they are: Rigid
    // followed by two nulls. A caller has to skip the nulls.
    EXPECT_EQ(Types(required), (std::vector<System::Type*>{Typeof<Rigid>(), nullptr, nullptr}));
}

TEST(AttributeQueries, DeeperScriptsListTheirOwnRequirementsFirst)
{
    // Two classes contribute here, so the list is built up and the empty places are dropped.
    // Jumper gives Shape, its parent Mover gives Rigid, and the result has two entries instead of
    // six.
    EXPECT_EQ(Types(AttributeHelperEngine::GetRequiredComponents(Typeof<Jumper>())),
              (std::vector<System::Type*>{Typeof<Shape>(), Typeof<Rigid>()}));
}

TEST(AttributeQueries, TheMostBasicUniqueClassWins)
{
    // Jumper carries the marker too, but the walk goes on upwards and keeps the last class that
    // has it.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Typeof<Jumper>()),
              Typeof<Mover>());
    // The class asked about counts as well, so Mover is its own answer.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Typeof<Mover>()),
              Typeof<Mover>());
}

TEST(AttributeQueries, ScriptsWithoutAttributesGiveNullAndFalse)
{
    // Compared directly and not through Types, which would also accept an empty array.
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(Typeof<Plain>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Typeof<Plain>()), nullptr);
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(Typeof<Plain>()));
    // Not a script at all: the walk goes to the root.
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(Typeof<Rigid>()), nullptr);
}

TEST(AttributeQueries, EditModeMarkerAnywhereInTheChain)
{
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(Typeof<Editor>()));
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(Typeof<Jumper>()));
    // The walk only goes up: the marker on Jumper has no effect on its parent.
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(Typeof<Mover>()));
}

TEST(AttributeClasses, ConstructorsStoreWhatTheyAreGiven)
{
    // 8 is the default height; the next line shows that a given height replaces it.
    EXPECT_EQ(pravik::New<InspectorSpaceAttribute>()->height, 8.0f);
    EXPECT_EQ(pravik::New<InspectorSpaceAttribute>(3.0f)->height, 3.0f);
    auto* menu = pravik::New<ComponentMenuPath>(System::String::New("Game/Mover"));
    EXPECT_EQ(menu->m_Order, 0);
    EXPECT_EQ(pravik::New<ComponentMenuPath>(System::String::New("x"), 4)->m_Order, 4);
    // The text is the name of the enumerator, not its number.
    EXPECT_EQ(System::String::ToUtf8(
                  pravik::New<ResultTypeRuleAttribute>(ResultTypeRules::ArrayOfTypeOfArgument)->ToString()),
              "ArrayOfTypeOfArgument");
    EXPECT_EQ(pravik::New<StructAlignmentAttribute>()->alignment, 1);
    auto* range = pravik::New<InspectorRangeAttribute>(-1.0f, 2.0f);
    EXPECT_EQ(range->min, -1.0f);
    EXPECT_EQ(range->max, 2.0f);
    auto* required = pravik::New<RequiresComponentAttribute>(Typeof<Rigid>());
    // The one-type constructor leaves type1 null, which is where a null in Mover's list comes
    // from.
    EXPECT_EQ(required->type1, nullptr);
    EXPECT_EQ(System::String::ToUtf8(
                  pravik::New<Serialization::FormerlySerializedAsAttribute>(System::String::New("m_Old"))
                      ->get_oldName()),
              "m_Old");
}

TEST(AttributeClasses, DefaultArgumentsCompareTheirValues)
{
    // The cast gives the argument a type. A bare nullptr would be passed through New as
    // std::nullptr_t and not as a string.
    auto* nullA = pravik::New<DefaultArgumentAttribute>(static_cast<System::String*>(nullptr));
    auto* nullB = pravik::New<DefaultArgumentAttribute>(static_cast<System::String*>(nullptr));
    auto* one = pravik::New<DefaultArgumentAttribute>(System::String::New("1"));
    EXPECT_TRUE(nullA->Equals(nullB));
    // Checked in both directions, because a null value in the object itself and one in the
    // argument are separate cases.
    EXPECT_FALSE(nullA->Equals(one));
    EXPECT_FALSE(one->Equals(nullA));
    // Two distinct strings with the same text are equal, so the content is compared and not the
    // address.
    EXPECT_TRUE(one->Equals(pravik::New<DefaultArgumentAttribute>(System::String::New("1"))));
    // The argument must itself be a DefaultArgumentAttribute; the bare value it holds isn't
    // enough.
    EXPECT_FALSE(one->Equals(System::String::New("1")));
    EXPECT_FALSE(one->Equals(nullptr));
    // The hash is that of the value, so attributes that compare equal also hash equally.
    EXPECT_EQ(one->GetHashCode(), System::String::New("1")->GetHashCode());
}

TEST(AttributeClasses, TheEngineFindsTheFixedNames)
{
    // The lookup goes by text, so renaming one of these classes or moving its namespace still
    // compiles and fails only here. std::pair deduces const char* for both parts, which gives the
    // entries one common type despite their different lengths.
    for (auto [ns, name] :
         {std::pair{"TavroEngine.Serialization", "FormerlySerializedAsAttribute"},
          std::pair{"TavroEngine", "SerializeField"}, std::pair{"TavroEngine", "SerializePrivateVariables"},
          std::pair{"TavroEngine", "RPC"}, std::pair{"TavroEngine", "AssemblyIsEditorAssembly"},
          std::pair{"TavroEngine", "SharedBetweenAnimatorsAttribute"}})
        EXPECT_NE(pravik::FindClass(pravik::FindImage("TavroEngine.dll"), ns, name), nullptr) << name;
}

} // namespace
} // namespace AttributeTests
