/*
 * Connects the managed Game Center classes with Apple's GameKit. Managed calls enter through the
 * functions registered at the end of the file, which start a request at the kit; its completion
 * moves to the main thread before it touches shared state or managed objects. Results go back
 * either by a direct managed call, which runs at once, or through the callback queue, mostly for
 * the signal that ends a request. One global state holds the player's image, the achievement cache
 * and the view on screen. Each managed leaderboard has a native loader of its own, with a shared
 * liveness flag that stops late completions.
 */
#include "platform-ios/GameCenter.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform-ios/GameCenterCallbacks.h"
#include "platform-ios/TavroShell.h"
#include "platform/uikit/UIKitGameKit.h"
#include "platform/uikit/UIKitImage.h"
#include "platform/uikit/UIKitView.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/scripting/InternalCallRegistration.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/BuiltinTextures.h"

namespace
{
constexpr const char* kEngineImage = "TavroEngine.dll";
constexpr const char* kGameCenterNamespace = "TavroEngine.SocialPlatforms.GameCenter";
constexpr int kPlaceholderSide = 76;

// Main thread only: binding calls and the completions that hop there.
struct GameCenterState
{
    // Set by the first State() call, which asks the kit whether it is available; later calls reuse
    // that answer.
    bool created = false;
    bool available = false;
    // 0 while no image is stored.
    ScriptingGCHandle userImage = 0;
    // Kept apart from the map, because a player without any achievements has a filled but empty
    // cache, which must not be loaded again.
    bool hasAchievementCache = false;
    std::map<std::string, UIKitGKAchievement> achievementCache;
    bool showBanner = false;
    // Remembers that signing in took the focus from the player, so that the focus is given back
    // once and only in that case.
    bool authenticationViewShown = false;
    bool achievementsViewShown = false;
    bool leaderboardViewShown = false;
    UIKitViewController* presentedView = nullptr; // owned while shown
};

GameCenterState g_GameCenter;

GameCenterState& State()
{
    if (!g_GameCenter.created)
    {
        g_GameCenter.created = true;
        g_GameCenter.available = UIKitGameKitAvailable();
    }
    return g_GameCenter;
}

bool Authenticated()
{
    // Availability is tested first, so the local player is not asked about on a system without the
    // kit.
    return State().available && UIKitGKLocalPlayerIsAuthenticated();
}

std::string Utf8(ScriptingStringPtr text)
{
    const EngineString utf8 = ScriptingStringToStdString(text);
    return std::string(utf8.data(), utf8.size());
}

// Null for an empty text: the kit gave none.
ScriptingStringPtr NewStringOrNull(const std::string& text)
{
    return text.empty() ? nullptr : ScriptingNewString(text.c_str());
}

ScriptingClassPtr RecordClass(const char* name)
{
    return ScriptingFindClass(kEngineImage, kGameCenterNamespace, name);
}

// A static method of GameCenterPlatform, or a method of a leaderboard handle;
// a method the assembly lacks is not called.
struct ManagedCall
{
    explicit ManagedCall(const char* method, ScriptingObjectPtr target = nullptr)
    {
        // With a target the method is searched in that object's own class, otherwise among the
        // statics of GameCenterPlatform. If the class is not found, the invocation keeps no method
        // and Run does nothing.
        ScriptingClassPtr klass =
            target != nullptr ? ScriptingObjectGetClass(target) : RecordClass("GameCenterPlatform");
        if (klass != nullptr)
            invocation = ScriptingInvocation(klass, method);
        invocation.SetTarget(target);
    }
    void Run()
    {
        if (invocation.GetMethod().method != nullptr)
            InvokeIgnoringException(invocation);
    }
    ScriptingInvocation invocation;
};

void CallWithInt(const char* method, int32_t value)
{
    ManagedCall call(method);
    // Arguments are added in the order of the managed parameters, between the construction of the
    // call and Run.
    call.invocation.AddInt(value);
    call.Run();
}

ScriptingObjectPtr TextureFromPng(const std::vector<uint8_t>& png)
{
    int width = 0, height = 0;
    // Gives null without a graphics device or when no size can be read from the data. The photo
    // loaders then use a placeholder; the achievement images pass the null on.
    if (!GfxDeviceExists() || !UIKitReadPngSize(png.data(), png.size(), width, height))
        return nullptr;
    // The size from the PNG header is used to set up the texture, and the pixels are decoded into
    // it only if that worked.
    Texture2D* texture = NewTexture2D(kAwakeFromLoadCreatedByCode, kMemTexture);
    if (texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, 1, 0))
        LoadImageFromMemory(*texture, png.data(), png.size(), false, false);
    return ScriptingWrapperForObject(texture);
}

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    // Without a graphics device there is no placeholder either, so the image handed to managed
    // code can be null.
    if (!GfxDeviceExists())
        return nullptr;
    Texture2D* texture = NewTexture2D(kAwakeFromLoadCreatedByCode, kMemTexture);
    texture->InitTexture(kPlaceholderSide, kPlaceholderSide, kTexFormatARGB32, 0, 1, 1, 0);
    return ScriptingWrapperForObject(texture);
}

