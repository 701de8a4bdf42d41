// The managed particle classes over the real natives and the real bridge:
// Emit, Clear and IsAlive on one system and over the child objects' systems,
// the walk's order and its stops, and the legacy components' members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Particles.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace
{
using managed_tests::RaisedClass;
using Managed = TavroEngine::ParticleSystem;
using Visitor = TavroEngine::ParticleSystem::ParticleSystemVisitor;

// A concrete emitter kind of the tests (this system has none): new particles
// with five seconds of energy.
class ScriptTestEmitter final : public ParticleEmitter
{
public:
    ScriptTestEmitter(MemLabelId label, ObjectCreationMode mode) : ParticleEmitter(label, mode) {}

protected:
    // Energy and start energy are set alike for the new entries only; particles before first keep
    // what they have left.
    void SetupParticles(dynamic_array<LegacyParticle>& particles, const Vector3f&, const Matrix4x4f&,
                        int first) override
    {
        for (uint64_t i = uint64_t(first); i < particles.size(); ++i)
            particles[i].energy = particles[i].startEnergy = 5.0f;
    }
};

// root (system)
//   a (system)
//     a1 (system)
//   b (no system)
//     b1 (system)
//   c (system)
class ParticleScripts : public SceneTest
{
protected:
    // Parents are made before their children, and the root before all, because Make takes the
    // first object without a parent as the root. The order a, b, c under the root is the child
    // order that the walk test expects. Only b is left without a system, which makes the gap above
    // b1.
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Root = &System(Make("root", nullptr));
        m_A = &System(Make("a", TransformOf(m_Root)));
        m_A1 = &System(Make("a1", TransformOf(m_A)));
        ::GameObject& b = Make("b", TransformOf(m_Root));
        m_B1 = &System(Make("b1", b.FindTransform()));
        m_C = &System(Make("c", TransformOf(m_Root)));
    }
    void TearDown() override
    {
        // Update jobs must be finished before the objects they work on are destroyed.
        SyncParticleUpdates(true);
        if (FindLiveObjectByInstanceID(m_RootObject->GetInstanceID()) != nullptr)
            DestroyObjectWithChecks(m_RootObject, true);
        for (::GameObject* gameObject : m_Others)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        SceneTest::TearDown();
    }

    static Transform* TransformOf(::ParticleSystem* system)
    {
        return system->GetGameObjectPtr()->FindTransform();
    }
    // A game object under the parent (a scene root when parent is null).
    ::GameObject& Make(const char* name, Transform* parent)
    {
        ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        // Children are not recorded, since destroying the root takes them along. The first object
        // without a parent becomes the root; later ones, such as the legacy object, are kept in
        // m_Others for teardown.
        if (parent != nullptr)
            gameObject->FindTransform()->SetParent(parent);
        else if (m_RootObject == nullptr)
            m_RootObject = gameObject;
        else
            m_Others.push_back(gameObject);
        return *gameObject;
    }
    // The system is left stopped with play on awake off, so that IsAlive is false until a test
    // emits.
    static ::ParticleSystem& System(::GameObject& gameObject)
    {
        EngineString error;
        auto* system = static_cast<::ParticleSystem*>(
            AddComponentWithRequirements(gameObject, ::ParticleSystem::kClassID, nullptr, error));
        EXPECT_NE(system, nullptr) << error.c_str();
        system->Deactivate(0);
        system->GetSettings().playOnAwake = false;
        return *system;
    }
    template <class T> static T* Wrapper(::Object& native)
    {
        // The engine side sees only an opaque wrapper pointer. It is first reinterpreted as a
        // managed object, then cast to the class the test asks for.
        return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
    }
    static Managed* M(::ParticleSystem* system) { return Wrapper<Managed>(*system); }
    // The order is root, a, a1, b1, c, so a whole tree is compared with one list, such as {0, 2,
    // 2, 2, 2} when the root alone is empty.
    std::vector<uint64_t> Counts() const
    {
        return {m_Root->GetParticleCount(), m_A->GetParticleCount(), m_A1->GetParticleCount(),
                m_B1->GetParticleCount(), m_C->GetParticleCount()};
    }
    // Goes to each system by itself rather than through a walk, so b1 gets its particles too.
    void EmitEverywhere(int32_t count)
    {
        for (::ParticleSystem* system : {m_Root, m_A, m_A1, m_B1, m_C})
            M(system)->Emit(count);
    }
    // Uses the engine's own Clear on each system, so resetting between cases does not lean on the
    // managed walk under test.
    void ClearEverywhere()
    {
        for (::ParticleSystem* system : {m_Root, m_A, m_A1, m_B1, m_C})
            system->Clear();
    }

    ::GameObject* m_RootObject = nullptr;
    std::vector<::GameObject*> m_Others;
    ::ParticleSystem* m_Root = nullptr;
    ::ParticleSystem* m_A = nullptr;
    ::ParticleSystem* m_A1 = nullptr;
    ::ParticleSystem* m_B1 = nullptr;
    ::ParticleSystem* m_C = nullptr;
};

