/*
 * Plays a game network from a JSON fixture, which is checked, parsed into a Fixture and then
 * shared read-only. An operation with a completion first picks up the current fixture and returns
 * without calling back when there is none. Otherwise it gives a worker thread the fixture pointer
 * and copies of the arguments it needs, and the completion runs on that thread. Kit holds the
 * shared state under one mutex that is not recursive, so helpers that lock it must be called
 * without it. Threads stay in the kit until UIKitGameKitWaitForCompletions joins them.
 */
#include "platform/uikit/UIKitGameKit.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIKitFiles.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
using nlohmann::json;

// The error texts in ParseFixture and List spell these limits out (1 MiB, 16 levels, 1000
// entries), so a changed limit needs its text changed too.
constexpr size_t kMaxFixtureBytes = 1u << 20;
constexpr int kMaxFixtureDepth = 16;
constexpr size_t kMaxPictureBytes = 16u << 20;
constexpr size_t kMaxListEntries = 1000;

// The public player is kept apart from the picture's path and scripted error, so lookups can hand
// out the player alone.
struct FixturePlayer
{
    UIKitGKPlayer player;
    std::string photo;
    std::string photoError;
};

struct FixtureDescription
{
    UIKitGKAchievementDescription description;
    std::string image;
    std::string imageError;
};

struct FixtureLeaderboard
{
    std::string title;
    int32_t maxRange = 0;
    // The local player's score is kept outside the scores, so a load returns it whatever range or
    // players were asked for.
    bool hasLocal = false;
    UIKitGKScore local;
    std::vector<UIKitGKScore> scores;
};

struct Fixture
{
    FixturePlayer local;
    bool underage = false;
    // These defaults hold when the fixture has no localPlayer at all; they match the fallbacks
    // ParseFixture gives to Flag, and the two should stay equal.
    bool authenticates = true;
    bool showsView = false;
    std::vector<FixturePlayer> players;
    std::vector<std::string> friends;
    std::vector<FixtureDescription> descriptions;
    std::vector<UIKitGKAchievement> achievements;
    std::map<std::string, FixtureLeaderboard> leaderboards;
    // Maps an operation's name to its error text. An empty text means the same as no entry.
    std::map<std::string, std::string> errors;
};

// The mutex guards the other fields. A fixture is replaced as a whole and not edited once it is
// here, which lets workers read theirs without the lock.
struct Kit
{
    std::mutex mutex;
    bool checkedEnvironment = false;
    std::shared_ptr<const Fixture> fixture; // null: the kit is missing
    bool authenticated = false;
    bool viewShown = false;
    std::vector<std::string> journal;
    // Finished threads stay here as well, until they are joined.
    std::vector<std::thread> workers;
};

Kit& TheKit()
{
    // Not deleted on purpose of lifetime: destroying a std::thread that was not joined ends the
    // program, and a worker may still use the kit while statics are torn down at exit.
    static Kit* kit = new Kit;
    return *kit;
}

