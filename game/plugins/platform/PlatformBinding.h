#pragma once
// PlatformBinding: the one entry to the platform's features. It lives on
// the bridge's persistent host object, which also carries the feature
// components and is the object the native side addresses its completion
// events to by name (kHostName, a setting both sides share). Each accessor
// resolves the host (making it when there is none) and hands out its
// feature component: the one already on the host, else the running
// platform's variant added to it.
#include "game/plugins/platform/BridgeSingleton.h"
#include "platform/uikit/UIKitDialogs.h"

namespace game
{

class CloudServices;
class DialogServices;
class GameServices;
class PlatformUtility;

class PlatformBinding final : public BridgeSingleton<PlatformBinding>
{
    PRAVIK_OBJECT(PlatformBinding, BridgeSingleton<PlatformBinding>)
public:
    // The host's name: the target of the native side's events.
    static constexpr const char* kHostName = kUIKitBridgeHostName;

    void Ctor() { BridgeSingleton<PlatformBinding>::Ctor(); }

    // None once the host went with the application's quit.
    static CloudServices* get_CloudServices();
    static GameServices* get_GameServices();
    static DialogServices* get_UI();
    static PlatformUtility* get_Utility();

    // The engine's awake message: the singleton's own step, then the
    // registered host fills the empty feature slots in accessor order.
    void Awake() { EnsureInitialised(); }
    void Initialise() override;

    // The feature's variant on this platform, from the binding's table;
    // null for a class without one.
    static pravik::ClassInfo* VariantOf(pravik::ClassInfo* feature);

    // Class-wide, filled at most once per live host.
    static inline CloudServices* s_CloudServices = nullptr;
    static inline GameServices* s_GameServices = nullptr;
    static inline DialogServices* s_UI = nullptr;
    static inline PlatformUtility* s_Utility = nullptr;

private:
    template <typename F> F* FeatureComponent();
    template <typename F> static F* Slot(F*& cache);
};

} // namespace game
