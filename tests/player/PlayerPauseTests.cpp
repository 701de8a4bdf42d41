/*
 * Drives the player's pause, focus and quit functions and checks both the state they leave and the
 * exact sequence of notifications. The fixture puts four managers in the manager table and
 * installs an audio module, a pause callback and a level probe observer; these listeners append to
 * one shared event list, so a test compares a single ordered sequence. The pause state, the
 * manager table and the hooks outlive a test, so the teardown clears them. A test that empties a
 * manager slot must refill it before it ends, because the teardown deletes only the managers it
 * finds in their slots.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/VersionNumber.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/TimeManager.h"
#include "tests/player/SceneLoadingSupport.h"
#include "tests/support/ReportCapture.h"

namespace PlayerPauseTests
{
// Pause, focus and quit with the managers they read in their slots, an audio
// module that notes what it hears and a game object whose transform answers
// the broadcasts through a level probe.
namespace
{
// Written by the audio module, the pause callback and the broadcast observer, in the order they
// are called. Tests clear it between steps to check the later step alone.
std::vector<std::string> g_Events;
// While true, the broadcast observer withdraws the quit request as the quit message is delivered,
// the way a script's handler would.
bool g_CancelQuit = false;

class NotingAudio : public IAudioModule
{
public:
    void FixedUpdate() override {}
    void Update() override {}
    void BeforeRender() override {}
    void SetPausedForPlayer(bool paused) override
    {
        g_Events.push_back(paused ? "audio paused" : "audio on");
    }
    void OnApplicationQuit() override { g_Events.push_back("audio quit"); }
};

void OnPauseChanged(bool paused)
{
    g_Events.push_back(paused ? "callback paused" : "callback resumed");
}

// Every message other than focus is noted as a quit, so a test that broadcasts a third kind would
// see it under that name.
void OnBroadcast(Object*, int messageID, MessageData& data)
{
    if (messageID == kOnApplicationFocus.messageID)
    {
        g_Events.push_back(data.boolValue ? "focus true" : "focus false");
        return;
    }
    g_Events.push_back("quit message");
    if (g_CancelQuit)
        GetInputManagerPtr()->SetQuitRequested(false);
}

template <class T> T* InstallManager(int slot)
{
    // The cast is unchecked and relies on the class ID being T's own. The slot must be the one T's
    // getter reads.
    T* manager = static_cast<T*>(CreateObjectOfClass(T::kClassID));
    SetManagerPtrInTable(slot, manager);
    return manager;
}

class PlayerPauseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        g_CancelQuit = false;
        m_Build = InstallManager<BuildSettings>(kManagerBuildSettings);
        // The version text is assigned before OnLoaded runs; the focus test repeats both steps in
        // this order for each version it tries.
        m_Build->m_Version = "3.0.0f1";
        m_Build->OnLoaded(0);
        m_Player = InstallManager<PlayerSettings>(kManagerPlayerSettings);
        m_Input = InstallManager<InputManager>(kManagerInputManager);
        m_Time = InstallManager<TimeManager>(kManagerTimeManager);
        // The module is a member of the fixture, so the installed pointer has to be withdrawn in
        // the teardown, before the fixture is destroyed.
        SetAudioModule(&m_Audio);
        GlobalCallbacks::Get().playerPauseChanged.Register(&OnPauseChanged);
        LevelProbeBroadcastObserver() = &OnBroadcast;
        m_Listener = CreateGameObject("Listener", "Transform", nullptr);
        EngineString error;
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_NE(AddComponentWithRequirements(*m_Listener, LevelProbe::kClassID, nullptr, error), nullptr)
            << error;
    }
    void TearDown() override
    {
        DestroyObjectWithChecks(m_Listener, true);
        LevelProbeBroadcastObserver() = nullptr;
        GlobalCallbacks::Get().playerPauseChanged.Unregister(&OnPauseChanged);
        // A test may end paused, as the audio-only one does, and would pass that state on to the
        // next. This has to happen before the slots are emptied, since without build settings a
        // pause change is ignored. The callback is already unregistered and hears nothing of it.
        SetPlayerPause(PlayerPauseState::kRunning, false);
        SetAudioModule(nullptr);
        for (int slot :
             {kManagerBuildSettings, kManagerPlayerSettings, kManagerInputManager, kManagerTimeManager})
        {
            Object* manager = GetManagerFromTable(slot);
            // The slot is emptied before the manager is deleted, so the table never points at a
            // dead object.
            SetManagerPtrInTable(slot, nullptr);
            DeleteObjectLocked(manager);
        }
    }

    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Player = nullptr;
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
    NotingAudio m_Audio;
    GameObject* m_Listener = nullptr;
};
} // namespace

TEST_F(PlayerPauseTest, PausingTwiceRunsTheCallbacksOnceAndAudioOnlyPauseIsRefusedWhilePaused)
{
    SetPlayerPause(PlayerPauseState::kPaused, true);
    SetPlayerPause(PlayerPauseState::kPaused, true);
    // The first call gives the first two events, the repeat gives none, and the audio-only request
    // leaves the state at kPaused. The resume then adds the last two, with audio told before the
    // callback both times.
    SetPlayerPause(PlayerPauseState::kPausedAudioOnly, true);
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kPaused);
    SetPlayerPause(PlayerPauseState::kRunning, true);
    EXPECT_EQ(g_Events,
              (std::vector<std::string>{"audio paused", "callback paused", "audio on", "callback resumed"}));
}

TEST_F(PlayerPauseTest, AnAudioOnlyPausePausesAudioAndRunsNoCallbacks)
{
    SetPlayerPause(PlayerPauseState::kPausedAudioOnly, true);
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kPausedAudioOnly);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"audio paused"}));
}

// The paused span is not frame time: the frame after a resume is one short
// step of the scale.
TEST_F(PlayerPauseTest, ResumingRestartsTheFrameTiming)
{
    SetPlayerPause(PlayerPauseState::kPaused, false);
    SetPlayerPause(PlayerPauseState::kRunning, false);
    m_Time->Update(); // clears the first frame
    m_Time->Update();
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
}

TEST_F(PlayerPauseTest, BeforeTheBuildSettingsAreLoadedPauseAndFocusChangeNothing)
{
    // Only the slot is emptied; m_Build keeps the object so that it can be put back below for the
    // teardown.
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
    SetPlayerPause(PlayerPauseState::kPaused, true);
    SetPlayerFocus(false);
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kRunning);
    EXPECT_TRUE(g_Events.empty());
    SetManagerPtrInTable(kManagerBuildSettings, m_Build);
}

// Focus messages go only to data built after "2.6.1f3".
TEST_F(PlayerPauseTest, FocusReachesTheScriptsOfDataNewerThanTheFocusRelease)
{
    const struct
    {
        const char* version;
        // The rows straddle the limit: "2.6.1f3" itself gets nothing and "2.6.1f4" is delivered.
        // "2.6.0f7" shows that a higher last number does not outweigh a lower one before it.
        bool delivered;
    } cases[] = {{"2.6.1f3", false}, {"2.6.0f7", false}, {"2.6.1f4", true}, {"3.0.0f1", true}};
    for (const auto& each : cases)
    {
        g_Events.clear();
        m_Build->m_Version = each.version;
        m_Build->OnLoaded(0);
        SetPlayerFocus(true);
        EXPECT_EQ(g_Events,
                  each.delivered ? std::vector<std::string>{"focus true"} : std::vector<std::string>{})
            << each.version;
    }
}

TEST_F(PlayerPauseTest, AQuitHandlerMayCancelUnlessTheQuitIsForced)
{
    g_CancelQuit = true;
    EXPECT_FALSE(SendApplicationQuitMessage(false));
    // A cancelled quit stops before the audio module hears of it, so there is no "audio quit".
    EXPECT_EQ(g_Events, (std::vector<std::string>{"quit message"}));
    g_Events.clear();
    // The handler still runs and clears the request, but a forced quit ignores that, returns true
    // and goes on to the audio module.
    EXPECT_TRUE(SendApplicationQuitMessage(true));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"quit message", "audio quit"}));
    g_CancelQuit = false;
    g_Events.clear();
    EXPECT_TRUE(SendApplicationQuitMessage(false));
    EXPECT_TRUE(m_Input->GetQuitRequested());
}

// A refused clean-up leaves the player running and every object alive.
TEST_F(PlayerPauseTest, APlayerCleanupRefusedByAScriptLeavesThePlayerRunning)
{
    g_CancelQuit = true;
    // The ID is taken first so that the check after the call need not touch a pointer to an object
    // that might be gone.
    int32_t listener = m_Listener->GetInstanceID();
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kRunning);
    EXPECT_NE(FindLiveObjectByInstanceID(listener), nullptr);
}

TEST_F(PlayerPauseTest, WithNoManagersLoadedTheQuitProceedsAndSendsNothing)
{
    // Emptying the player settings slot is enough for this; the other three managers stay in
    // place. Neither the message nor the audio module's quit is then noted.
    SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
    EXPECT_TRUE(SendApplicationQuitMessage(false));
    EXPECT_TRUE(g_Events.empty());
    SetManagerPtrInTable(kManagerPlayerSettings, m_Player);
}
} // namespace PlayerPauseTests
