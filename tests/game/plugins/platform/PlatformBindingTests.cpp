// The platform binding on real engine objects: one host made on demand and
// named for the native side, its feature components (the host's own first,
// else the device's variants), a second host going, a host gone with the
// quit; and the utility feature's identifiers, store page and icon badge.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/plugins/cloud_store/CloudServices.h"
#include "game/plugins/dialogs/DialogServices.h"
#include "game/plugins/game_services/GameServicesIOS.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformUtility.h"
#include "managed/engine/core/Component.h"
#include "platform/uikit/UIKitApplication.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/support/ReportCapture.h"

namespace PlatformBindingTests
{
namespace
{
using game::PlatformBinding;
using TavroEngine::GameObject;
using TavroEngine::Object;

// The system text is a plain field so a test can change it between two calls. The store address
// follows it: 9.3 opens apps.apple.com, 6.1 opens itunes.apple.com.
class Device final : public managed_tests::RecordingApplicationHooks
{
public:
    EngineString GetOperatingSystem() override { return EngineString(system.c_str()); }
    std::string system = "iPhone OS 9.3";
};

// The binding keeps its state in statics, which outlive a test's scene. The two flags have to go
// as well as the pointers: a test that ends with the quit flag up and its host gone would leave
// the accessors giving null to the tests after it.
void Forget()
{
    PlatformBinding::Instance = nullptr;
    PlatformBinding::s_Destroyed = false;
    PlatformBinding::s_Quitting = false;
    PlatformBinding::s_CloudServices = nullptr;
    PlatformBinding::s_GameServices = nullptr;
    PlatformBinding::s_UI = nullptr;
    PlatformBinding::s_Utility = nullptr;
}

class Binding : public GameSceneTest
{
protected:
    // The statics are cleared on both sides of a test, here against what another suite left and in
    // TearDown against this test's own host.
    void SetUp() override
    {
        GameSceneTest::SetUp();
        Forget();
    }
    void TearDown() override
    {
        Forget();
        GameSceneTest::TearDown();
    }
    // Counts by searching the scene rather than by reading Instance, so a duplicate that never
    // became the current host would show.
    static int Hosts() { return int(Object::FindObjectsOfType<PlatformBinding>()->Length()); }

