#pragma once
// LocalGameServices: the device's game services on this system, kept in one
// JSON state file:
//   {"signInAllowed": true, "signedIn": false,
//    "achievements": {"<identifier>": {"percent": 0.0, "reported": <unix seconds>}}}
// "signInAllowed" configures whether a sign-in succeeds; the identifiers
// listed are the achievements the platform knows (its identifier map). A
// state file that does not read is kept aside as "<file>.damaged" and the
// service starts signed out with no achievements. Every change is written
// through a temporary file and a rename. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

struct UIKitGameAchievement
{
    std::string identifier;
    double percent = 0.0;
    int64_t reported = 0; // unix seconds of the last raise; 0 never
};

class UIKitLocalGameServices
{
public:
    explicit UIKitLocalGameServices(std::string stateFile);

    bool IsSignedIn() const { return m_SignedIn; }
    // True (and remembered) when the state allows a sign-in.
    bool SignIn();
    std::vector<UIKitGameAchievement> LoadAchievements() const { return m_Achievements; }
    // Raises a known achievement's percent (never lowers it); false for an
    // identifier the platform does not know, or while signed out.
    bool ReportProgress(const std::string& identifier, double percent, int64_t now);
    // The state file could not be read and was kept aside.
    bool WasDamaged() const { return m_Damaged; }

private:
    void Load();
    bool Store() const;

    std::string m_File;
    bool m_SignInAllowed = true;
    bool m_SignedIn = false;
    bool m_Damaged = false;
    std::vector<UIKitGameAchievement> m_Achievements;
};

// The service the game uses: "game-services.json" in the library folder, or
// the file in $TAVRO_GAME_SERVICES_FILE.
UIKitLocalGameServices& UIKitGetGameServices();
// Replaces that service by one on the file (null: back to the default, made
// on the next use). For tests and tools.
void UIKitSetGameServicesFile(const char* path);
