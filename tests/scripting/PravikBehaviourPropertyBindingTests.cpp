/*
 * Checks the binding through which animation switches a script behaviour on and off. A recording
 * registry plays the part of the animation module: it notes the calls as text and keeps the
 * binding it is handed. The fixture sets the registry before registering the binding and undoes
 * both in reverse order. The test then works on the recorded binding and a live behaviour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikBehaviourPropertyBinding.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace
{
// Notes what the behaviour class registers with the animation module.
class RecordingRegistry : public AnimationBindingRegistry
{
public:
    void RegisterBinding(int32_t classID, int32_t customType, AnimationPropertyBinding* binding) override
    {
        calls.push_back("register " + std::to_string(classID) + " " + std::to_string(customType));
        registered = binding;
    }
    void UnregisterBinding(int32_t classID, int32_t customType) override
    {
        calls.push_back("unregister " + std::to_string(classID) + " " + std::to_string(customType));
    }
    std::vector<std::string> calls;
    // Not owned, and not reset by UnregisterBinding, so a test shouldn't use it after
    // unregistering.
    AnimationPropertyBinding* registered = nullptr;
};

class PropertyBinding : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // The start-up had no animation module: nothing was registered then.
        ASSERT_EQ(GetPravikBehaviourPropertyBinding(), nullptr);
        SetAnimationBindingRegistry(&m_Registry);
        RegisterPravikBehaviourPropertyBinding();
    }
    void TearDown() override
    {
        // The test below has already unregistered the binding, so this call must also cope with
        // none being registered.
        UnregisterPravikBehaviourPropertyBinding();
        SetAnimationBindingRegistry(nullptr);
        BehaviourTest::TearDown();
    }
    RecordingRegistry m_Registry;
};

TEST_F(PropertyBinding, TheEnabledFlagIsTheOneAnimatedPropertyOfAScriptBehaviour)
{
    ASSERT_EQ(m_Registry.calls, (std::vector<std::string>{"register 114 24"}));
    AnimationPropertyBinding* binding = m_Registry.registered;
    ASSERT_EQ(binding, GetPravikBehaviourPropertyBinding());
    EXPECT_EQ(binding->GetValueType(), 100001);

    AnimationBindingRecord record;
    record.attribute = 77;
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false, record));
    EXPECT_EQ(record.attribute, 77u); // left as the caller prepared it
    // The same name is accepted or refused depending on the second argument alone.
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, record));
    EXPECT_FALSE(binding->GenerateBinding("m_Speed", false, record));

    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    BoundAnimationValue bound;
    bound.target = walker;
    struct Row
    {
        float value;
        bool enabled;
    };
    // The size of the value counts, not its sign: -0.5 switches on, while 0.0005 and -0.001 are
    // near enough to zero to switch off. The rows alternate and the behaviour starts enabled, so
    // each one has to change the flag. Reading gives back 1 or 0, not the number written.
    for (Row row :
         {Row{0.0005f, false}, Row{0.0011f, true}, Row{0.0f, false}, Row{-0.5f, true}, Row{-0.001f, false}})
    {
        binding->SetFloatValue(bound, row.value);
        EXPECT_EQ(walker->GetEnabled(), row.enabled) << row.value;
        EXPECT_EQ(binding->GetFloatValue(bound), row.enabled ? 1.0f : 0.0f) << row.value;
    }
    // The flag is no object reference: the 5 is dropped, and reading gives 0.
    binding->SetObjectReferenceValue(bound, 5);
    EXPECT_EQ(binding->GetObjectReferenceValue(bound), 0);
    EXPECT_EQ(std::string(binding->GetSerializedPropertyPath(record)), "");

    UnregisterPravikBehaviourPropertyBinding();
    EXPECT_EQ(m_Registry.calls.back(), "unregister 114 24");
    EXPECT_EQ(GetPravikBehaviourPropertyBinding(), nullptr);
}

} // namespace