void StoreUserImage(ScriptingObjectPtr image)
{
    GameCenterState& s = State();
    // The old handle is freed before the field is overwritten; its value would be lost otherwise.
    // A null image stores 0.
    ScriptingGCHandleFree(s.userImage);
    s.userImage = image != nullptr ? ScriptingGCHandleNew(image) : 0;
}

// One delivery of profiles: friends or users, with its own photo counter, so
// that two deliveries in flight never count each other's photos.
struct ProfileBatch
{
    bool friends = false;
    // The number of players in the delivery, and so the number of photo completions to wait for.
    int32_t count = 0;
    int32_t photosLoaded = 0;
};

// Sent also when a load failed or brought nobody, so that managed code waiting for the delivery
// still learns that it is over. The friends' signal takes an argument and the users' takes none.
void EndDelivery(bool friends)
{
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallbackNoArgs("TriggerUsersCallbackWrapper");
}

void LoadUserPhoto(const UIKitGKPlayer& player, const std::shared_ptr<ProfileBatch>& batch, int32_t index)
{
    // The completion holds the batch through its shared pointer, since ProcessUsers has long
    // returned when the photos arrive. The index says which managed entry a photo belongs to, as
    // photos may come in any order.
    UIKitGKLoadPhoto(player.playerID,
                     [batch, index](const std::vector<uint8_t>& png, const std::string&)
                     {
                         PostGameCenterMainThreadWork(
                             [batch, index, png]
                             {
                                 ScriptingObjectPtr image = TextureFromPng(png);
                                 // A photo that failed to load is replaced and still counted. If
                                 // it were skipped, the counter would never reach the count and
                                 // the end signal would not come.
                                 if (image == nullptr)
                                     image = CreatePlaceholderUserImage();
                                 ManagedCall call(batch->friends ? "SetFriendImage" : "SetUserImage");
                                 call.invocation.AddObject(image);
                                 call.invocation.AddInt(index);
                                 call.Run();
                                 // With three players the third completion sends the signal,
                                 // whichever index it has. The counter needs no lock because this
                                 // runs on the main thread only.
                                 if (++batch->photosLoaded == batch->count)
                                     EndDelivery(batch->friends);
                             });
                     });
}

// isFriend answers for each player.
void ProcessUsers(const std::vector<UIKitGKPlayer>& players, bool friends,
                  const std::set<std::string>* friendIDs)
{
    // A delivery takes three steps: the managed list is cleared with the new count, each player is
    // set at its index with a placeholder, and the photos follow one by one. The last photo ends
    // the delivery.
    auto batch = std::make_shared<ProfileBatch>();
    batch->friends = friends;
    batch->count = int32_t(players.size());
    CallWithInt(friends ? "ClearFriends" : "ClearUsers", batch->count);
    // One placeholder is shared by all the records of this delivery until their own photos replace
    // it.
    ScriptingObjectPtr placeholder = batch->count > 0 ? CreatePlaceholderUserImage() : nullptr;
    for (int32_t i = 0; i < batch->count; ++i)
    {
        const UIKitGKPlayer& player = players[size_t(i)];
        // In a friends delivery everyone is a friend. Otherwise the ID set decides if there is
        // one, and the player's own flag only without it. With players A and B and the set {B}, A
        // gets 0 and B gets 1.
        const bool isFriend =
            friends || (friendIDs != nullptr ? friendIDs->count(player.playerID) != 0 : player.isFriend);
        GameCenterUserRecord record{NewStringOrNull(player.alias), NewStringOrNull(player.playerID),
                                    isFriend ? 1 : 0, placeholder};
        ManagedCall call(friends ? "SetFriends" : "SetUser");
        call.invocation.AddStruct(&record);
        call.invocation.AddInt(i);
        call.Run();
        LoadUserPhoto(player, batch, i);
    }
    // Without players no photo completion will ever run, so the end signal has to be sent from
    // here.
    if (batch->count == 0)
        EndDelivery(friends);
}

