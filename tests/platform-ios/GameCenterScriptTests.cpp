// The managed Game Center platform over the shell's own natives and the game
// kit's fixture: a script signs in and loads its friends, and its callbacks
// come one a frame, after the records they announce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/platform/GameCenterPlatform.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform-ios/GameCenter.h"
#include "platform-ios/GameCenterCallbacks.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Pravik.h"
#include "platform/uikit/UIKitGameKit.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scripting/PravikManager.h"
#include "tests/support/ReportCapture.h"

namespace
{
using namespace TavroEngine::SocialPlatforms;
using namespace TavroEngine::SocialPlatforms::GameCenter;
using Strings = std::vector<std::string>;

const char* const kFixture = R"({
  "localPlayer": {"playerID": "P0", "alias": "Me"},
  "players": [{"playerID": "P1", "alias": "Ann"}, {"playerID": "P2", "alias": "Bo", "photoError": "offline"},
              {"playerID": "P3", "alias": "Cy"}],
  "friends": ["P1", "P2", "P3"]
})";

Strings g_Heard;

void Heard(bool value)
{
    g_Heard.push_back(value ? "true" : "false");
}

// This program has no rendering natives: the blank photo a new profile makes
// stays a handle without a texture here.
void NoTexture(pravik::Object*, int32_t, int32_t, int32_t, int32_t, int32_t, void*) {}

// The kit's threads finish; their completions wait for the main thread.
void Settle()
{
    for (int round = 0; round < 8; ++round)
    {
        UIKitGameKitWaitForCompletions();
        RunGameCenterMainThreadWork();
    }
}

class GameCenterScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetManagerPtrFromTable(kManagerPravikManager);
        m_Manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        {
            ReportCapture quiet;
            m_Manager.OnLoaded(0);
        }
        SetManagerPtrInTable(kManagerPravikManager, &m_Manager);
        RegisterGameCenterNatives();
        pravik_add_internal_call("TavroEngine.Texture2D::Internal_Create",
                                 reinterpret_cast<const void*>(&NoTexture));
        std::string error;
        ASSERT_TRUE(UIKitGameKitLoadFixture(kFixture, error)) << error;
        ResetGameCenterForTesting();
        GameCenterPlatform::s_LocalUser = nullptr;
        GameCenterPlatform::s_Friends = nullptr;
        g_Heard.clear();
    }
    void TearDown() override
    {
        Settle();
        while (GetPendingGameCenterCallbackCount() > 0)
            DeliverPendingGameCenterCallback();
        std::string error;
        UIKitGameKitLoadFixture("", error);
        ResetGameCenterForTesting();
        GameCenterPlatform::s_AuthenticateCallback = nullptr;
        GameCenterPlatform::s_FriendsCallback = nullptr;
        SetManagerPtrInTable(kManagerPravikManager, m_Previous);
    }
    PravikManager m_Manager{kMemBaseObject, kCreateObjectFromNonMainThread};
    Object* m_Previous = nullptr;
};

TEST_F(GameCenterScript, ASignedInScriptHearsOfItsThreeFriendsOnceAFrame)
{
    auto* platform = pravik::New<GameCenterPlatform>();
    auto* answer = pravik::NewDelegate<BoolCallback, &Heard>();
    platform->Authenticate(platform->get_localUser(), answer);
    Settle();
    EXPECT_TRUE(g_Heard.empty()) << "the sign-in's answer waits for a frame";
    DeliverPendingGameCenterCallback();
    EXPECT_EQ(g_Heard, (Strings{"true"}));
    LocalUser* user = platform->get_localUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(user->get_id()->ToUtf8(), "P0");
    EXPECT_EQ(user->get_userName()->ToUtf8(), "Me");

    platform->LoadFriends(user, answer);
    Settle();
    pravik::Array<UserProfile*>* friends = GameCenterPlatform::s_Friends;
    ASSERT_NE(friends, nullptr);
    ASSERT_EQ(friends->Length(), 3u);
    const char* names[] = {"Ann", "Bo", "Cy"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(friends->Data()[i], nullptr) << i;
        EXPECT_EQ(friends->Data()[i]->get_userName()->ToUtf8(), names[i]);
        EXPECT_TRUE(friends->Data()[i]->get_isFriend());
    }
    EXPECT_EQ(g_Heard, (Strings{"true"})) << "the friends' answer waits for a frame";
    EXPECT_EQ(GetPendingGameCenterCallbackCount(), 1);
    DeliverPendingGameCenterCallback();
    EXPECT_EQ(g_Heard, (Strings{"true", "true"}));
    EXPECT_EQ(user->m_Friends, friends);
    DeliverPendingGameCenterCallback();
    EXPECT_EQ(g_Heard.size(), 2u) << "one answer, one frame";
}

} // namespace