// Nesting of the text's arrays and objects outside strings.
int NestingDepth(const std::string& text)
{
    // Needs only the text, so a document that nests too deep is refused before json::parse builds
    // anything from it. For example, [[{}]] gives 3.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text)
    {
        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Brackets inside a string do not count: ["[["] is 1 deep.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

// A missing key and a null both read as empty text. Any other kind throws, and that fails the
// whole fixture.
std::string Text(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::string();
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

// Only a missing key gives the fallback; null is a wrong kind here and throws, unlike in Text.
bool Flag(const json& object, const char* key, bool fallback)
{
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_boolean())
        throw std::runtime_error(std::string("\"") + key + "\" is not true or false");
    return it->get<bool>();
}

// Reads a number that must fit T exactly when T is integral; for double any JSON number will do,
// so 50 reads as 50.0. A missing key gives the fallback, null throws.
template <class T> T Number(const json& object, const char* key, T fallback)
{
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_number())
        throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    if constexpr (std::is_integral_v<T>)
    {
        // 5.0 is held as floating point and refused here, although its value is whole.
        if (!it->is_number_integer())
            throw std::runtime_error(std::string("\"") + key + "\" is not a whole number");
        // The parser holds non-negative integers as unsigned and negative ones as signed, so each
        // kind gets its own range check. For int32_t, 3000000000 is above 2147483647 and throws
        // here; for uint32_t, -1 goes on to the signed check, is below 0 and throws there.
        if (it->is_number_unsigned())
        {
            const uint64_t v = it->get<uint64_t>();
            if (v > uint64_t(std::numeric_limits<T>::max()))
                throw std::runtime_error(std::string("\"") + key + "\" is out of range");
            return T(v);
        }
        const int64_t v = it->get<int64_t>();
        // The test for v > 0 comes before the cast, since a negative v cast to uint64_t would
        // become huge and be refused by mistake.
        if (v < int64_t(std::numeric_limits<T>::min()) ||
            (v > 0 && uint64_t(v) > uint64_t(std::numeric_limits<T>::max())))
            throw std::runtime_error(std::string("\"") + key + "\" is out of range");
        return T(v);
    }
    else
        return it->get<T>();
}

// Returns a reference into the object, so the parsed document must live as long as the loop over
// the list. A missing key gives a shared empty array, which lets callers loop without a test.
const json& List(const json& object, const char* key)
{
    static const json kEmpty = json::array();
    auto it = object.find(key);
    if (it == object.end())
        return kEmpty;
    if (!it->is_array() || it->size() > kMaxListEntries)
        throw std::runtime_error(std::string("\"") + key + "\" is not a list of at most 1000 entries");
    return *it;
}

// Has to run before the fields are read: a key lookup on a value that is no object finds nothing,
// so a wrong kind would pass as a record full of defaults.
const json& Record(const json& value, const char* what)
{
    if (!value.is_object())
        throw std::runtime_error(std::string(what) + " is not an object");
    return value;
}

// No key is required; an empty object gives a player with an empty ID.
FixturePlayer ReadPlayer(const json& value)
{
    const json& p = Record(value, "a player");
    FixturePlayer player;
    player.player.playerID = Text(p, "playerID");
    player.player.alias = Text(p, "alias");
    player.player.isFriend = Flag(p, "isFriend", false);
    player.photo = Text(p, "photo");
    player.photoError = Text(p, "photoError");
    return player;
}

UIKitGKScore ReadScore(const json& value, const std::string& leaderboard)
{
    const json& s = Record(value, "a score");
    UIKitGKScore score;
    // The identifier comes from the key the leaderboard is listed under, not from the score's own
    // record.
    score.leaderboardIdentifier = leaderboard;
    score.playerID = Text(s, "playerID");
    score.value = Number<int64_t>(s, "value", 0);
    score.date = Number<uint32_t>(s, "date", 0);
    score.formattedValue = Text(s, "formattedValue");
    score.rank = Number<int32_t>(s, "rank", 0);
    return score;
}

// Returns a complete fixture or throws, so a caller does not get one that is half read. Keys it
// does not look up are ignored.
std::shared_ptr<Fixture> ParseFixture(const std::string& text)
{
    if (text.size() > kMaxFixtureBytes)
        throw std::runtime_error("the fixture is larger than 1 MiB");
    if (NestingDepth(text) > kMaxFixtureDepth)
        throw std::runtime_error("the fixture nests deeper than 16 levels");
    const json root = json::parse(text);
    Record(root, "the fixture");
    auto fixture = std::make_shared<Fixture>();
    if (auto it = root.find("localPlayer"); it != root.end())
    {
        // ReadPlayer throws unless the value is an object, so the flags below can be read from it
        // directly.
        fixture->local = ReadPlayer(*it);
        fixture->underage = Flag(*it, "underage", false);
        fixture->authenticates = Flag(*it, "authenticates", true);
        fixture->showsView = Flag(*it, "showsView", false);
    }
    for (const json& p : List(root, "players"))
        fixture->players.push_back(ReadPlayer(p));
    // Friends are bare IDs here. PlayersFor matches them to players when they are asked for, so an
    // ID without a player is accepted at this point.
    for (const json& f : List(root, "friends"))
    {
        if (!f.is_string())
            throw std::runtime_error("a friend is not a player ID");
        fixture->friends.push_back(f.get<std::string>());
    }
    for (const json& value : List(root, "achievementDescriptions"))
    {
        const json& d = Record(value, "an achievement description");
        FixtureDescription description;
        description.description.identifier = Text(d, "identifier");
        description.description.title = Text(d, "title");
        description.description.achievedDescription = Text(d, "achievedDescription");
        description.description.unachievedDescription = Text(d, "unachievedDescription");
        description.description.hidden = Flag(d, "hidden", false);
        description.description.maximumPoints = Number<int32_t>(d, "maximumPoints", 0);
        description.image = Text(d, "image");
        description.imageError = Text(d, "imageError");
        fixture->descriptions.push_back(description);
    }
    for (const json& value : List(root, "achievements"))
    {
        const json& a = Record(value, "an achievement");
        UIKitGKAchievement achievement;
        achievement.identifier = Text(a, "identifier");
        achievement.percentComplete = Number<double>(a, "percentComplete", 0.0);
        achievement.completed = Flag(a, "completed", false);
        achievement.hidden = Flag(a, "hidden", false);
        achievement.lastReportedDate = Number<uint32_t>(a, "lastReportedDate", 0);
        fixture->achievements.push_back(achievement);
    }
    if (auto it = root.find("leaderboards"); it != root.end())
    {
        Record(*it, "\"leaderboards\"");
        // Leaderboards are an object keyed by identifier, which List would refuse, so the limit on
        // entries is applied here.
        if (it->size() > kMaxListEntries)
            throw std::runtime_error("too many leaderboards");
        for (auto board = it->begin(); board != it->end(); ++board)
        {
            const json& b = Record(board.value(), "a leaderboard");
            FixtureLeaderboard leaderboard;
            leaderboard.title = Text(b, "title");
            leaderboard.maxRange = Number<int32_t>(b, "maxRange", 0);
            for (const json& s : List(b, "scores"))
                leaderboard.scores.push_back(ReadScore(s, board.key()));
            if (auto local = b.find("localPlayerScore"); local != b.end())
            {
                leaderboard.hasLocal = true;
                leaderboard.local = ReadScore(*local, board.key());
            }
            fixture->leaderboards[board.key()] = leaderboard;
        }
    }
    if (auto it = root.find("errors"); it != root.end())
    {
        Record(*it, "\"errors\"");
        for (auto error = it->begin(); error != it->end(); ++error)
        {
            if (!error.value().is_string())
                throw std::runtime_error("an error is not a text");
            fixture->errors[error.key()] = error.value().get<std::string>();
        }
    }
    return fixture;
}

// Loads the fixture the environment names, the first time one is needed. The caller holds
// kit.mutex throughout, so a second thread waits for the result instead of finding the kit missing
// during the read.
void CheckEnvironmentLocked(Kit& kit)
{
    if (kit.checkedEnvironment)
        return;
    // Set before the attempt, so a file that fails is reported once and not tried again.
    kit.checkedEnvironment = true;
    const char* path = std::getenv("TAVRO_GAMEKIT_FIXTURE");
    if (path == nullptr || path[0] == '\0')
        return;
    std::string text, reason;
    if (UIKitReadWholeFile(path, kMaxFixtureBytes, text, reason) != UIKitFileRead::kRead)
    {
        UIKitReport("Game kit fixture %s not loaded: %s", path, reason.c_str());
        return;
    }
    try
    {
        // A throw skips the assignment and leaves the fixture null, which is how the kit stays
        // missing.
        kit.fixture = ParseFixture(text);
    }
    catch (const std::exception& failure)
    {
        UIKitReport("Game kit fixture %s not loaded: %s", path, failure.what());
    }
}

// Hands out a share of the fixture. An operation keeps reading the one it started with, even if
// UIKitGameKitLoadFixture replaces it meanwhile.
std::shared_ptr<const Fixture> CurrentFixture()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    CheckEnvironmentLocked(kit);
    return kit.fixture;
}

