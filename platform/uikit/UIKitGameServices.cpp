#include "platform/uikit/UIKitGameServices.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitDialogs.h"
#include "platform/uikit/UIKitFiles.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
using Json = nlohmann::ordered_json;

constexpr size_t kMaxStateBytes = 4u << 20;
constexpr size_t kMaxImageBytes = 16u << 20;
constexpr const char* kImagePrefix = "game-services-";

struct Player
{
    std::string id, alias, displayName, photo;
};

struct Description
{
    std::string id, title, achieved, unachieved, image;
    int64_t maxPoints = 0;
    bool hidden = false, replayable = false;
};

struct Progress
{
    std::string id;
    double percent = 0.0;
    bool completed = false;
    int64_t reported = 0; // unix seconds; 0: never
};

struct Entry
{
    std::string player;
    int64_t value = 0;
    int64_t date = 0;
};

struct Board
{
    std::string title;
    std::vector<Entry> scores;
};

struct State
{
    bool available = true, signInAllowed = true, signedIn = false, underage = false, closesViews = true;
    Player local{"G:local", "Player", "Player", ""};
    std::vector<Player> players;
    std::vector<std::string> friends;
    std::vector<Description> descriptions;
    std::vector<Progress> achievements;
    std::map<std::string, Board> leaderboards;
    std::map<std::string, std::string> errors;
};

// The state's readers: a value of the wrong kind is a damaged file.
std::string Text(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

bool Flag(const Json& object, const char* key, bool fallback)
{
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_boolean())
        throw std::runtime_error(std::string("\"") + key + "\" is not true or false");
    return it->get<bool>();
}

int64_t Whole(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)))
        throw std::runtime_error(std::string("\"") + key + "\" is not a whole number");
    return it->get<int64_t>();
}

double Real(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return 0.0;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return it->get<double>();
}

const Json& Record(const Json& value, const char* what)
{
    if (!value.is_object())
        throw std::runtime_error(std::string(what) + " is not an object");
    return value;
}