void LoadUserIds(const std::vector<std::string>& identifiers, bool friends)
{
    // Nothing to look up: the delivery ends at once and the kit is not asked.
    if (identifiers.empty())
    {
        EndDelivery(friends);
        return;
    }
    UIKitGKLoadPlayers(
        identifiers,
        [friends](const std::vector<UIKitGKPlayer>& players, const std::string& error)
        {
            PostGameCenterMainThreadWork(
                [friends, players, error]
                {
                    // An error and an empty answer are treated alike: the managed list is not
                    // cleared, and only the end signal goes out.
                    if (!error.empty() || players.empty())
                    {
                        EndDelivery(friends);
                        return;
                    }
                    if (friends)
                    {
                        ProcessUsers(players, true, nullptr);
                        return;
                    }
                    // The friend list tells who among the users is a friend.
                    UIKitGKLoadFriendPlayers(
                        [players](const std::vector<UIKitGKPlayer>& friendPlayers, const std::string&)
                        {
                            PostGameCenterMainThreadWork(
                                [players, friendPlayers]
                                {
                                    // The error text of the friend request is not looked at. If
                                    // the list comes back empty, the set is empty too and every
                                    // user is delivered as not being a friend.
                                    std::set<std::string> ids;
                                    for (const UIKitGKPlayer& p : friendPlayers)
                                        if (!p.playerID.empty())
                                            ids.insert(p.playerID);
                                    ProcessUsers(players, false, &ids);
                                });
                        });
                });
        });
}

std::vector<std::string> StringList(ScriptingArrayPtr array)
{
    std::vector<std::string> list;
    const uint32_t count = ScriptingArrayLength(array);
    for (uint32_t i = 0; i < count; ++i)
        list.push_back(Utf8(ScriptingArrayGetString(array, i)));
    return list;
}

GameCenterScoreRecord ScoreRecord(const UIKitGKScore& score)
{
    // The 64-bit score travels as two 32-bit halves, low half first. 4294967301, which is 2^32 +
    // 5, becomes low 5 and high 1; a score of -1 becomes -1 in both. Going through the unsigned
    // type makes the shift bring in zeros instead of copies of the sign.
    const uint64_t value = uint64_t(score.value);
    return GameCenterScoreRecord{NewStringOrNull(score.leaderboardIdentifier),
                                 int32_t(uint32_t(value & 0xFFFFFFFFu)),
                                 int32_t(uint32_t(value >> 32)),
                                 score.date,
                                 NewStringOrNull(score.formattedValue),
                                 NewStringOrNull(score.playerID),
                                 score.rank};
}

ScriptingArrayPtr ScoreArray(const std::vector<UIKitGKScore>& scores)
{
    ScriptingClassPtr klass = RecordClass("GcScoreData");
    if (klass == nullptr)
        return nullptr;
    // The elements are written straight into the array's memory as native records, so
    // GameCenterScoreRecord must have the same layout as the managed GcScoreData. Changing one
    // means changing the other.
    ScriptingArrayPtr array =
        ScriptingNewArray(klass, int32_t(sizeof(GameCenterScoreRecord)), uint32_t(scores.size()));
    for (size_t i = 0; i < scores.size(); ++i)
        ScriptingArrayElements<GameCenterScoreRecord>(array)[i] = ScoreRecord(scores[i]);
    return array;
}

// The state one GcLeaderboard's loads share with their completions: once the
// handle is disposed (or loads again), a late completion finds it dead and
// delivers nothing.
struct LeaderboardOwner
{
    // Leads a completion back to the managed leaderboard. It is freed by FreeNative, so it may be
    // used only while alive is true.
    ScriptingGCHandle handle = 0;
    // Read and cleared on the main thread only, which is why a plain bool is enough.
    bool alive = true;
};

struct GcLeaderboardNative
{
    // Dies with the managed handle's loader, while the owner is shared and lasts until the last
    // completion has let go of it.
    UIKitGKLeaderboard leaderboard;
    std::shared_ptr<LeaderboardOwner> owner;
};

