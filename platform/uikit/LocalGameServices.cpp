/*
 * Keeps the sign-in state and the achievement percents in memory and mirrors them to one JSON
 * file. The constructor reads that file once. From then on queries are answered from memory, and
 * SignIn and ReportProgress change memory first and then have Store rewrite the whole file. One
 * lazily made instance sits in a slot shared by UIKitGetGameServices and UIKitSetGameServicesFile.
 */
#include "platform/uikit/LocalGameServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/uikit/ApplicationFolders.h"

UIKitLocalGameServices::UIKitLocalGameServices(std::string stateFile) : m_File(std::move(stateFile))
{
    Load();
}

void UIKitLocalGameServices::Load()
{
    std::ifstream in(m_File, std::ios::binary);
    if (!in)
        return; // no state yet: the defaults
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    try
    {
        // Everything is read into locals first, and the members are assigned only once the whole
        // document has passed. A value of the wrong type, such as a string for "signedIn", throws
        // here too and ends in the handler below.
        const nlohmann::json state = nlohmann::json::parse(text.str());
        if (!state.is_object())
            throw std::runtime_error("not an object");
        const bool allowed = state.value("signInAllowed", true);
        const bool signedIn = state.value("signedIn", false);
        std::vector<UIKitGameAchievement> achievements;
        if (auto found = state.find("achievements"); found != state.end())
        {
            if (!found->is_object())
                throw std::runtime_error("achievements is not an object");
            for (const auto& [id, entry] : found->items())
            {
                UIKitGameAchievement achievement;
                achievement.identifier = id;
                if (!entry.is_object())
                    throw std::runtime_error("an achievement is not an object");
                achievement.percent = entry.value("percent", 0.0);
                achievement.reported = entry.value("reported", int64_t(0));
                if (!std::isfinite(achievement.percent))
                    throw std::runtime_error("a percent is not a number");
                // A percent of 130 in the file becomes 100 and one of -5 becomes 0.
                achievement.percent = std::min(100.0, std::max(0.0, achievement.percent));
                achievements.push_back(achievement);
            }
        }
        m_SignInAllowed = allowed;
        // A file that says signed in while sign-in is not allowed loads as signed out.
        m_SignedIn = signedIn && allowed;
        m_Achievements = std::move(achievements);
    }
    catch (const std::exception& failure)
    {
        std::fprintf(stderr, "Game services: the state file %s does not read (%s); kept aside, signed out\n",
                     m_File.c_str(), failure.what());
        // The error_code overload keeps a failed rename from throwing out of the constructor.
        std::error_code ignored;
        std::filesystem::rename(m_File, m_File + ".damaged", ignored);
        m_Damaged = true;
        m_SignedIn = false;
        m_Achievements.clear();
    }
}

bool UIKitLocalGameServices::Store() const
{
    // An empty path means there is nowhere to write, so changes last only as long as this object.
    if (m_File.empty())
        return false;
    nlohmann::ordered_json state;
    state["signInAllowed"] = m_SignInAllowed;
    state["signedIn"] = m_SignedIn;
    // Made an object explicitly so that an empty list is written as {}; a null here would be
    // refused by Load.
    nlohmann::ordered_json achievements = nlohmann::ordered_json::object();
    for (const UIKitGameAchievement& achievement : m_Achievements)
        achievements[achievement.identifier] = {{"percent", achievement.percent},
                                                {"reported", achievement.reported}};
    state["achievements"] = achievements;
    // The process id keeps two processes from sharing a temporary file, and staying in the same
    // folder lets the rename work within one file system.
    const std::string temporary = m_File + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << state.dump(2) << '\n';
        // Flushing brings a write error out before the check below; the end of the block then
        // closes the file ahead of the rename.
        out.flush();
        if (!out)
        {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), m_File.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool UIKitLocalGameServices::SignIn()
{
    if (!m_SignInAllowed)
        return false;
    if (!m_SignedIn)
    {
        m_SignedIn = true;
        Store();
    }
    return true;
}

bool UIKitLocalGameServices::ReportProgress(const std::string& identifier, double percent, int64_t now)
{
    // An infinite percent would otherwise clamp to 100 and complete the achievement.
    if (!m_SignedIn || !std::isfinite(percent))
        return false;
    for (UIKitGameAchievement& achievement : m_Achievements)
    {
        if (achievement.identifier != identifier)
            continue;
        const double clamped = std::min(100.0, std::max(0.0, percent));
        // With 40 stored, a report of 30 or 40 still returns true but keeps the old time and
        // writes nothing.
        if (clamped > achievement.percent)
        {
            achievement.percent = clamped;
            achievement.reported = now;
            Store();
        }
        return true;
    }
    std::fprintf(stderr, "Game services: no achievement \"%s\" to report\n", identifier.c_str());
    return false;
}

namespace
{
std::unique_ptr<UIKitLocalGameServices>& GameServicesSlot()
{
    static std::unique_ptr<UIKitLocalGameServices> services;
    return services;
}
} // namespace

UIKitLocalGameServices& UIKitGetGameServices()
{
    std::unique_ptr<UIKitLocalGameServices>& services = GameServicesSlot();
    if (!services)
    {
        std::string file;
        // A variable that is set but empty counts as unset. If the library folder is empty too,
        // the service runs without a file.
        if (const char* path = std::getenv("TAVRO_GAME_SERVICES_FILE"); path != nullptr && *path != '\0')
            file = path;
        else if (const std::string library = UIKitGetFolder(kUIKitFolderLibrary); !library.empty())
            file = library + "/game-services.json";
        services = std::make_unique<UIKitLocalGameServices>(file);
    }
    return *services;
}

// The previous service is destroyed here, so references obtained from UIKitGetGameServices before
// this call must not be used afterwards.
void UIKitSetGameServicesFile(const char* path)
{
    GameServicesSlot() = path != nullptr ? std::make_unique<UIKitLocalGameServices>(path) : nullptr;
}