const Json& ListOf(const Json& object, const char* key)
{
    static const Json kEmpty = Json::array();
    auto it = object.find(key);
    if (it == object.end())
        return kEmpty;
    if (!it->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    return *it;
}

Player ReadPlayer(const Json& value)
{
    const Json& p = Record(value, "a player");
    return Player{Text(p, "player-id"), Text(p, "alias"), Text(p, "display-name"), Text(p, "photo")};
}

State ParseState(const std::string& text)
{
    if (text.size() > kMaxStateBytes)
        throw std::runtime_error("larger than 4 MiB");
    const Json root = Json::parse(text);
    Record(root, "the state");
    State state;
    state.available = Flag(root, "available", true);
    state.signInAllowed = Flag(root, "signInAllowed", true);
    state.signedIn = Flag(root, "signedIn", false) && state.signInAllowed;
    state.underage = Flag(root, "underage", false);
    state.closesViews = Flag(root, "closesViews", true);
    if (auto it = root.find("localPlayer"); it != root.end())
        state.local = ReadPlayer(*it);
    for (const Json& p : ListOf(root, "players"))
        state.players.push_back(ReadPlayer(p));
    for (const Json& f : ListOf(root, "friends"))
    {
        if (!f.is_string())
            throw std::runtime_error("a friend is not a player identifier");
        state.friends.push_back(f.get<std::string>());
    }
    for (const Json& value : ListOf(root, "descriptions"))
    {
        const Json& d = Record(value, "a description");
        Description description;
        description.id = Text(d, "id");
        description.title = Text(d, "title");
        description.achieved = Text(d, "achieved-desc");
        description.unachieved = Text(d, "unachieved-desc");
        description.maxPoints = Whole(d, "max-points");
        description.hidden = Flag(d, "hidden", false);
        description.replayable = Flag(d, "replayable", false);
        description.image = Text(d, "image");
        state.descriptions.push_back(description);
    }
    for (const Json& value : ListOf(root, "achievements"))
    {
        const Json& a = Record(value, "an achievement");
        Progress progress;
        progress.id = Text(a, "id");
        progress.percent = std::clamp(Real(a, "percent-complete"), 0.0, 100.0);
        progress.completed = Flag(a, "completed", progress.percent >= 100.0);
        progress.reported = Whole(a, "last-reported-date");
        state.achievements.push_back(progress);
    }
    if (auto it = root.find("leaderboards"); it != root.end())
    {
        Record(*it, "\"leaderboards\"");
        for (auto board = it->begin(); board != it->end(); ++board)
        {
            const Json& b = Record(board.value(), "a leaderboard");
            Board stored;
            stored.title = Text(b, "title");
            for (const Json& value : ListOf(b, "scores"))
            {
                const Json& s = Record(value, "a score");
                stored.scores.push_back(Entry{Text(s, "player-id"), Whole(s, "value"), Whole(s, "date")});
            }
            state.leaderboards[board.key()] = std::move(stored);
        }
    }
    if (auto it = root.find("errors"); it != root.end())
    {
        Record(*it, "\"errors\"");
        for (auto error = it->begin(); error != it->end(); ++error)
        {
            if (!error.value().is_string())
                throw std::runtime_error("an error is not a text");
            state.errors[error.key()] = error.value().get<std::string>();
        }
    }
    return state;
}

Json WritePlayerState(const Player& p)
{
    Json out = {{"player-id", p.id}, {"alias", p.alias}, {"display-name", p.displayName}};
    if (!p.photo.empty())
        out["photo"] = p.photo;
    return out;
}

Json WriteState(const State& state)
{
    Json root;
    root["available"] = state.available;
    root["signInAllowed"] = state.signInAllowed;
    root["signedIn"] = state.signedIn;
    root["underage"] = state.underage;
    root["closesViews"] = state.closesViews;
    root["localPlayer"] = WritePlayerState(state.local);
    root["players"] = Json::array();
    for (const Player& p : state.players)
        root["players"].push_back(WritePlayerState(p));
    root["friends"] = state.friends;
    root["descriptions"] = Json::array();
    for (const Description& d : state.descriptions)
    {
        Json out = {{"id", d.id},
                    {"title", d.title},
                    {"achieved-desc", d.achieved},
                    {"unachieved-desc", d.unachieved},
                    {"max-points", d.maxPoints},
                    {"hidden", d.hidden},
                    {"replayable", d.replayable}};
        if (!d.image.empty())
            out["image"] = d.image;
        root["descriptions"].push_back(out);
    }
    root["achievements"] = Json::array();
    for (const Progress& a : state.achievements)
        root["achievements"].push_back({{"id", a.id},
                                        {"percent-complete", a.percent},
                                        {"completed", a.completed},
                                        {"last-reported-date", a.reported}});
    root["leaderboards"] = Json::object();
    for (const auto& [id, board] : state.leaderboards)
    {
        Json scores = Json::array();
        for (const Entry& e : board.scores)
            scores.push_back({{"player-id", e.player}, {"value", e.value}, {"date", e.date}});
        root["leaderboards"][id] = {{"title", board.title}, {"scores", scores}};
    }
    root["errors"] = Json::object();
    for (const auto& [call, text] : state.errors)
        root["errors"][call] = text;
    return root;
}

std::string Dump(const Json& value)
{
    // Texts from the file may hold broken UTF-8; the event must still go.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// "yyyy-MM-dd HH:mm:ss +0000", the bridge's date text.
std::string DateText(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm utc
    {
    };
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

int64_t Now()
{
    return int64_t(std::time(nullptr));
}

std::string SafeName(const std::string& identifier)
{
    std::string name;
    for (char c : identifier)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        name.push_back(plain ? c : '_');
    }
    return name.empty() ? std::string("_") : name;
}

struct Bridge
{
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::function<void()>> work;
    bool busy = false, stopping = false;
    std::thread worker;

    bool loaded = false, damaged = false, inMemory = false, overridden = false;
    std::string file;
    State state;
    bool banner = true;
    std::string view;
    std::vector<std::string> calls;

    std::mutex eventMutex;
    UIKitGameServicesEventCallback callback = nullptr;
    bool hold = false;
    std::vector<std::pair<std::string, std::string>> held;

    ~Bridge()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable())
            worker.join();
    }
};