// Serves two kinds of request. A null owner means the platform-wide load, whose scores go to one
// static callback; with an owner the results are set on that managed leaderboard.
void LoadScores(UIKitGKLeaderboard& leaderboard, std::shared_ptr<LeaderboardOwner> owner)
{
    leaderboard.LoadScores(
        [owner](const UIKitGKScores& result, const std::string& error)
        {
            // Result and error are captured by value, because the references the kit passes need
            // not outlive its callback.
            PostGameCenterMainThreadWork(
                [owner, result, error]
                {
                    if (!error.empty())
                        ConsolePrintf("Failed to load scores %s\n", error.c_str());
                    else
                        for (size_t i = 0; i < result.scores.size(); ++i)
                            ConsolePrintf("Nr %d: %s - %s - %u\n", int(i), result.scores[i].playerID.c_str(),
                                          result.scores[i].formattedValue.c_str(), result.scores[i].date);
                    if (owner == nullptr)
                    {
                        // Here a failure is delivered as an array without elements, so the
                        // callback runs in both cases.
                        ManagedCall call("ScoreLoaderCallbackWrapper");
                        call.invocation.AddArray(
                            ScoreArray(error.empty() ? result.scores : std::vector<UIKitGKScore>()));
                        call.Run();
                        return;
                    }
                    // Has to come before the handle is used below: a disposed leaderboard has
                    // already freed it. Dispose runs on the main thread too, so the flag cannot
                    // change between this test and the calls that follow.
                    if (!owner->alive)
                        return;
                    if (!error.empty())
                    {
                        // After an error the leaderboard keeps the values it had; only the 0 tells
                        // managed code about the failure.
                        QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
                        return;
                    }
                    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(owner->handle);
                    ManagedCall scores("SetScores", target);
                    scores.invocation.AddArray(ScoreArray(result.scores));
                    scores.Run();
                    // A player without a score on this leaderboard has none to report, and the
                    // managed local score is then left as it is.
                    if (result.hasLocalPlayerScore)
                    {
                        GameCenterScoreRecord local = ScoreRecord(result.localPlayerScore);
                        ManagedCall call("SetLocalScore", target);
                        call.invocation.AddStruct(&local);
                        call.Run();
                    }
                    ManagedCall range("SetMaxRange", target);
                    range.invocation.AddInt(result.maxRange);
                    range.Run();
                    ManagedCall title("SetTitle", target);
                    title.invocation.AddString(result.title.c_str());
                    title.Run();
                    // Comes last, so that scores, range and title are in place when managed code
                    // hears of the success.
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
                });
        });
}

// The native loader's address lives in the handle's first field.
GcLeaderboardNative*& NativeOf(ScriptingObjectPtr self)
{
    // Returns a reference, so that callers can both read the pointer and replace it. The field
    // must start 16 bytes into the object: putting another field before it in the managed class
    // would make this read and overwrite the wrong memory.
    return *reinterpret_cast<GcLeaderboardNative**>(reinterpret_cast<char*>(self) + 16);
}

void FreeNative(ScriptingObjectPtr self)
{
    GcLeaderboardNative*& native = NativeOf(self);
    if (native == nullptr)
        return;
    // The flag is cleared first, through the shared owner. Completions in flight hold that owner
    // and not the loader, so after the delete they can still read the flag and stop.
    native->owner->alive = false;
    ScriptingGCHandleFree(native->owner->handle);
    delete native;
    // Clearing the managed field makes a second call return early instead of deleting again.
    native = nullptr;
}

GcLeaderboardNative* NewNative(ScriptingObjectPtr self)
{
    // A handle that loads again lets go of its previous loader.
    FreeNative(self);
    auto* native = new GcLeaderboardNative;
    native->owner = std::make_shared<LeaderboardOwner>();
    // Lets a completion find the managed object again later; each loader has one such handle,
    // which FreeNative gives back.
    native->owner->handle = ScriptingGCHandleNew(self);
    NativeOf(self) = native;
    return native;
}

void ReportSingleAchievement(const UIKitGKAchievement& achievement)
{
    // The managed callback gets 1 when the kit reported no error and 0 otherwise.
    UIKitGKReportAchievement(
        achievement,
        [](const std::string& error)
        {
            PostGameCenterMainThreadWork(
                [error] { QueueGameCenterCallback("ProgressCallbackWrapper", error.empty() ? 1 : 0); });
        });
}

// Sends progress to the kit only when it goes beyond what the cache knows. It expects a filled
// cache; an identifier missing from it counts as an achievement without progress so far.
void ReportProgressWithCache(double progress, const std::string& identifier)
{
    GameCenterState& s = State();
    auto it = s.achievementCache.find(identifier);
    bool report = true;
    if (it != s.achievementCache.end())
    {
        // With 40 in the cache, a progress of 30 or 40 is dropped and 60 is reported and
        // remembered. Once the cache holds 100 nothing more is sent.
        if (it->second.percentComplete >= 100.0 || progress <= it->second.percentComplete)
            report = false;
        else
        {
            // The banner choice is taken at the time of the report, so changing the setting later
            // affects only later reports.
            it->second.showsCompletionBanner = s.showBanner;
            it->second.percentComplete = progress;
        }
    }
    else
    {
        UIKitGKAchievement achievement;
        achievement.identifier = identifier;
        achievement.percentComplete = progress;
        achievement.showsCompletionBanner = s.showBanner;
        // The iterator has to point at the new entry now, because the report below reads the
        // achievement through it.
        it = s.achievementCache.emplace(identifier, achievement).first;
    }
    if (report)
        ReportSingleAchievement(it->second);
    else
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
}

void ShowGameCenterView(bool achievements)
{
    GameCenterState& s = State();
    // One view at a time: a second request while one is shown is ignored, which also keeps the
    // owned pointer from being overwritten.
    if (!s.available || s.presentedView != nullptr)
        return;
    UIKitViewController* root = TavroGetShell().GetRootViewController();
    // Owned by the state until GameCenterViewControllerDidFinish deletes it. The root controller
    // is only told about it and does not own it.
    s.presentedView = new UIKitViewController;
    if (root != nullptr)
        root->SetPresentedViewController(s.presentedView);
    (achievements ? s.achievementsViewShown : s.leaderboardViewShown) = true;
    // Taken away while the view covers the game; GameCenterViewControllerDidFinish gives it back.
    SetPlayerFocus(false);
}
} // namespace