// Operations call this on the caller's thread before they start the worker, so entries follow the
// order of the calls and not that of the completions. An operation scripted to fail is noted as
// well.
void Note(const std::string& entry)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    kit.journal.push_back(entry);
}

std::string ErrorOf(const Fixture& fixture, const char* operation)
{
    auto it = fixture.errors.find(operation);
    return it != fixture.errors.end() ? it->second : std::string();
}

// Runs the completion on a worker thread of the kit's own.
void Complete(std::function<void()> work)
{
    // The thread may start before this lock is released; work that needs the kit then waits for
    // it. The lock keeps the list whole when completions start further operations from their own
    // threads.
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    kit.workers.emplace_back(std::move(work));
}

// A picture the fixture names; none when it names no file of at most 16 MiB.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::string bytes, reason;
    // The reason is dropped, so an unreadable picture looks to the caller like no picture: empty
    // bytes.
    if (UIKitReadWholeFile(path, kMaxPictureBytes, bytes, reason) != UIKitFileRead::kRead)
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The result follows the order of the identifiers, not that of the fixture. Unknown IDs are
// skipped and repeated ones repeat the player: asking for P1, P9, P1 with only P1 listed gives P1
// twice.
std::vector<UIKitGKPlayer> PlayersFor(const Fixture& fixture, const std::vector<std::string>& identifiers)
{
    std::vector<UIKitGKPlayer> players;
    for (const std::string& id : identifiers)
        for (const FixturePlayer& p : fixture.players)
            if (p.player.playerID == id)
                players.push_back(p.player);
    return players;
}
} // namespace