Bridge& TheBridge()
{
    static Bridge bridge;
    return bridge;
}

std::string DefaultFile()
{
    if (const char* path = std::getenv("TAVRO_GAME_SERVICES_FILE"); path != nullptr && *path != '\0')
        return path;
    const std::string library = UIKitGetFolder(kUIKitFolderLibrary);
    return library.empty() ? std::string() : library + "/game-services.json";
}

// Under the bridge's mutex.
void LoadLocked(Bridge& b)
{
    if (b.loaded)
        return;
    b.loaded = true;
    b.damaged = false;
    b.state = State{};
    if (!b.overridden)
        b.file = DefaultFile();
    if (b.file.empty())
        return;
    std::string text, reason;
    const UIKitFileRead read = UIKitReadWholeFile(b.file, kMaxStateBytes, text, reason);
    if (read == UIKitFileRead::kMissing)
        return; // no account data yet
    try
    {
        if (read != UIKitFileRead::kRead)
            throw std::runtime_error(reason);
        b.state = ParseState(text);
    }
    catch (const std::exception& failure)
    {
        UIKitReport("Game services: the state file %s does not read (%s); kept aside, signed out",
                    b.file.c_str(), failure.what());
        std::error_code ignored;
        std::filesystem::rename(b.file, b.file + ".damaged", ignored);
        b.state = State{};
        b.damaged = true;
    }
}

void StoreLocked(const Bridge& b)
{
    if (b.inMemory || b.file.empty())
        return;
    const std::string temporary = b.file + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << WriteState(b.state).dump(2) << '\n';
        out.flush();
        if (!out)
        {
            std::remove(temporary.c_str());
            UIKitReport("Game services: the state file %s could not be written", b.file.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), b.file.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        UIKitReport("Game services: the state file %s could not be replaced", b.file.c_str());
    }
}

void Send(const std::string& event, const std::string& payload)
{
    Bridge& b = TheBridge();
    UIKitGameServicesEventCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(b.eventMutex);
        if (b.hold)
        {
            b.held.emplace_back(event, payload);
            return;
        }
        callback = b.callback;
    }
    if (callback != nullptr)
        callback(kUIKitBridgeHostName, event.c_str(), payload.c_str());
}

void WorkerLoop(Bridge* b)
{
    pthread_setname_np(pthread_self(), "GameServices");
    std::unique_lock<std::mutex> lock(b->mutex);
    for (;;)
    {
        b->wake.wait(lock, [b] { return b->stopping || !b->work.empty(); });
        if (b->work.empty())
            return;
        std::function<void()> job = std::move(b->work.front());
        b->work.pop_front();
        b->busy = true;
        lock.unlock();
        job();
        lock.lock();
        b->busy = false;
        if (b->work.empty())
            b->idle.notify_all();
    }
}

// Journals the call and runs its work on the worker: the work builds the
// event under the state's lock, and the event goes after the lock is left.
void Post(std::string call, std::function<std::pair<std::string, Json>(Bridge&)> work)
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!call.empty())
        b.calls.push_back(std::move(call));
    b.work.push_back(
        [work]
        {
            Bridge& bridge = TheBridge();
            std::pair<std::string, Json> event;
            {
                std::lock_guard<std::mutex> inner(bridge.mutex);
                LoadLocked(bridge);
                event = work(bridge);
            }
            if (!event.first.empty())
                Send(event.first, Dump(event.second));
        });
    if (!b.worker.joinable())
        b.worker = std::thread(WorkerLoop, &b);
    b.wake.notify_one();
}

std::string CallText(const char* text)
{
    return text != nullptr ? text : "";
}