void GameCenterPlatform_Internal_Authenticate()
{
    if (!State().available)
    {
        // Both early answers call managed code directly, before this function returns, whereas the
        // answers after a sign-in come later through the queue.
        CallWithInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (Authenticated())
    {
        CallWithInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    UIKitGKAuthenticate(
        [](bool needsView, const std::string&)
        {
            PostGameCenterMainThreadWork(
                [needsView]
                {
                    GameCenterState& s = State();
                    if (needsView)
                    {
                        // Must be set before the nested call, so that the later answer without a
                        // view knows that it has to give the focus back.
                        s.authenticationViewShown = true;
                        SetPlayerFocus(false);
                        // The player signs in on the view; the kit then calls
                        // the handler again, without one.
                        GameCenterPlatform_Internal_Authenticate();
                        return;
                    }
                    // The focus returns whether or not the sign-in worked, so this comes before
                    // the test of the result.
                    if (s.authenticationViewShown)
                    {
                        SetPlayerFocus(true);
                        s.authenticationViewShown = false;
                    }
                    if (!UIKitGKLocalPlayerIsAuthenticated())
                    {
                        QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
                        return;
                    }
                    // Success is signalled only after the photo request has ended, so that the
                    // user image is already stored when managed code asks for it. A missing photo
                    // does not make the sign-in fail; the placeholder takes its place.
                    UIKitGKLoadPhoto(UIKitGKLocalPlayer().playerID,
                                     [](const std::vector<uint8_t>& png, const std::string&)
                                     {
                                         PostGameCenterMainThreadWork(
                                             [png]
                                             {
                                                 ScriptingObjectPtr image = TextureFromPng(png);
                                                 StoreUserImage(
                                                     image != nullptr ? image : CreatePlaceholderUserImage());
                                                 QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                                             });
                                     });
                });
        });
}

int32_t GameCenterPlatform_Internal_Authenticated()
{
    return Authenticated() ? 1 : 0;
}

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    // An empty text, never null, when the kit is not available.
    return ScriptingNewString(State().available ? UIKitGKLocalPlayer().alias.c_str() : "");
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return ScriptingNewString(State().available ? UIKitGKLocalPlayer().playerID.c_str() : "");
}

int32_t GameCenterPlatform_Internal_Underage()
{
    return State().available && UIKitGKLocalPlayerIsUnderage() ? 1 : 0;
}

ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    GameCenterState& s = State();
    // The stored image counts only while the player is signed in. Otherwise, or when nothing is
    // stored, a new placeholder is made and stored over whatever was there.
    if (Authenticated())
        if (ScriptingObjectPtr image = ScriptingGCHandleGetTarget(s.userImage))
            return image;
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    StoreUserImage(placeholder);
    return placeholder;
}

void GameCenterPlatform_Internal_LoadFriends()
{
    // This answer is a direct call with 0, so it arrives before the managed call that asked for
    // the friends has returned.
    if (!Authenticated())
    {
        // The managed platform has no "FriendsCallbackWrapper"; the friends'
        // own end signal says that nothing came.
        CallWithInt("TriggerFriendsCallbackWrapper", 0);
        return;
    }
    UIKitGKLoadFriendPlayers(
        [](const std::vector<UIKitGKPlayer>& players, const std::string& error)
        {
            PostGameCenterMainThreadWork(
                [players, error]
                {
                    if (!error.empty())
                        EndDelivery(true);
                    else
                        ProcessUsers(players, true, nullptr);
                });
        });
}