bool UIKitGameKitAvailable()
{
    // Asking is enough to trigger the one read of the environment.
    return CurrentFixture() != nullptr;
}

// Parses before it takes the lock, then replaces the fixture and clears the state that went with
// the old one. A text that fails still removes the old fixture. An empty text returns true with
// the kit missing, while {} returns true with the kit present and all defaults. The error is
// written only on failure.
bool UIKitGameKitLoadFixture(const std::string& text, std::string& error)
{
    std::shared_ptr<Fixture> fixture;
    if (!text.empty())
    {
        try
        {
            fixture = ParseFixture(text);
        }
        catch (const std::exception& failure)
        {
            error = failure.what();
            fixture = nullptr;
        }
    }
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // Counts as the environment check, so a fixture named there cannot later take the place of
    // this one, or of none.
    kit.checkedEnvironment = true;
    kit.fixture = fixture;
    kit.authenticated = false;
    kit.viewShown = false;
    kit.journal.clear();
    return text.empty() || fixture != nullptr;
}

// Must be called from outside the completions, since a worker cannot join itself.
void UIKitGameKitWaitForCompletions()
{
    Kit& kit = TheKit();
    for (;;)
    {
        // The threads are taken out under the lock but joined without it: a worker may need the
        // mutex to finish, and joining while holding it would deadlock. The outer loop goes round
        // again for workers that completions started in the meantime, and ends when it finds none.
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            workers.swap(kit.workers);
        }
        if (workers.empty())
            return;
        for (std::thread& worker : workers)
            worker.join();
    }
}

std::vector<std::string> UIKitGameKitJournal()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    return kit.journal;
}

bool UIKitGKLocalPlayerIsAuthenticated()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // Does not trigger the environment check. Nothing can be authenticated before an operation has
    // done that, so the answer is false until then.
    return kit.fixture != nullptr && kit.authenticated;
}

UIKitGKPlayer UIKitGKLocalPlayer()
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    // Without a kit this is a player with empty texts, not an error.
    return fixture != nullptr ? fixture->local.player : UIKitGKPlayer{};
}

bool UIKitGKLocalPlayerIsUnderage()
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    return fixture != nullptr && fixture->underage;
}