const std::string* ErrorFor(const State& state, const char* call)
{
    auto it = state.errors.find(call);
    return it != state.errors.end() ? &it->second : nullptr;
}

void PutError(Json& payload, const std::string& error)
{
    if (!error.empty())
        payload["error"] = error;
}

// A request text as an object; none when it is no JSON object.
bool ReadRequest(const char* text, Json& request)
{
    request = Json::parse(CallText(text), nullptr, false);
    return !request.is_discarded() && request.is_object();
}

std::string RequestText(const Json& request, const char* key)
{
    auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t RequestNumber(const Json& request, const char* key, int64_t fallback)
{
    auto it = request.find(key);
    if (it == request.end() || !it->is_number())
        return fallback;
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return fallback;
    return int64_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

constexpr const char* kUnreadableRequest = "The request could not be read.";
constexpr const char* kNotSignedIn = "The local player has not been authenticated.";
constexpr const char* kSignInRefused = "The player did not sign in.";
constexpr const char* kUnknownAchievement = "No achievement has that identifier.";
constexpr const char* kNoProgress = "The progress is not a number.";

const Player* FindPlayer(const State& state, const std::string& id)
{
    if (id == state.local.id)
        return &state.local;
    for (const Player& p : state.players)
        if (p.id == id)
            return &p;
    return nullptr;
}

Json PlayerObject(const Player& p)
{
    Json out = Json::object();
    if (!p.id.empty())
        out["player-id"] = p.id;
    if (!p.alias.empty())
        out["alias"] = p.alias;
    if (!p.displayName.empty())
        out["display-name"] = p.displayName;
    return out;
}

Json AchievementObject(const Progress& a)
{
    Json out = {{"id", a.id}, {"percent-complete", a.percent}, {"completed", a.completed}};
    if (a.reported != 0)
        out["last-reported-date"] = DateText(a.reported);
    return out;
}

Json ScoreObject(const State& state, const std::string& board, const Entry& e, int32_t rank)
{
    Json out = Json::object();
    if (e.date != 0)
        out["date"] = DateText(e.date);
    out["formatted-value"] = std::to_string(e.value);
    out["leaderboard-id"] = board;
    if (const Player* p = FindPlayer(state, e.player))
        out["player"] = PlayerObject(*p);
    out["rank"] = rank;
    out["value"] = e.value;
    return out;
}

// Copies the picture into the documents folder; its path, or empty with the
// error set.
std::string SavePicture(const std::string& source, const std::string& identifier, std::string& error)
{
    std::string bytes, reason;
    if (UIKitReadWholeFile(source, kMaxImageBytes, bytes, reason) != UIKitFileRead::kRead || bytes.empty())
    {
        error = "The picture could not be loaded.";
        return {};
    }
    const std::string folder = UIKitGetFolder(kUIKitFolderDocuments);
    if (folder.empty())
    {
        error = "The documents folder is missing.";
        return {};
    }
    const std::string path = folder + "/" + kImagePrefix + SafeName(identifier) + ".png";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out)
    {
        error = "The picture could not be saved.";
        return {};
    }
    return path;
}

bool IsFriend(const State& state, const std::string& id)
{
    return id == state.local.id ||
           std::find(state.friends.begin(), state.friends.end(), id) != state.friends.end();
}

} // namespace

UIKitGameServicesEventCallback UIKitSetGameServicesEventCallback(UIKitGameServicesEventCallback callback)
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.eventMutex);
    UIKitGameServicesEventCallback previous = b.callback;
    b.callback = callback;
    return previous;
}

void UIKitSetGameServicesFile(const char* path)
{
    UIKitGameServicesWaitIdle();
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.overridden = path != nullptr;
    b.file = path != nullptr ? path : "";
    b.inMemory = false;
    b.loaded = false;
    b.banner = true;
    b.view.clear();
    b.calls.clear();
}