void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs)
{
    // The managed array is turned into native strings first, because the completions run after
    // this call is over.
    LoadUserIds(StringList(userIDs), false);
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    UIKitGKLoadAchievementDescriptions(
        [](const std::vector<UIKitGKAchievementDescription>& descriptions, const std::string& error)
        {
            PostGameCenterMainThreadWork(
                [descriptions, error]
                {
                    if (!error.empty())
                    {
                        ConsolePrintf("Failed to load achievement descriptions %s\n", error.c_str());
                        QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                        QueueGameCenterCallbackNoArgs("TriggerAchievementDescriptionCallback");
                        return;
                    }
                    const int32_t count = int32_t(descriptions.size());
                    // Called directly and not queued: the SetAchievementDescription calls below
                    // run at once, and a clear that arrived after them would wipe what they set.
                    CallWithInt("ClearAchievementDescriptions", count);
                    // No descriptions means no image completions, so nothing further down would
                    // ever send the end signal.
                    if (count == 0)
                    {
                        QueueGameCenterCallbackNoArgs("TriggerAchievementDescriptionCallback");
                        return;
                    }
                    // Shared by all the image completions of this request. A second request has
                    // its own counter, so the two cannot end each other early.
                    auto loaded = std::make_shared<int32_t>(0);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const UIKitGKAchievementDescription& d = descriptions[size_t(i)];
                        // The image stays null in the record and follows by index once it is
                        // loaded.
                        GameCenterAchievementDescriptionRecord record{
                            NewStringOrNull(d.identifier),
                            NewStringOrNull(d.title),
                            nullptr,
                            NewStringOrNull(d.achievedDescription),
                            NewStringOrNull(d.unachievedDescription),
                            d.hidden ? 1 : 0,
                            d.maximumPoints};
                        ManagedCall call("SetAchievementDescription");
                        call.invocation.AddStruct(&record);
                        call.invocation.AddInt(i);
                        call.Run();
                        UIKitGKLoadDescriptionImage(
                            d.identifier,
                            [loaded, count, i](const std::vector<uint8_t>& png, const std::string& imageError)
                            {
                                PostGameCenterMainThreadWork(
                                    [loaded, count, i, png, imageError]
                                    {
                                        // After an image error the entry keeps its null image, but
                                        // it is still counted below, so that the end signal comes
                                        // in any case.
                                        if (imageError.empty())
                                        {
                                            ManagedCall image("SetAchievementDescriptionImage");
                                            image.invocation.AddObject(TextureFromPng(png));
                                            image.invocation.AddInt(i);
                                            image.Run();
                                        }
                                        if (++*loaded == count)
                                            QueueGameCenterCallbackNoArgs(
                                                "TriggerAchievementDescriptionCallback");
                                    });
                            });
                    }
                });
        });
}

namespace
{
// Loads the achievements; then runs next (main thread) with them, or, after
// an error, only reports it.
void LoadAchievementsThen(
    std::function<void(const std::vector<UIKitGKAchievement>&, const std::string&)> next)
{
    // The continuation runs in both cases and receives the error text, so it has to test that
    // before it relies on the list.
    UIKitGKLoadAchievements(
        [next](const std::vector<UIKitGKAchievement>& achievements, const std::string& error)
        { PostGameCenterMainThreadWork([next, achievements, error] { next(achievements, error); }); });
}

void FillCache(const std::vector<UIKitGKAchievement>& achievements)
{
    GameCenterState& s = State();
    // The whole cache is replaced, so what it held before is gone. Entries are keyed by
    // identifier, and of two with the same one the later stays.
    s.achievementCache.clear();
    for (const UIKitGKAchievement& a : achievements)
        s.achievementCache[a.identifier] = a;
    // Set for an empty list too: it says that the kit has answered, not that there is something in
    // the map.
    s.hasAchievementCache = true;
}
} // namespace