// Completes once for each call. When the fixture shows a view, the first call completes with
// needsView true and leaves the authenticated state as it was; a second call completes with false
// and settles it.
void UIKitGKAuthenticate(std::function<void(bool needsView, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Note("authenticate");
    Complete(
        [fixture, completion]
        {
            Kit& kit = TheKit();
            bool needsView = false;
            {
                std::lock_guard<std::mutex> lock(kit.mutex);
                // Testing and setting viewShown under one lock means that of two calls at once
                // only one is told to show the view.
                needsView = fixture->showsView && !kit.viewShown;
                kit.viewShown = kit.viewShown || needsView;
                const std::string error = ErrorOf(*fixture, "authenticate");
                // A refusal without an error text completes with false and an empty error, so the
                // caller learns of it from UIKitGKLocalPlayerIsAuthenticated.
                if (!needsView)
                    kit.authenticated = fixture->authenticates && error.empty();
            }
            // Called after the lock is released, so the completion may call the kit again.
            completion(needsView, ErrorOf(*fixture, "authenticate"));
        });
}

void UIKitGKLoadPhoto(
    const std::string& playerID,
    std::function<void(const std::vector<uint8_t>& png, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Note("loadPhoto " + playerID);
    Complete(
        [fixture, playerID, completion]
        {
            // Points into the fixture, which the captured shared pointer keeps alive for as long
            // as the worker runs.
            const FixturePlayer* found =
                playerID == fixture->local.player.playerID ? &fixture->local : nullptr;
            // The search does not stop at a match: a listed player with the local player's ID
            // takes precedence over the local one, and the last of several equal IDs wins.
            for (const FixturePlayer& p : fixture->players)
                if (p.player.playerID == playerID)
                    found = &p;
            if (found == nullptr)
                completion({}, "no such player");
            else if (!found->photoError.empty())
                completion({}, found->photoError);
            else
                completion(found->photo.empty() ? std::vector<uint8_t>() : ReadFile(found->photo), "");
        });
}

void UIKitGKLoadFriendPlayers(
    std::function<void(const std::vector<UIKitGKPlayer>& players, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Note("loadFriends");
    Complete(
        [fixture, completion]
        {
            // The error goes with an empty list, even when the fixture has friends to give.
            const std::string error = ErrorOf(*fixture, "loadFriends");
            completion(error.empty() ? PlayersFor(*fixture, fixture->friends) : std::vector<UIKitGKPlayer>(),
                       error);
        });
}

void UIKitGKLoadPlayers(
    const std::vector<std::string>& identifiers,
    std::function<void(const std::vector<UIKitGKPlayer>& players, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    // Only the number of identifiers is noted, so three of them give "loadPlayers 3".
    Note("loadPlayers " + std::to_string(identifiers.size()));
    Complete(
        [fixture, identifiers, completion]
        {
            const std::string error = ErrorOf(*fixture, "loadPlayers");
            completion(error.empty() ? PlayersFor(*fixture, identifiers) : std::vector<UIKitGKPlayer>(),
                       error);
        });
}

void UIKitGKLoadAchievementDescriptions(
    std::function<void(const std::vector<UIKitGKAchievementDescription>&, const std::string& error)>
        completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Note("loadAchievementDescriptions");
    Complete(
        [fixture, completion]
        {
            std::vector<UIKitGKAchievementDescription> descriptions;
            for (const FixtureDescription& d : fixture->descriptions)
                descriptions.push_back(d.description);
            completion(descriptions, ErrorOf(*fixture, "loadAchievementDescriptions"));
        });
}

// Leaves no entry in the journal, unlike the photo load. The first description with the identifier
// decides.
void UIKitGKLoadDescriptionImage(
    const std::string& identifier,
    std::function<void(const std::vector<uint8_t>& png, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Complete(
        [fixture, identifier, completion]
        {
            for (const FixtureDescription& d : fixture->descriptions)
                if (d.description.identifier == identifier)
                {
                    if (!d.imageError.empty())
                        completion({}, d.imageError);
                    else
                        completion(d.image.empty() ? std::vector<uint8_t>() : ReadFile(d.image), "");
                    // Without this return the completion would run a second time, with "no such
                    // achievement".
                    return;
                }
            completion({}, "no such achievement");
        });
}

void UIKitGKLoadAchievements(
    std::function<void(const std::vector<UIKitGKAchievement>&, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Note("loadAchievements");
    Complete(
        [fixture, completion]
        {
            const std::string error = ErrorOf(*fixture, "loadAchievements");
            // These are the achievements as the fixture lists them; reports and resets made
            // earlier do not show in them.
            completion(error.empty() ? fixture->achievements : std::vector<UIKitGKAchievement>(), error);
        });
}

void UIKitGKReportAchievement(const UIKitGKAchievement& achievement, UIKitGKErrorCompletion completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    char percent[32];
    // %g drops trailing zeros and keeps six significant digits: 50.0 is noted as 50 and 33.333333
    // as 33.3333.
    std::snprintf(percent, sizeof(percent), "%g", achievement.percentComplete);
    Note("reportAchievement " + achievement.identifier + " " + percent +
         (achievement.showsCompletionBanner ? " banner" : ""));
    // The report lives on only in the journal, since the fixture is const.
    Complete([fixture, completion] { completion(ErrorOf(*fixture, "reportAchievement")); });
}

void UIKitGKResetAchievements(UIKitGKErrorCompletion completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    Note("resetAchievements");
    // Changes no achievement; the journal entry is its lasting effect.
    Complete([fixture, completion] { completion(ErrorOf(*fixture, "resetAchievements")); });
}

void UIKitGKReportScore(const std::string& leaderboardIdentifier, int64_t value,
                        UIKitGKErrorCompletion completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    // Noted as identifier, then value: 1200 on board L gives "reportScore L 1200".
    Note("reportScore " + leaderboardIdentifier + " " + std::to_string(value));
    Complete([fixture, completion] { completion(ErrorOf(*fixture, "reportScore")); });
}

bool UIKitGKLeaderboard::IsLoading() const
{
    // A count rather than a flag, so with two loads under way the end of one does not hide the
    // other. Copies of a leaderboard share the counter.
    return m_Loading->load() != 0;
}

void UIKitGKLeaderboard::LoadScores(
    std::function<void(const UIKitGKScores& scores, const std::string& error)> completion)
{
    std::shared_ptr<const Fixture> fixture = CurrentFixture();
    if (fixture == nullptr)
        return;
    // With the default query for L this reads "loadScores L scope 0 time 0 range 1+10 players 0".
    // The two scopes are only noted; the selection below does not use them.
    Note("loadScores " + query.identifier + " scope " + std::to_string(query.playerScope) + " time " +
         std::to_string(query.timeScope) + " range " + std::to_string(query.rangeStart) + "+" +
         std::to_string(query.rangeLength) + " players " + std::to_string(query.playerIDs.size()));
    // Raised before the worker exists, so the count cannot drop before it has risen. It comes
    // after the fixture test, as without a fixture no worker would lower it again.
    m_Loading->fetch_add(1);
    Complete(
        [fixture, q = query, loading = m_Loading, completion]
        {
            UIKitGKScores result;
            const std::string error = ErrorOf(*fixture, "loadScores");
            auto board = fixture->leaderboards.find(q.identifier);
            // An unknown leaderboard is no error: it completes with an empty result and an empty
            // error text.
            if (error.empty() && board != fixture->leaderboards.end())
            {
                const FixtureLeaderboard& b = board->second;
                for (const UIKitGKScore& score : b.scores)
                {
                    // The range is half open: start 1 and length 10 take ranks 1 to 10 and leave
                    // out 11. A score whose record has no rank has rank 0 and falls outside it.
                    const bool inRange =
                        score.rank >= q.rangeStart && score.rank < q.rangeStart + q.rangeLength;
                    // An empty list of players starts as true and lets everyone through; otherwise
                    // one matching ID is enough. Scores that pass keep the fixture's order and are
                    // not sorted by rank.
                    bool wanted = q.playerIDs.empty();
                    for (const std::string& id : q.playerIDs)
                        wanted = wanted || id == score.playerID;
                    if (inRange && wanted)
                        result.scores.push_back(score);
                }
                result.hasLocalPlayerScore = b.hasLocal;
                result.localPlayerScore = b.local;
                result.maxRange = b.maxRange;
                result.title = b.title;
            }
            completion(result, error);
            // Lowered after the completion, so IsLoading is still true when asked from inside it.
            loading->fetch_sub(1);
        });
}
