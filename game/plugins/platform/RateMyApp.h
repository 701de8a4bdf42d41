#pragma once
// RateMyApp: asks the player, through the dialogs feature, to review the
// game in the store: after enough launches and hours since the first one
// (or since the last "later"), never again once declined, and once rated
// only after the game's version has grown. Its state lives in the
// preference store. The utility feature adds it when its settings enable it.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/DateTime.h"

namespace game
{

class RateMyApp : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(RateMyApp, TavroEngine::PravikBehaviour)
public:
    // The preference keys.
    static constexpr const char* kLaunchCountKey = "RateMyAppLaunchCount";
    static constexpr const char* kDontAskKey = "RateMyAppDontAskAgain";
    static constexpr const char* kRatedVersionKey = "RateMyAppRatedVersion";
    static constexpr const char* kHoursToWaitKey = "RateMyAppHoursToWait";
    static constexpr const char* kReferenceTimeKey = "RateMyAppReferenceTime";
    // The reference time's stored form (universal time), read back with
    // the same format whatever the device's language.
    static constexpr const char* kReferenceTimeFormat = "yyyy-MM-dd'T'HH:mm:ss.fff";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // Engine messages.
    void Awake();
    void Start();
    void OnApplicationPause(bool paused);

    // The prompt, whatever the counters say.
    void AskForReviewNow();
    virtual void RemindMeLater();
    virtual void RateNow();
    virtual void DontAskAgain();

    void CheckAndShowPrompt();
    bool CanShowPrompt();
    bool ShouldShowPrompt(int32_t launches);
    void ShowPrompt();
    void OnPromptButtonPressed(System::String* buttonPressed);

    static System::String* TimeText(System::DateTime time);

    // Rate, remind later, reject.
    pravik::Array<System::String*>* buttons = nullptr;
    RateMyAppSettings* settings = nullptr;
};

} // namespace game
