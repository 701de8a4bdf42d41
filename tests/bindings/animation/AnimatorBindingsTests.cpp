// The managed animator's natives on engine animators: triggers by name and
// the controller, through the bridge as scripts call them; the methods a
// state-machine behaviour's class offers for the state messages.
#include <gtest/gtest.h>

#include "managed/engine/animation-audio-physics/Animator.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/ScriptableObject.h"
#include "platform/pravik/Pravik.h"
#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/Animator.h"
#include "runtime/animation/StateMachineBehaviourMethods.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// State-machine behaviours with the accepted state and state-machine
// signatures beside ones of another count or other types.
class StateWatcher final : public TavroEngine::StateMachineBehaviour
{
    PRAVIK_OBJECT(StateWatcher, TavroEngine::StateMachineBehaviour)
public:
    void OnStateEnter(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) {}
    void OnStateExit(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo) {}
    void OnStateUpdate(TavroEngine::Animator*, int32_t, int32_t) {}
    void OnStateIK(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) {}
    void OnStateMachineEnter(TavroEngine::Animator*, int32_t) {}
    void OnStateMachineExit(TavroEngine::Animator*, float) {}
};

// The accepted signature on a behaviour that is no state-machine behaviour.
class NotAStateBehaviour final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(NotAStateBehaviour, TavroEngine::PravikBehaviour)
public:
    void OnStateEnter(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) {}
};

namespace
{
pravik::MethodInfo kStateWatcherMethods[] = {
    PRAVIK_METHOD(StateWatcher, OnStateEnter, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateExit, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateUpdate, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateIK, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateMachineEnter, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateMachineExit, pravik::kMethodPrivate),
};
pravik::MethodInfo kNotAStateBehaviourMethods[] = {
    PRAVIK_METHOD(NotAStateBehaviour, OnStateEnter, pravik::kMethodPrivate),
};
} // namespace
PRAVIK_DEFINE_CLASS(StateWatcher, {.image = "Tests.dll",
                                   .nameSpace = "AnimatorTests",
                                   .name = "StateWatcher",
                                   .methods = kStateWatcherMethods});
PRAVIK_DEFINE_CLASS(NotAStateBehaviour, {.image = "Tests.dll",
                                         .nameSpace = "AnimatorTests",
                                         .name = "NotAStateBehaviour",
                                         .methods = kNotAStateBehaviourMethods});

namespace
{

// An audio scene (for its game objects) with the script manager loaded as
// the player loads it.
class AnimatorNativesTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        CreatePathNamePersistentManager();
        std::string managersPath = m_ManagerFolder / "globalgamemanagers";
        GetPersistentManager().SetPathRemap("globalgamemanagers", managersPath.c_str());
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        {
            PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
            manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
            writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
        }
        ASSERT_TRUE(writer.WriteToFile(managersPath.c_str()));
        Object* manager = InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(
            "globalgamemanagers", kManagerPravikManager + 1));
        SetManagerPtrInTable(kManagerPravikManager, manager);
        ASSERT_NE(GetPravikManagerPtr(), nullptr);
        AudioSceneTest::SetUp();
    }
    void TearDown() override
    {
        AudioSceneTest::TearDown();
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            SetManagerPtrInTable(slot, nullptr);
        GetPersistentManager().IntegrateAllThreadedObjects();
        DeleteLoadedObjects();
        DestroyPersistentManager();
    }

    static TavroEngine::Animator* Managed(::Animator& animator)
    {
        return pravik::Cast<TavroEngine::Animator>(
            reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&animator)));
    }

    TemporaryFolder m_ManagerFolder;
};

TEST_F(AnimatorNativesTest, TriggersWithoutAControllerPlayableReportNothingAndTheControllerIsNull)
{
    ::Animator& animator = Add<::Animator>(Make("a"));
    TavroEngine::Animator* managed = Managed(animator);
    ASSERT_NE(managed, nullptr);
    ReportCapture reports;
    managed->SetTrigger(System::String::New("Jump"));
    managed->ResetTrigger(System::String::New("Jump"));
    managed->SetTrigger(nullptr);
    EXPECT_EQ(reports.Count(), 0u) << "result 64 is not reported";
    EXPECT_EQ(managed->get_runtimeAnimatorController(), nullptr);
    EXPECT_EQ(uint32_t(TavroEngine::Animator::StringToHash(System::String::New("Jump"))),
              ComputeNameHash("Jump"));

    // A destroyed animator refuses as a null reference.
    DestroyObjectWithChecks(&animator, true);
    EXPECT_EQ(managed_tests::RaisedClass([&] { managed->SetTrigger(System::String::New("Jump")); }),
              "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { managed->get_runtimeAnimatorController(); }),
              "NullReferenceException");
}

TEST_F(AnimatorNativesTest, StateBehaviourMessagesResolveOnlyTheirOwnSignatures)
{
    ReportCapture reports;
    PravikScriptCache* watcher = AcquireScriptCache(FromPravik(pravik::ClassOf<StateWatcher>()), nullptr);
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(watcher->IsStateMachineBehaviour());
    const auto nameOf = [&](int slot) -> std::string
    {
        ScriptingMethodHandle method = watcher->GetMethod(slot);
        return method ? ScriptingMethodGetName(method.method) : "";
    };
    EXPECT_EQ(nameOf(kSlotStateEnter), "OnStateEnter");
    EXPECT_EQ(nameOf(kSlotStateIK), "OnStateIK");
    EXPECT_EQ(nameOf(kSlotStateMachineEnter), "OnStateMachineEnter");
    EXPECT_EQ(ScriptingMethodGetParamCount(watcher->GetMethod(kSlotStateEnter).method), 3);
    EXPECT_EQ(ScriptingMethodGetParamCount(watcher->GetMethod(kSlotStateMachineEnter).method), 2);
    EXPECT_EQ(nameOf(kSlotStateExit), "") << "two parameters where three are asked";
    EXPECT_EQ(nameOf(kSlotStateUpdate), "") << "an int where the state record is asked";
    EXPECT_EQ(nameOf(kSlotStateMachineExit), "") << "a float where the path hash is asked";
    EXPECT_EQ(nameOf(kSlotStateMove), "") << "the base class's own form is not the accepted one";
    EXPECT_EQ(reports.Count(), 0u) << "a method that does not fit is left out without a report";
    watcher->Release();

    PravikScriptCache* other = AcquireScriptCache(FromPravik(pravik::ClassOf<NotAStateBehaviour>()), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetMethod(kSlotStateEnter));
    other->Release();
}

} // namespace