    Device m_Device;
};

TEST_F(Binding, TwoAccessorCallsMakeOneHostNamedForTheNativeSideWithTheDevicesFeatures)
{
    // The first accessor has to make the host and the second has to find it; a host for each call
    // would count 2 here.
    game::GameServices* services = PlatformBinding::get_GameServices();
    game::PlatformUtility* utility = PlatformBinding::get_Utility();
    ASSERT_EQ(Hosts(), 1);
    PlatformBinding* host = PlatformBinding::get_Current();
    EXPECT_EQ(host->get_gameObject()->get_name()->ToUtf8(), PlatformBinding::kHostName);
    EXPECT_NE(pravik::As<game::GameServicesIOS>(services), nullptr);
    EXPECT_NE(pravik::As<game::PlatformUtilityIos>(utility), nullptr);
    EXPECT_NE(pravik::As<game::CloudServicesIos>(PlatformBinding::get_CloudServices()), nullptr);
    EXPECT_NE(pravik::As<game::DialogServicesIos>(PlatformBinding::get_UI()), nullptr);
    EXPECT_EQ(services->get_gameObject(), host->get_gameObject()) << "the features ride on the host";
    EXPECT_EQ(PlatformBinding::get_GameServices(), services) << "a second call, the same component";
    EXPECT_EQ(Hosts(), 1);

    // Awake filled the slots in accessor order: the host's components show it.
    auto* components = host->get_gameObject()->GetComponents<TavroEngine::Component>();
    // The test asked for game services first, yet cloud services sit at index 2, ahead of them at
    // 3. So one awake made all four in its own order, and the accessors did not add them one by
    // one as they were called.
    ASSERT_EQ(components->Length(), 6u); // transform, binding, four features
    EXPECT_NE(pravik::As<game::CloudServices>(components->Data()[2]), nullptr);
    EXPECT_NE(pravik::As<game::GameServices>(components->Data()[3]), nullptr);
    EXPECT_NE(pravik::As<game::DialogServices>(components->Data()[4]), nullptr);
    EXPECT_NE(pravik::As<game::PlatformUtility>(components->Data()[5]), nullptr);
}

TEST_F(Binding, AFeatureAlreadyOnTheHostIsTheOneHandedOut)
{
    GameObject* made = MakeGameObject("host");
    // The feature goes on before the binding, because adding the binding to an active object runs
    // its awake at once, and that awake looks for features already there. The base class is used
    // so that it can't be mistaken for the device's variant.
    auto* own = made->AddComponent<game::PlatformUtility>();
    made->AddComponent<PlatformBinding>();
    EXPECT_EQ(PlatformBinding::get_Utility(), own);
    // The search by base type would also find a device variant, so a count of 1 shows none was
    // added beside the host's own.
    EXPECT_EQ(made->GetComponents<game::PlatformUtility>()->Length(), 1u);
    EXPECT_NE(pravik::As<game::GameServicesIOS>(PlatformBinding::get_GameServices()), nullptr);
}

TEST_F(Binding, ReadingAHostWhoseAwakeHasNotRunRunsItOnce)
{
    GameObject* made = MakeGameObject("host");
    // An inactive object holds back the awake of components added to it, which leaves the binding
    // made but not set up.
    made->SetActive(false);
    auto* binding = made->AddComponent<PlatformBinding>();
    PlatformBinding::set_Current(binding);
    EXPECT_EQ(PlatformBinding::s_GameServices, nullptr);
    EXPECT_EQ(PlatformBinding::get_Current(), binding);
    EXPECT_NE(pravik::As<game::GameServicesIOS>(PlatformBinding::s_GameServices), nullptr)
        << "the awake run by the read filled the slots";
    EXPECT_NE(PlatformBinding::s_Utility, nullptr);
    // Switching the object on brings the awake held back until now. If it repeated the work, the
    // count below would be 2.
    made->SetActive(true); // the engine's awake now finds the work done
    EXPECT_EQ(made->GetComponents<game::GameServices>()->Length(), 1u);
}

TEST_F(Binding, ASecondHostGoesAndTheFirstKeepsItsFeatures)
{
    game::GameServices* services = PlatformBinding::get_GameServices();
    GameObject* other = MakeGameObject("other");
    // This awake finds another host already current, so it gives up its whole object. The
    // destruction takes effect at the end of the frame, hence EndFrame before the checks.
    other->AddComponent<PlatformBinding>();
    EndFrame();
    // The C++ pointer is still not null after the destruction; the engine's own conversion tells
    // whether the object lives.
    EXPECT_FALSE(Object::op_Implicit(other));
    EXPECT_EQ(Hosts(), 1);
    EXPECT_EQ(PlatformBinding::get_GameServices(), services);
}

TEST_F(Binding, AHostGoneOtherwiseIsMadeAgainAndOneGoneWithTheQuitIsNot)
{
    PlatformBinding* first = PlatformBinding::get_Current();
    Object::Destroy(first->get_gameObject());
    EndFrame();
    game::GameServices* again = PlatformBinding::get_GameServices();
    ASSERT_NE(again, nullptr) << "a host destroyed by a script is made again";
    EXPECT_NE(again->get_gameObject(), nullptr);
    EXPECT_EQ(Hosts(), 1);

    // Raised by hand in place of a real quit. The flag alone does not stop the accessors:
    // get_Current on the next line still hands out the living host. They give null once the host
    // is gone as well.
    PlatformBinding::s_Quitting = true;
    Object::Destroy(PlatformBinding::get_Current()->get_gameObject());
    EndFrame();
    // Started after the host has gone, so the 4 counted below come from the four accessor calls
    // alone.
    ReportCapture log;
    EXPECT_EQ(PlatformBinding::get_GameServices(), nullptr);
    EXPECT_EQ(PlatformBinding::get_CloudServices(), nullptr);
    EXPECT_EQ(PlatformBinding::get_UI(), nullptr);
    EXPECT_EQ(PlatformBinding::get_Utility(), nullptr);
    EXPECT_EQ(log.CountContaining("was destroyed already"), 4) << "a warning on each call";
    EXPECT_EQ(Hosts(), 0);
}

TEST_F(Binding, TheUtilityGivesFreshIdentifiersOpensTheStorePageAndSetsTheBadge)
{
    game::PlatformUtility* utility = PlatformBinding::get_Utility();
    // Drops whatever making the host recorded, so the list compared below holds just the two page
    // openings.
    m_Device.calls.clear();
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i)
    {
        const std::string id = utility->GetUUID()->ToUtf8();
        // 32 hexadecimal digits and 4 hyphens, in groups of 8, 4, 4, 4 and 12. This puts the
        // hyphens at 8, 13, 18 and 23.
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t at = 0; at < id.size(); ++at)
        {
            const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
            EXPECT_TRUE(hyphen ? id[at] == '-' : std::isxdigit(id[at]) && !std::isupper(id[at])) << id;
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 4u);

    utility->OpenStoreLink(System::String::New("123"));
    // Changed between two calls on the same utility, so the system has to be read at each opening
    // and not once at the start.
    m_Device.system = "iPhone OS 6.1";
    utility->OpenStoreLink(System::String::New("456"));
    EXPECT_EQ(m_Device.calls, (std::vector<std::string>{"open itms-apps://apps.apple.com/app/id123",
                                                        "open itms-apps://itunes.apple.com/app/id456"}));

    utility->SetApplicationIconBadgeNumber(7);
    EXPECT_EQ(UIKitGetApplicationIconBadgeNumber(), 7);
    // Zero clears the badge, and it also sets up the last check: a 3 let through by the base class
    // would show against it.
    utility->SetApplicationIconBadgeNumber(0);
    EXPECT_EQ(UIKitGetApplicationIconBadgeNumber(), 0);

    // The base does nothing on the platform.
    auto* plain = MakeGameObject("plain")->AddComponent<game::PlatformUtility>();
    m_Device.calls.clear();
    plain->OpenStoreLink(System::String::New("789"));
    plain->SetApplicationIconBadgeNumber(3);
    EXPECT_TRUE(m_Device.calls.empty());
    EXPECT_EQ(UIKitGetApplicationIconBadgeNumber(), 0);
}

} // namespace
} // namespace PlatformBindingTests