bool UIKitGameServicesLoadState(const std::string& json, std::string& error)
{
    UIKitGameServicesWaitIdle();
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.loaded = true;
    b.inMemory = true;
    b.damaged = false;
    b.banner = true;
    b.view.clear();
    b.calls.clear();
    try
    {
        b.state = ParseState(json);
        return true;
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
        b.state = State{};
        b.damaged = true;
        return false;
    }
}

std::string UIKitGameServicesStateText()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    LoadLocked(b);
    return WriteState(b.state).dump(2);
}

bool UIKitGameServicesWasDamaged()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    LoadLocked(b);
    return b.damaged;
}

void UIKitGameServicesHoldEvents(bool hold)
{
    Bridge& b = TheBridge();
    std::vector<std::pair<std::string, std::string>> release;
    {
        std::lock_guard<std::mutex> lock(b.eventMutex);
        b.hold = hold;
        if (!hold)
            release.swap(b.held);
    }
    for (const auto& [event, payload] : release)
        Send(event, payload);
}

void UIKitGameServicesWaitIdle()
{
    Bridge& b = TheBridge();
    std::unique_lock<std::mutex> lock(b.mutex);
    b.idle.wait(lock, [&b] { return b.work.empty() && !b.busy; });
}

std::vector<std::string> UIKitGameServicesCalls(bool clear)
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    std::vector<std::string> calls = b.calls;
    if (clear)
        b.calls.clear();
    return calls;
}

std::string UIKitGameServicesShownView()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.view;
}

void UIKitGameServicesDismissView()
{
    Bridge& b = TheBridge();
    std::string view;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        view.swap(b.view);
    }
    if (view.empty())
        return;
    Post("",
         [view](Bridge&) -> std::pair<std::string, Json> {
             return {view == "achievements" ? "ShowAchievementViewFinished" : "ShowLeaderboardViewFinished",
                     {}};
         });
}

bool UIKitGameServicesShowsCompletionBanner()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.banner;
}

extern "C" bool NativeIsAvailable()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    LoadLocked(b);
    return b.state.available;
}

extern "C" bool NativeIsAuthenticated()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    LoadLocked(b);
    return b.state.available && b.state.signedIn;
}

extern "C" void NativeAuthenticatePlayer()
{
    Post("NativeAuthenticatePlayer",
         [](Bridge& b) -> std::pair<std::string, Json>
         {
             State& s = b.state;
             std::string error;
             if (const std::string* scripted = ErrorFor(s, "NativeAuthenticatePlayer"))
                 error = *scripted;
             else if (!s.available || !s.signInAllowed)
                 error = kSignInRefused;
             const bool was = s.signedIn;
             s.signedIn = error.empty();
             if (s.signedIn != was)
                 StoreLocked(b);
             Json info = PlayerObject(s.local);
             info["authenticated"] = s.signedIn;
             info["underage"] = s.underage;
             Json payload = {{"player-info", info}};
             PutError(payload, error);
             return {"AuthenticationFinished", payload};
         });
}

extern "C" void NativeLoadFriendPlayers()
{
    Post("NativeLoadFriendPlayers",
         [](Bridge& b) -> std::pair<std::string, Json>
         {
             const State& s = b.state;
             Json payload = Json::object();
             if (const std::string* error = ErrorFor(s, "NativeLoadFriendPlayers"))
                 PutError(payload, *error);
             else if (!s.signedIn)
                 PutError(payload, kNotSignedIn);
             Json list = Json::array();
             if (!payload.contains("error"))
                 for (const std::string& id : s.friends)
                     if (const Player* p = FindPlayer(s, id))
                         list.push_back(PlayerObject(*p));
             payload["friend-players"] = list;
             return {"LoadFriendsFinished", payload};
         });
}

