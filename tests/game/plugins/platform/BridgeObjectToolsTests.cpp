// The bridge's component helpers on the real scene and its first-attribute
// reads over classes and methods.
#include <gtest/gtest.h>

#include "game/plugins/platform/BridgeObjectTools.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "tests/game/support/GameSceneTest.h"

namespace BridgeObjectToolsTests
{

// These tests run component helpers on a live scene and attribute lookups on class and method
// declarations made for the purpose. The component tests tell found from added by comparing
// pointers and by counting what the host carries. The lookup tests rely on numbered Tag
// declarations: the number that comes back tells which declaration was read. Those numbers and
// their order in the tables are therefore part of the tests, and changing one means changing the
// expectations further down.
class Probe final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Probe, TavroEngine::PravikBehaviour)
};
class Tag : public System::Attribute
{
    PRAVIK_OBJECT(Tag, System::Attribute)
public:
    // Receives the argument written after the type in PRAVIK_ATTRIBUTE, so PRAVIK_ATTRIBUTE(Tag,
    // 2) gives a Tag whose number is 2.
    void Ctor(int32_t n)
    {
        System::Attribute::Ctor();
        number = n;
    }
    // Zero matches none of the declared numbers, so a Tag whose Ctor was skipped fails the checks.
    int32_t number = 0;
};
class Other final : public System::Attribute
{
    PRAVIK_OBJECT(Other, System::Attribute)
};
class BaseCarrier : public pravik::Object
{
    PRAVIK_OBJECT(BaseCarrier, pravik::Object)
public:
    void Marked() {}
};
class Carrier final : public BaseCarrier
{
    PRAVIK_OBJECT(Carrier, BaseCarrier)
};

namespace
{
const pravik::AttributeDecl kBaseAttributes[] = {PRAVIK_ATTRIBUTE(Tag, 1)};
// Other stands first so that a lookup has to match the type and not just take the first entry. The
// two Tags differ so that the first match (2) can be told from the last (3).
const pravik::AttributeDecl kCarrierAttributes[] = {PRAVIK_ATTRIBUTE(Other), PRAVIK_ATTRIBUTE(Tag, 2),
                                                    PRAVIK_ATTRIBUTE(Tag, 3)};
// Marked has no attributes here although its class carries Tag 1; the last test depends on that
// difference.
pravik::MethodInfo kMethods[] = {PRAVIK_METHOD(BaseCarrier, Marked, pravik::kMethodPublic)};
} // namespace

PRAVIK_DEFINE_CLASS(Probe,
                    {.image = game::kGameImage, .nameSpace = "BridgeObjectToolsTests", .name = "Probe"});
PRAVIK_DEFINE_CLASS(Tag, {.image = game::kGameImage, .nameSpace = "BridgeObjectToolsTests", .name = "Tag"});
PRAVIK_DEFINE_CLASS(Other,
                    {.image = game::kGameImage, .nameSpace = "BridgeObjectToolsTests", .name = "Other"});
PRAVIK_DEFINE_CLASS(BaseCarrier, {.image = game::kGameImage,
                                  .nameSpace = "BridgeObjectToolsTests",
                                  .name = "BaseCarrier",
                                  .methods = kMethods,
                                  .attributes = kBaseAttributes});
PRAVIK_DEFINE_CLASS(Carrier, {.image = game::kGameImage,
                              .nameSpace = "BridgeObjectToolsTests",
                              .name = "Carrier",
                              .attributes = kCarrierAttributes});