void GameCenterPlatform_Internal_LoadAchievements()
{
    LoadAchievementsThen(
        [](const std::vector<UIKitGKAchievement>& achievements, const std::string& error)
        {
            ScriptingClassPtr klass = RecordClass("GcAchievementData");
            if (!error.empty())
            {
                ConsolePrintf("Failed to load achievements %s\n", error.c_str());
                ManagedCall call("AchievementCallbackWrapper");
                // An array of length 0 tells managed code that nothing came. The cache is left as
                // it was, since FillCache is not reached.
                call.invocation.AddArray(
                    klass != nullptr
                        ? ScriptingNewArray(klass, int32_t(sizeof(GameCenterAchievementRecord)), 0)
                        : nullptr);
                call.Run();
                return;
            }
            // Loading the list also refreshes the cache, so progress reports that follow need no
            // load of their own.
            FillCache(achievements);
            ScriptingArrayPtr array =
                klass != nullptr ? ScriptingNewArray(klass, int32_t(sizeof(GameCenterAchievementRecord)),
                                                     uint32_t(achievements.size()))
                                 : nullptr;
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const UIKitGKAchievement& a = achievements[i];
                ConsolePrintf("Nr %d: %s - %d - %u\n", int(i), a.identifier.c_str(), a.completed ? 1 : 0,
                              a.lastReportedDate);
                // If the assembly lacks the record class there is no array to fill. The
                // achievements are still logged, and the callback receives null.
                if (array != nullptr)
                    ScriptingArrayElements<GameCenterAchievementRecord>(array)[i] =
                        GameCenterAchievementRecord{NewStringOrNull(a.identifier), a.percentComplete,
                                                    a.completed ? 1 : 0, a.hidden ? 1 : 0,
                                                    a.lastReportedDate};
            }
            ManagedCall call("AchievementCallbackWrapper");
            call.invocation.AddArray(array);
            call.Run();
        });
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr identifier, double progress)
{
    // Copied into native text before any load starts, because the completion needs the identifier
    // after this call has returned.
    const std::string id = Utf8(identifier);
    if (State().hasAchievementCache)
    {
        ReportProgressWithCache(progress, id);
        return;
    }
    LoadAchievementsThen(
        [id, progress](const std::vector<UIKitGKAchievement>& achievements, const std::string& error)
        {
            if (!error.empty())
                return;
            // Two reports made before the first load ended each start a load. The second
            // completion finds the cache filled and leaves it alone; filling it again would drop
            // the progress that the first one has just recorded.
            if (!State().hasAchievementCache)
                FillCache(achievements);
            ReportProgressWithCache(progress, id);
        });
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr leaderboard)
{
    UIKitGKReportScore(Utf8(leaderboard), score,
                       [](const std::string& error)
                       {
                           PostGameCenterMainThreadWork(
                               [error]
                               { QueueGameCenterCallback("ScoreCallbackWrapper", error.empty() ? 1 : 0); });
                       });
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr leaderboard)
{
    // The top score of all time: rank 1, one entry. The completion keeps
    // what it needs of the loader.
    UIKitGKLeaderboard loader;
    loader.query.identifier = Utf8(leaderboard);
    loader.query.timeScope = 2;
    loader.query.rangeStart = 1;
    loader.query.rangeLength = 1;
    // No managed leaderboard belongs to this load, hence the null owner. The loader is a local
    // object that ends with this call.
    LoadScores(loader, nullptr);
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    ShowGameCenterView(true);
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    ShowGameCenterView(false);
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr, int32_t)
{
    ShowGameCenterView(false);
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    UIKitGKResetAchievements(
        [](const std::string& error)
        {
            PostGameCenterMainThreadWork(
                [error]
                { QueueGameCenterCallback("TriggerResetAchievementCallback", error.empty() ? 1 : 0); });
        });
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(int32_t value)
{
    // Only remembered here; it is copied into an achievement when its progress is reported.
    State().showBanner = value != 0;
}

void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr leaderboard, int32_t from,
                                       int32_t count, int32_t playerScope, int32_t timeScope)
{
    if (self == nullptr)
        return;
    // A fresh loader for each load. An answer still under way for the previous one finds its owner
    // dead and is dropped, so old scores cannot overwrite new ones.
    GcLeaderboardNative* native = NewNative(self);
    native->leaderboard.query.identifier = Utf8(leaderboard);
    native->leaderboard.query.timeScope = timeScope;
    native->leaderboard.query.playerScope = playerScope;
    native->leaderboard.query.rangeStart = from;
    native->leaderboard.query.rangeLength = count;
    LoadScores(native->leaderboard, native->owner);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr leaderboard,
                                                int32_t timeScope, ScriptingArrayPtr userIDs)
{
    if (self == nullptr)
        return;
    GcLeaderboardNative* native = NewNative(self);
    // The completion below captures the loader as a bare pointer, which does not keep it alive.
    // The owner is captured beside it to tell whether that pointer may still be used.
    std::shared_ptr<LeaderboardOwner> owner = native->owner;
    const std::string identifier = Utf8(leaderboard);
    if (!UIKitGameKitAvailable())
    {
        // No kit to ask about the players: the leaderboard takes the IDs as given.
        UIKitGKLeaderboardQuery& query = native->leaderboard.query;
        query.identifier = identifier;
        query.timeScope = timeScope;
        query.playerScope = 0;
        query.rangeStart = 1;
        query.rangeLength = 10;
        query.playerIDs = StringList(userIDs);
        LoadScores(native->leaderboard, native->owner);
        return;
    }
    // The players are loaded first; the leaderboard is made for those the kit
    // knows, or for everyone when it could not load them.
    UIKitGKLoadPlayers(StringList(userIDs),
                       [native, owner, identifier, timeScope](const std::vector<UIKitGKPlayer>& players,
                                                              const std::string& error)
                       {
                           // Only the IDs are carried over to the main thread; the rest of the
                           // player data is not needed for the query.
                           std::vector<std::string> ids;
                           for (const UIKitGKPlayer& player : players)
                               ids.push_back(player.playerID);
                           PostGameCenterMainThreadWork(
                               [native, owner, identifier, timeScope, ids, error]
                               {
                                   // Must stay ahead of the first use of native: if the handle was
                                   // disposed or loaded again in the meantime, the loader has been
                                   // deleted. Creation and deletion happen on the main thread as
                                   // well, so the answer holds for the rest of this block.
                                   if (!owner->alive)
                                       return;
                                   UIKitGKLeaderboardQuery& query = native->leaderboard.query;
                                   // After an error the ID list stays empty and the load goes on
                                   // with the other settings, so the request still ends in scores
                                   // or in a reported failure.
                                   if (!error.empty())
                                       ConsolePrintf("Failed to init leaderboard with player ids %s\n",
                                                     error.c_str());
                                   else
                                       query.playerIDs = ids;
                                   query.identifier = identifier;
                                   query.timeScope = timeScope;
                                   query.playerScope = 0;
                                   query.rangeStart = 1;
                                   query.rangeLength = 10;
                                   LoadScores(native->leaderboard, native->owner);
                               });
                       });
}