extern "C" void NativeLoadPlayers(const char* identifiersJson)
{
    const std::string text = CallText(identifiersJson);
    Post("NativeLoadPlayers " + text,
         [text](Bridge& b) -> std::pair<std::string, Json>
         {
             const State& s = b.state;
             Json payload = Json::object();
             const Json ids = Json::parse(text, nullptr, false);
             if (const std::string* error = ErrorFor(s, "NativeLoadPlayers"))
                 PutError(payload, *error);
             else if (ids.is_discarded() || !ids.is_array())
                 PutError(payload, kUnreadableRequest);
             else
             {
                 Json list = Json::array();
                 for (const Json& id : ids)
                     if (id.is_string())
                         if (const Player* p = FindPlayer(s, id.get<std::string>()))
                             list.push_back(PlayerObject(*p));
                 payload["players"] = list;
             }
             return {"LoadUsersFinished", payload};
         });
}

extern "C" void NativeLoadPhoto(const char* requestJson, int32_t size)
{
    const std::string text = CallText(requestJson);
    Post("NativeLoadPhoto " + text + " " + std::to_string(size),
         [text](Bridge& b) -> std::pair<std::string, Json>
         {
             Json request, payload = Json::object();
             if (!ReadRequest(text.c_str(), request))
             {
                 PutError(payload, kUnreadableRequest);
                 return {"RequestForUserImageFinished", payload};
             }
             payload["object-id"] = RequestText(request, "object-id");
             const Player* player = FindPlayer(b.state, RequestText(request, "player-id"));
             std::string error;
             if (player == nullptr)
                 error = kUIKitPlayerNotFound;
             else if (const std::string* scripted = ErrorFor(b.state, "NativeLoadPhoto"))
                 error = *scripted;
             else
             {
                 const std::string path = SavePicture(player->photo, "player-" + player->id, error);
                 if (error.empty())
                     payload["image-path"] = path;
             }
             PutError(payload, error);
             return {"RequestForUserImageFinished", payload};
         });
}

extern "C" void NativeLoadAchievements()
{
    Post("NativeLoadAchievements",
         [](Bridge& b) -> std::pair<std::string, Json>
         {
             const State& s = b.state;
             Json payload = Json::object();
             Json list = Json::array();
             if (const std::string* error = ErrorFor(s, "NativeLoadAchievements"))
                 PutError(payload, *error);
             else if (!s.signedIn)
                 PutError(payload, kNotSignedIn);
             else
                 for (const Progress& a : s.achievements)
                     list.push_back(AchievementObject(a));
             payload["achievements"] = list;
             return {"LoadAchievementsFinished", payload};
         });
}

extern "C" void NativeReportAchievementProgress(const char* requestJson, double percent)
{
    const std::string text = CallText(requestJson);
    char number[32];
    std::snprintf(number, sizeof(number), "%g", percent);
    Post("NativeReportAchievementProgress " + text + " " + number,
         [text, percent](Bridge& b) -> std::pair<std::string, Json>
         {
             State& s = b.state;
             Json request, payload = Json::object();
             if (!ReadRequest(text.c_str(), request))
             {
                 PutError(payload, kUnreadableRequest);
                 return {"ReportProgressFinished", payload};
             }
             payload["object-id"] = RequestText(request, "object-id");
             const std::string id = RequestText(request, "id");
             Progress* found = nullptr;
             for (Progress& a : s.achievements)
                 if (a.id == id)
                     found = &a;
             const bool described = std::any_of(s.descriptions.begin(), s.descriptions.end(),
                                                [&id](const Description& d) { return d.id == id; });
             std::string error;
             if (const std::string* scripted = ErrorFor(s, "NativeReportAchievementProgress"))
                 error = *scripted;
             else if (!s.signedIn)
                 error = kNotSignedIn;
             else if (!std::isfinite(percent))
                 error = kNoProgress;
             else if (found == nullptr && !described)
                 error = kUnknownAchievement;
             if (error.empty())
             {
                 if (found == nullptr)
                 {
                     s.achievements.push_back(Progress{id, 0.0, false, 0});
                     found = &s.achievements.back();
                 }
                 const double clamped = std::clamp(percent, 0.0, 100.0);
                 if (clamped > found->percent)
                 {
                     found->percent = clamped;
                     found->completed = clamped >= 100.0;
                     found->reported = Now();
                     StoreLocked(b);
                 }
                 payload["achievement-info"] = AchievementObject(*found);
             }
             PutError(payload, error);
             return {"ReportProgressFinished", payload};
         });
}