namespace
{
using game::BridgeObjectTools;
using game::BridgeReflection;
using TavroEngine::GameObject;

using BridgeObjectToolsScene = GameSceneTest;

TEST_F(BridgeObjectToolsScene, FindOrAddAddsOnlyWhenTheComponentIsMissingOrGone)
{
    GameObject* host = MakeGameObject("host");
    Probe* added = BridgeObjectTools::FindOrAdd<Probe>(host);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(BridgeObjectTools::FindOrAdd<Probe>(host), added);
    EXPECT_EQ(host->GetComponents<Probe>()->Length(), 1u);

    // The component is gone at once, with no frame to end first. Afterwards its old pointer is
    // compared but not read through.
    TavroEngine::Object::DestroyImmediate(added);
    Probe* again = BridgeObjectTools::FindOrAdd<Probe>(host);
    EXPECT_NE(again, added);
    EXPECT_EQ(host->GetComponents<Probe>()->Length(), 1u);
}

TEST_F(BridgeObjectToolsScene, AddHiddenAddsANewComponentHiddenFromTheHierarchy)
{
    GameObject* host = MakeGameObject("host");
    Probe* first = BridgeObjectTools::AddHidden<Probe>(host);
    // A second call adds again, where FindOrAdd would have returned the first component.
    Probe* second = BridgeObjectTools::AddHidden<Probe>(host);
    EXPECT_NE(first, second);
    // The whole value is compared, so a further flag set beside 2 would fail too.
    EXPECT_EQ(static_cast<int32_t>(first->get_hideFlags()), 2);
    EXPECT_EQ(host->GetComponents<Probe>()->Length(), 2u);
}

TEST_F(BridgeObjectToolsScene,
       ChildComponentsLeaveOutTheComponentsOwnGameObjectUnlessAskedAndInactiveOnesUnlessAsked)
{
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child", root);
    GameObject* hidden = MakeGameObject("hidden", root);
    Probe* own = root->AddComponent<Probe>();
    // A second component on the same game object shows that leaving out goes by game object and
    // not by the component passed in.
    Probe* ownSecond = root->AddComponent<Probe>();
    Probe* inChild = child->AddComponent<Probe>();
    Probe* inHidden = hidden->AddComponent<Probe>();
    hidden->SetActive(false);

    // With its own object included and inactive ones left out, three of the four remain, the
    // object's own first; inHidden is missing.
    auto* all = BridgeObjectTools::ChildComponents<Probe>(own, true, false);
    ASSERT_EQ(all->Length(), 3u);
    EXPECT_EQ(all->Data()[0], own);
    EXPECT_EQ(all->Data()[1], ownSecond);
    EXPECT_EQ(all->Data()[2], inChild);

    // The flags are turned round: own and ownSecond both go, and inHidden now counts.
    auto* children = BridgeObjectTools::ChildComponents<Probe>(own, false, true);
    ASSERT_EQ(children->Length(), 2u);
    EXPECT_EQ(children->Data()[0], inChild);
    EXPECT_EQ(children->Data()[1], inHidden);

    // The search goes down from the component's own game object, and finding nothing gives an
    // empty array, not null.
    EXPECT_EQ(BridgeObjectTools::ChildComponents<Probe>(inChild, false, true)->Length(), 0u);
}

TEST(BridgeReflection, FirstAttributeIsTheFirstOfTheTypeWithBaseClassesOnlyWhenInherited)
{
    System::Type* carrier = pravik::Typeof<Carrier>();
    Tag* tag = BridgeReflection::FirstAttribute<Tag>(carrier, false);
    ASSERT_NE(tag, nullptr);
    // Carrier's own list holds Tag 2 and then Tag 3, and BaseCarrier's Tag 1 is out of reach
    // without inheritance.
    EXPECT_EQ(tag->number, 2);
    EXPECT_EQ(BridgeReflection::FirstAttribute<Tag>(pravik::Typeof<BaseCarrier>(), true)->number, 1);
    EXPECT_EQ(BridgeReflection::FirstAttribute<Probe>(carrier, true), nullptr);
    EXPECT_NE(BridgeReflection::FirstAttribute<Other>(carrier, true), nullptr);
    // Inheritance looks towards base classes, so an attribute on the derived Carrier is not seen
    // from BaseCarrier.
    EXPECT_EQ(BridgeReflection::FirstAttribute<Other>(pravik::Typeof<BaseCarrier>(), true), nullptr);
}

TEST(BridgeReflection, FirstAttributeOfAMethodReadsItsOwnDeclaration)
{
    static const pravik::AttributeDecl methodAttributes[] = {PRAVIK_ATTRIBUTE(Tag, 7)};
    // A separate record for the same method keeps kMethods free of attributes. It is static, like
    // its table, so the address given to MethodBase::For stays valid after the test.
    static pravik::MethodInfo marked = PRAVIK_METHOD(BaseCarrier, Marked, pravik::kMethodPublic);
    marked.attributes = methodAttributes;
    auto* method = System::Reflection::MethodBase::For(&marked);
    EXPECT_EQ(BridgeReflection::FirstAttribute<Tag>(method, true)->number, 7);
    EXPECT_EQ(BridgeReflection::FirstAttribute<Other>(method, false), nullptr);
    // Even with inheritance asked for, the Tag on the class BaseCarrier does not count as one on
    // its method.
    EXPECT_EQ(BridgeReflection::FirstAttribute<Tag>(System::Reflection::MethodBase::For(&kMethods[0]), true),
              nullptr);
}

} // namespace
} // namespace BridgeObjectToolsTests