int32_t GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    // A handle that never loaded, or was disposed, has no loader and counts as not loading.
    GcLeaderboardNative* native = self != nullptr ? NativeOf(self) : nullptr;
    return native != nullptr && native->leaderboard.IsLoading() ? 1 : 0;
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    // May be called more than once: after the first time the loader field is null and FreeNative
    // returns at once.
    if (self != nullptr)
        FreeNative(self);
}

bool IsGameCenterViewShown()
{
    // Reads the global directly and not through State(), so that asking about the view does not
    // make the first query to the kit.
    return g_GameCenter.presentedView != nullptr;
}

void GameCenterViewControllerDidFinish()
{
    GameCenterState& s = State();
    // Without a view of ours there is nothing to close, and the focus is left alone.
    if (s.presentedView == nullptr)
        return;
    UIKitViewController* root = TavroGetShell().GetRootViewController();
    // The root is detached only if it still presents this view, since it may have moved on to
    // another. This comes before the delete, so that it does not keep a pointer to a dead
    // controller.
    if (root != nullptr && root->PresentedViewController() == s.presentedView)
        root->SetPresentedViewController(nullptr);
    delete s.presentedView;
    s.presentedView = nullptr;
    s.achievementsViewShown = s.leaderboardViewShown = false;
    SetPlayerFocus(true);
}

void ResetGameCenterForTesting()
{
    // Handle and view are owned by the state, so they are released before it is overwritten; plain
    // assignment would lose them.
    ScriptingGCHandleFree(g_GameCenter.userImage);
    delete g_GameCenter.presentedView;
    // Also clears created, so the next State() call asks the kit again whether it is available.
    g_GameCenter = GameCenterState{};
}

// Ties each managed method to its native function by its full name. The name spells out class,
// method and parameter types and has to follow the managed declaration exactly.
void RegisterGameCenterNatives()
{
    struct Row
    {
        const char* name;
        const void* function;
    };
// The cast drops the function's type, so the compiler cannot compare the parameters with those in
// the name; they must be kept in step by hand. The GcLeaderboard functions take the object itself
// as an extra first parameter, and a System.Boolean arrives as an int32_t.
#define TAVRO_GC_ROW(name, function)                                                                         \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&function)                                                       \
    }
    static const Row kRows[] = {
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()",
                     GameCenterPlatform_Internal_Authenticate),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
                     GameCenterPlatform_Internal_Authenticated),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()",
                     GameCenterPlatform_Internal_UserName),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()",
                     GameCenterPlatform_Internal_UserID),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()",
                     GameCenterPlatform_Internal_Underage),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                     GameCenterPlatform_Internal_UserImage),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()",
                     GameCenterPlatform_Internal_LoadFriends),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_"
                     "LoadAchievementDescriptions()",
                     GameCenterPlatform_Internal_LoadAchievementDescriptions),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()",
                     GameCenterPlatform_Internal_LoadAchievements),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System."
            "String,System.Double)",
            GameCenterPlatform_Internal_ReportProgress),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,"
            "System.String)",
            GameCenterPlatform_Internal_ReportScore),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)",
            GameCenterPlatform_Internal_LoadScores),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()",
            GameCenterPlatform_Internal_ShowAchievementsUI),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()",
            GameCenterPlatform_Internal_ShowLeaderboardUI),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI("
            "System.String,System.Int32)",
            GameCenterPlatform_Internal_ShowSpecificLeaderboardUI),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])",
            GameCenterPlatform_Internal_LoadUsers),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()",
            GameCenterPlatform_Internal_ResetAllAchievements),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_"
                     "ShowDefaultAchievementBanner("
                     "System.Boolean)",
                     GameCenterPlatform_Internal_ShowDefaultAchievementBanner),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System."
            "Int32,System.Int32,System.Int32,System.Int32)",
            GcLeaderboard_Internal_LoadScores),
        TAVRO_GC_ROW(
            "TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System."
            "String,System.Int32,System.String[])",
            GcLeaderboard_Internal_LoadScoresWithUsers),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
                     GcLeaderboard_Loading),
        TAVRO_GC_ROW("TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()",
                     GcLeaderboard_Dispose),
    };
#undef TAVRO_GC_ROW
    for (const Row& row : kRows)
        ScriptingAddInternalCall(row.name, row.function);
}
