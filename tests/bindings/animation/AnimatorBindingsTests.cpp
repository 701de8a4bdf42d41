// The managed animator's natives on engine animators: triggers by name and
// the controller, through the bridge as scripts call them.
#include <gtest/gtest.h>

#include "managed/engine/animation-audio-physics/Animator.h"
#include "platform/pravik/Pravik.h"
#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/Animator.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/SerializedFileWriter.h"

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

} // namespace