TEST_F(ParticleScripts, TheSystemsMembersReachItsNatives)
{
    m_Root->GetSettings().startDelay.SetScalar(0.75f);
    Managed* root = M(m_Root);
    EXPECT_EQ(root->get_startDelay(), 0.75f);
    root->Emit(4);
    EXPECT_EQ(m_Root->GetParticleCount(), 4u);
    EXPECT_TRUE(root->IsAlive(false));
    root->Clear(false);
    EXPECT_EQ(m_Root->GetParticleCount(), 0u);
    EXPECT_FALSE(root->IsAlive(false));
    // The natives are called directly here, without a member call on a wrapper, to show that they
    // refuse null themselves.
    EXPECT_EQ(RaisedClass([] { Managed::INTERNAL_CALL_Emit(nullptr, 1); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([] { Managed::Internal_IsAlive(nullptr); }), "NullReferenceException");
}

TEST_F(ParticleScripts, ClearWithChildrenStopsBelowAChildWithoutASystem)
{
    EmitEverywhere(2);
    M(m_Root)->Clear(false);
    EXPECT_EQ(Counts(), (std::vector<uint64_t>{0, 2, 2, 2, 2})) << "this system alone";
    // One more everywhere turns {0, 2, 2, 2, 2} into {1, 3, 3, 3, 3}. The clear with children then
    // empties all but b1, which keeps its 3.
    EmitEverywhere(1);
    M(m_Root)->Clear(true);
    EXPECT_EQ(Counts(), (std::vector<uint64_t>{0, 0, 0, 3, 0}))
        << "children and their children with systems, not the one below the child without";
    // Starts at a and stays in its subtree, so b1 on the neighbouring branch is untouched.
    M(m_A)->Clear(true);
    EXPECT_EQ(m_B1->GetParticleCount(), 3u);
}

TEST_F(ParticleScripts, IsAliveWithChildrenSeesOnlyTheUnbrokenChainsOfSystems)
{
    // Each case below puts a single particle into one system of an empty tree, so a true answer
    // can only have come along the path to that system.
    Managed* root = M(m_Root);
    EXPECT_FALSE(root->IsAlive(true)) << "nothing anywhere";
    M(m_C)->Emit(1);
    EXPECT_TRUE(root->IsAlive(true)) << "a direct child";
    // The same particle in c, but without children the root answers for itself alone, and it has
    // none.
    EXPECT_FALSE(root->IsAlive(false));
    ClearEverywhere();
    M(m_A1)->Emit(1);
    EXPECT_TRUE(root->IsAlive(true)) << "a grandchild below a child with a system";
    ClearEverywhere();
    M(m_B1)->Emit(1);
    EXPECT_FALSE(root->IsAlive(true)) << "the only live system is below a child without one";
    // Started at b1 itself the particle is found; the gap at b matters only to a walk that comes
    // from above.
    EXPECT_TRUE(M(m_B1)->IsAlive(true));
}

TEST_F(ParticleScripts, TheCachedVisitorsAreMadeOnceAndReused)
{
    // These calls make sure that both visitors exist. They are static and may have been made by an
    // earlier test, so the test doesn't expect them to be null beforehand, only to stay the same
    // afterwards.
    M(m_Root)->Clear(true);
    M(m_Root)->IsAlive(true);
    Visitor* clear = Managed::s_ClearDelegate;
    Visitor* alive = Managed::s_IsAliveDelegate;
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(alive, nullptr);
    EXPECT_NE(clear, alive);
    for (int i = 0; i < 3; ++i)
    {
        // i = 0, 1, 2 gives true, false, true, so calls with and without children are both
        // covered.
        M(m_A)->Clear(i % 2 == 0);
        M(m_C)->IsAlive(i % 2 == 0);
    }
    EXPECT_EQ(Managed::s_ClearDelegate, clear);
    EXPECT_EQ(Managed::s_IsAliveDelegate, alive);
    // A visitor's result is the signal to stop. By returning false, Internal_Clear lets the walk
    // reach the systems that follow.
    EXPECT_FALSE(Managed::Internal_Clear(M(m_Root))) << "the clear never stops a walk";
}

TEST_F(ParticleScripts, TheWalkVisitsInChildOrderSkipsDeadSystemsAndStopsOnTrue)
{
    std::vector<std::string> names;
    // Makes a fresh visitor that records each name and returns true at stopAt. The list is emptied
    // when the visitor is made, which happens before the walk it is passed to begins, so each
    // expectation sees the names of its own walk only.
    auto visitor = [&names](const char* stopAt)
    {
        names.clear();
        std::vector<std::string>* seen = &names;
        return pravik::NewDelegate<Visitor>(
            [seen, stopAt](Managed* system)
            {
                std::string name = system->get_gameObject()->get_name()->ToUtf8();
                seen->push_back(name);
                return name == stopAt;
            });
    };
    Managed* root = M(m_Root);
    EXPECT_FALSE(root->IterateParticleSystems(true, visitor("")));
    // A system comes before its children, and a child's subtree before the next child: a1 stands
    // ahead of c. Neither b, which has no system, nor b1 below it appears.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "c"}));
    // The true result reports the stop. It ends the whole walk, not just the branch: a1 below and
    // c beside are both left out.
    EXPECT_TRUE(root->IterateParticleSystems(true, visitor("a")));
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a"})) << "stopped at a";
    // The start system is visited like the others, so a stop there keeps the walk from ever
    // reaching the children.
    EXPECT_TRUE(root->IterateParticleSystems(true, visitor("root")));
    EXPECT_EQ(names, (std::vector<std::string>{"root"}));
    EXPECT_FALSE(root->IterateParticleSystems(false, visitor("")));
    EXPECT_EQ(names, (std::vector<std::string>{"root"}));

    // A destroyed system counts as none: its child is not reached.
    DestroyObjectWithChecks(m_A, true);
    m_A = nullptr;
    // Only the component is gone: a's game object and a1's system still stand, but a now breaks
    // the chain just as b does. The recursive part begins with the children of the given
    // transform, so root is not in the list either.
    EXPECT_FALSE(Managed::IterateParticleSystemsRecursive(root->get_transform(), visitor("")));
    EXPECT_EQ(names, (std::vector<std::string>{"c"}));

    // The missing visitor is refused even when no children are asked for, since the start system
    // has to be visited.
    EXPECT_EQ(RaisedClass([&] { root->IterateParticleSystems(false, nullptr); }), "NullReferenceException");
    // A visitor's exception leaves the walk unchanged.
    auto* throwing = pravik::NewDelegate<Visitor>(
        [](Managed*) -> bool
        { pravik::Throw(pravik::NewException<System::InvalidOperationException>("visitor")); });
    // The exception comes out with its own class, neither swallowed nor taken for a stop.
    EXPECT_EQ(RaisedClass([&] { root->IterateParticleSystems(true, throwing); }),
              "InvalidOperationException");
}

TEST_F(ParticleScripts, TheLegacyComponentsSetEmissionCountParticlesAndArmAutodestruct)
{
    ::GameObject& gameObject = Make("legacy", nullptr);
    // A kind known only to the tests is produced by hand and given its instance ID before it is
    // attached; the animator is added by class ID in the usual way.
    auto* emitter = static_cast<ScriptTestEmitter*>(
        ProduceObject<ScriptTestEmitter>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(emitter);
    gameObject.AddComponentInternal(emitter);
    EngineString error;
    auto* animator = static_cast<ParticleAnimator*>(
        AddComponentWithRequirements(gameObject, ParticleAnimator::kClassID, nullptr, error));
    ASSERT_NE(animator, nullptr) << error.c_str();

    auto* managedEmitter = Wrapper<TavroEngine::ParticleEmitter>(*emitter);
    ASSERT_NE(managedEmitter, nullptr);
    managedEmitter->set_emit(true);
    EXPECT_TRUE(emitter->GetEmit());
    // With both limits at 20 per second, half a second yields exactly 10 particles.
    emitter->m_MinEmission = emitter->m_MaxEmission = 20.0f;
    emitter->Update(0.5f);
    EXPECT_EQ(managedEmitter->get_particleCount(), 10);
    managedEmitter->set_emit(false);
    EXPECT_FALSE(emitter->GetEmit());

    auto* managedAnimator = Wrapper<TavroEngine::ParticleAnimator>(*animator);
    ASSERT_NE(managedAnimator, nullptr);
    managedAnimator->set_autodestruct(true);
    EXPECT_EQ(animator->GetAutodestructState(), ParticleAnimator::kAutodestructArmed);
    managedAnimator->set_autodestruct(false);
    EXPECT_EQ(animator->GetAutodestructState(), ParticleAnimator::kAutodestructOff);
}

// Needs no scene or fixture: it goes through the list of binding slots and asks the runtime for
// each name.
TEST(ParticleWrappers, EveryWrapperOfTheParticleClassesFindsItsNative)
{
    int checked = 0;
    for (TavroEngine::BindingSlot* slot = TavroEngine::BindingSlot::First(); slot; slot = slot->Next())
    {
        std::string name = slot->GetFullName();
        for (const char* prefix : {"TavroEngine.ParticleSystem::", "TavroEngine.ParticleEmitter::",
                                   "TavroEngine.ParticleAnimator::"})
        {
            // Searching backwards from position 0 can match only there, so this is a test for the
            // start of the name. The closing "::" in each prefix keeps out classes whose names
            // merely begin the same way.
            if (name.rfind(prefix, 0) != 0)
                continue;
            EXPECT_NE(pravik_resolve_internal_call(slot->GetFullName()), nullptr) << name;
            ++checked;
        }
    }
    // Without the count, a list with no matching slot would pass unnoticed. A wrapper added to or
    // removed from one of the three classes changes this number.
    EXPECT_EQ(checked, 7);
}

} // namespace
