// Random answers of the game-services bridge through the device feature's
// receivers: the first byte picks the event, the rest is its text, with
// "@@" standing for the instance identifier of a live record of the kind
// the event names. No answer raises, whatever its shape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/plugins/game_services/GameServicesIOS.h"
#include "platform/pravik/GCHandle.h"
#include "platform/uikit/UIKitGameServices.h"

namespace
{
using System::String;
using Receiver = void (game::GameServices::*)(String*);

// Pairs a receiver with the kind of record whose identifier replaces "@@" in its text; kind 0
// leaves the text as it came.
struct Target
{
    Receiver receiver;
    int kind; // 0 none, 1 leaderboard, 2 achievement, 3 score
};

// The order decides which first byte reaches which receiver, so inserting or moving an entry
// changes what saved inputs exercise. The casts to Receiver select the form of a name that takes a
// String*.
const Target kTargets[] = {
    {&game::GameServices::AuthenticationFinished, 0},
    {&game::GameServices::LoadFriendsFinished, 0},
    {&game::GameServices::SignOutFinished, 0},
    {static_cast<Receiver>(&game::GameServices::LoadScoresFinished), 1},
    {static_cast<Receiver>(&game::GameServices::LoadAchievementDescriptionsFinished), 0},
    {static_cast<Receiver>(&game::GameServices::LoadAchievementsFinished), 0},
    {static_cast<Receiver>(&game::GameServices::ReportProgressFinished), 2},
    {static_cast<Receiver>(&game::GameServices::LoadUsersFinished), 0},
    {static_cast<Receiver>(&game::GameServices::ReportScoreFinished), 3},
    {&game::GameServices::ShowLeaderboardViewFinished, 0},
    {&game::GameServices::ShowAchievementViewFinished, 0},
};

struct Live
{
    game::GameServicesIOS* services = nullptr;
    game::Leaderboard* board = nullptr;
    game::Achievement* achievement = nullptr;
    game::Score* score = nullptr;
};

// Builds the records on the first call and hands the same ones to every input, so what one answer
// changes in them is still there for the next. It makes managed objects, so the engine must have
// started first.
Live& Records()
{
    static Live live = []
    {
        std::string error;
        UIKitGameServicesLoadState("{}", error); // signed out: no sign-in work follows an answer
        Live made;
        made.services = pravik::New<game::GameServicesIOS>();
        made.services->set_LocalUser(pravik::New<game::LocalUserIOS>());
        made.board = pravik::New<game::LeaderboardIOS>(String::New("lb"), String::New("com.lb"));
        made.achievement = pravik::New<game::AchievementIOS>(String::New("ach"), String::New("com.ach"), 0.0);
        made.score =
            pravik::New<game::ScoreIOS>(String::New("lb"), String::New("com.lb"), nullptr, int64_t(0));
        // The static Live is native memory holding plain pointers, so a normal handle on each
        // object keeps the collector from reclaiming it. The handles are not freed, as the records
        // serve until the process ends.
        for (pravik::Object* kept :
             {static_cast<pravik::Object*>(made.services), static_cast<pravik::Object*>(made.board),
              static_cast<pravik::Object*>(made.achievement), static_cast<pravik::Object*>(made.score)})
            pravik::GCHandleNew(kept, pravik::GCHandleKind::Normal);
        return made;
    }();
    return live;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    // Without a first byte there is no event to pick, and size - 1 below would wrap round. One
    // byte alone is enough and gives an empty text.
    if (size == 0)
        return 0;
    Live& live = Records();
    // The remainder keeps any byte inside the table: with 11 entries, 14 picks index 3,
    // LoadScoresFinished.
    const Target& target = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    game::GameServiceObject* record = target.kind == 1 ? static_cast<game::GameServiceObject*>(live.board)
                                      : target.kind == 2
                                          ? static_cast<game::GameServiceObject*>(live.achievement)
                                      : target.kind == 3 ? static_cast<game::GameServiceObject*>(live.score)
                                                         : nullptr;
    // The search resumes where the identifier was just put in, so the loop ends only because an
    // identifier holds no "@@" itself. With identifier 7, "a@@b" becomes "a7b" and the search goes
    // on from index 1.
    if (record != nullptr)
        for (size_t at = text.find("@@"); at != std::string::npos; at = text.find("@@", at))
            text.replace(at, 2, String::ToUtf8(record->get_InstanceID()));
    try
    {
        (live.services->*target.receiver)(String::New(std::string_view(text)));
    }
    catch (...)
    {
        std::abort(); // an answer may fail its request, never raise
    }
    return 0;
}