extern "C" void NativeLoadAchievementDescriptions()
{
    Post("NativeLoadAchievementDescriptions",
         [](Bridge& b) -> std::pair<std::string, Json>
         {
             const State& s = b.state;
             Json payload = Json::object();
             Json list = Json::array();
             if (const std::string* error = ErrorFor(s, "NativeLoadAchievementDescriptions"))
                 PutError(payload, *error);
             else if (!s.signedIn)
                 PutError(payload, kNotSignedIn);
             else
                 for (const Description& d : s.descriptions)
                 {
                     Json out = {{"id", d.id}};
                     if (!d.title.empty())
                         out["title"] = d.title;
                     if (!d.unachieved.empty())
                         out["unachieved-desc"] = d.unachieved;
                     if (!d.achieved.empty())
                         out["achieved-desc"] = d.achieved;
                     out["max-points"] = d.maxPoints;
                     out["hidden"] = d.hidden;
                     out["replayable"] = d.replayable;
                     list.push_back(out);
                 }
             payload["descriptions"] = list;
             return {"LoadAchievementDescriptionsFinished", payload};
         });
}

extern "C" void NativeLoadAchievementImage(const char* requestJson)
{
    const std::string text = CallText(requestJson);
    Post("NativeLoadAchievementImage " + text,
         [text](Bridge& b) -> std::pair<std::string, Json>
         {
             Json request, payload = Json::object();
             if (!ReadRequest(text.c_str(), request))
             {
                 PutError(payload, kUnreadableRequest);
                 return {"RequestForAchievementImageFinished", payload};
             }
             payload["object-id"] = RequestText(request, "object-id");
             const std::string id = RequestText(request, "id");
             const Description* found = nullptr;
             for (const Description& d : b.state.descriptions)
                 if (d.id == id)
                     found = &d;
             std::string error;
             if (found == nullptr)
                 error = kUIKitDescriptionNotFound;
             else if (const std::string* scripted = ErrorFor(b.state, "NativeLoadAchievementImage"))
                 error = *scripted;
             else
             {
                 const std::string path = SavePicture(found->image, "achievement-" + found->id, error);
                 if (error.empty())
                     payload["image-path"] = path;
             }
             PutError(payload, error);
             return {"RequestForAchievementImageFinished", payload};
         });
}

extern "C" void NativeLoadScores(const char* requestJson)
{
    const std::string text = CallText(requestJson);
    Post("NativeLoadScores " + text,
         [text](Bridge& b) -> std::pair<std::string, Json>
         {
             State& s = b.state;
             Json request, payload = Json::object();
             if (!ReadRequest(text.c_str(), request))
             {
                 PutError(payload, kUnreadableRequest);
                 return {"LoadScoresFinished", payload};
             }
             payload["object-id"] = RequestText(request, "object-id");
             if (const std::string* error = ErrorFor(s, "NativeLoadScores"))
             {
                 PutError(payload, *error);
                 return {"LoadScoresFinished", payload};
             }
             if (!s.signedIn)
             {
                 PutError(payload, kNotSignedIn);
                 return {"LoadScoresFinished", payload};
             }
             const std::string id = RequestText(request, "id");
             const int64_t from = std::max<int64_t>(1, RequestNumber(request, "range-from", 1));
             const int64_t length = std::clamp<int64_t>(RequestNumber(request, "range-length", 25), 0, 100);
             const int64_t timeScope = RequestNumber(request, "time-scope", 2);
             const int64_t playerScope = RequestNumber(request, "player-scope", 0);
             const Board& board = s.leaderboards[id];
             // Ranked by value, the earlier of two equal scores first.
             std::vector<const Entry*> ranked;
             const int64_t now = Now();
             for (const Entry& e : board.scores)
             {
                 // A date from the file far from now is far in the past or
                 // the future, never wrapped round to the other.
                 int64_t age = 0;
                 if (__builtin_sub_overflow(now, e.date, &age))
                     age = e.date < 0 ? INT64_MAX : INT64_MIN;
                 if ((timeScope == 0 && age > 86400) || (timeScope == 1 && age > 7 * 86400))
                     continue;
                 if (playerScope == 1 && !IsFriend(s, e.player))
                     continue;
                 ranked.push_back(&e);
             }
             std::stable_sort(ranked.begin(), ranked.end(),
                              [](const Entry* x, const Entry* y)
                              { return x->value != y->value ? x->value > y->value : x->date < y->date; });
             Json info = {{"player-scope", playerScope},
                          {"range-from", from},
                          {"range-length", length},
                          {"time-scope", timeScope},
                          {"entry-count", int64_t(ranked.size())},
                          {"id", id}};
             if (!board.title.empty())
                 info["title"] = board.title;
             Json scores = Json::array();
             for (int64_t i = from - 1; i < int64_t(ranked.size()) && i < from - 1 + length; ++i)
                 scores.push_back(ScoreObject(s, id, *ranked[size_t(i)], int32_t(i + 1)));
             info["scores"] = scores;
             for (size_t i = 0; i < ranked.size(); ++i)
                 if (ranked[i]->player == s.local.id)
                     info["local-score"] = ScoreObject(s, id, *ranked[i], int32_t(i + 1));
             payload["leaderboard-info"] = info;
             return {"LoadScoresFinished", payload};
         });
}

extern "C" void NativeReportScore(const char* requestJson, int64_t value)
{
    const std::string text = CallText(requestJson);
    Post("NativeReportScore " + text + " " + std::to_string(value),
         [text, value](Bridge& b) -> std::pair<std::string, Json>
         {
             State& s = b.state;
             Json request, payload = Json::object();
             if (!ReadRequest(text.c_str(), request))
             {
                 PutError(payload, kUnreadableRequest);
                 return {"ReportScoreFinished", payload};
             }
             payload["object-id"] = RequestText(request, "object-id");
             const std::string id = RequestText(request, "leaderboard-id");
             std::string error;
             if (const std::string* scripted = ErrorFor(s, "NativeReportScore"))
                 error = *scripted;
             else if (!s.signedIn)
                 error = kNotSignedIn;
             if (error.empty())
             {
                 Board& board = s.leaderboards[id];
                 const Entry reported{s.local.id, value, Now()};
                 auto mine = std::find_if(board.scores.begin(), board.scores.end(),
                                          [&s](const Entry& e) { return e.player == s.local.id; });
                 if (mine == board.scores.end())
                     board.scores.push_back(reported);
                 else if (value > mine->value)
                     *mine = reported;
                 StoreLocked(b);
                 payload["score-info"] = ScoreObject(s, id, reported, 0);
             }
             PutError(payload, error);
             return {"ReportScoreFinished", payload};
         });
}

namespace
{
void Present(std::string view)
{
    Bridge& b = TheBridge();
    bool closes = false;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        LoadLocked(b);
        b.view = view;
        closes = b.state.closesViews;
    }
    // Headless, no one closes the view: it closes itself at once.
    if (closes)
        UIKitGameServicesDismissView();
}
} // namespace

extern "C" void NativeShowAchievementView()
{
    {
        Bridge& b = TheBridge();
        std::lock_guard<std::mutex> lock(b.mutex);
        b.calls.push_back("NativeShowAchievementView");
    }
    Present("achievements");
}

extern "C" void NativeShowLeaderboardView(const char* leaderboardID, int32_t timeScope)
{
    const std::string call = "leaderboard " + CallText(leaderboardID) + " " + std::to_string(timeScope);
    {
        Bridge& b = TheBridge();
        std::lock_guard<std::mutex> lock(b.mutex);
        b.calls.push_back("NativeShowLeaderboardView " + CallText(leaderboardID) + " " +
                          std::to_string(timeScope));
    }
    Present(call);
}

extern "C" void NativeSetShowsCompletionBanner(bool shows)
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.banner = shows;
}
