/*
 * Builds the host object and turns engine messages into calls on the listener. Create settles the
 * input mode and stores the listener; after that the forwarding handlers ask Target for the
 * listener's interface and do nothing when there is none. Update polls for a fresh press, while
 * pause, resume and level changes pass straight through. Quitting reaches the listener as a pause.
 */
#include "game/plugins/analytics/AnalyticsHost.h"

#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "managed/engine/imgui/Input.h"

namespace game
{

namespace
{
void HostDebug(const std::string& text)
{
    // Tested first so that no managed string is made while logging is off.
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(System::String::New("Analytics host: " + text));
}

pravik::MethodInfo kHostMethods[] = {
    PRAVIK_METHOD(AnalyticsHost, Update, kPrivateMethod),
    PRAVIK_METHOD(AnalyticsHost, OnLevelWasLoaded, kPrivateMethod),
    PRAVIK_METHOD(AnalyticsHost, OnApplicationPause, kPrivateMethod),
    PRAVIK_METHOD(AnalyticsHost, OnApplicationQuit, kPrivateMethod),
    PRAVIK_METHOD(AnalyticsHost, OnDestroy, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AnalyticsHost, {.image = kGameImage, .name = "AnalyticsHost", .methods = kHostMethods});

AnalyticsHost* AnalyticsHost::Create(AnalyticsPlatform* platform, pravik::Object* listener)
{
    auto* object = pravik::New<TavroEngine::GameObject>(System::String::New(kObjectName));
    object->set_hideFlags(static_cast<TavroEngine::HideFlags>(13));
    auto* host = object->AddComponent<AnalyticsHost>();
    TavroEngine::Object::DontDestroyOnLoad(object);
    // Mouse button in the web player and the editor, touches everywhere else.
    host->UseMouse = platform->IsWebPlayer() || platform->IsEditor();
    host->set_hideFlags(static_cast<TavroEngine::HideFlags>(3));
    host->HostObject = object;
    host->Listener = listener;
    return host;
}

bool AnalyticsHost::IsNewInput(bool useMouse, bool mouseWentDown, int32_t touchCount, int32_t firstTouchPhase)
{
    if (useMouse)
        return mouseWentDown;
    // Only the first touch is looked at: with two touches and the first one moving, the result is
    // false.
    return touchCount > 0 && firstTouchPhase == static_cast<int32_t>(TavroEngine::TouchPhase::Began);
}

IAnalyticsHostListener* AnalyticsHost::Target()
{
    // The listener is held as a plain managed object, so its interface is found by a runtime cast,
    // which gives null for an object that lacks it.
    return Listener == nullptr ? nullptr : dynamic_cast<IAnalyticsHostListener*>(Listener);
}

void AnalyticsHost::Update()
{
    bool began = false;
    if (UseMouse)
    {
        began = IsNewInput(true, TavroEngine::Input::GetMouseButtonDown(0), 0, 0);
    }
    else
    {
        int32_t touches = TavroEngine::Input::get_touchCount();
        // -1 fills in when there is no touch; IsNewInput tests the count first, so it is never
        // compared.
        int32_t phase = touches > 0 ? static_cast<int32_t>(TavroEngine::Input::GetTouch(0).get_phase()) : -1;
        began = IsNewInput(false, false, touches, phase);
    }
    if (began)
        if (IAnalyticsHostListener* target = Target())
            target->UserInput();
}

void AnalyticsHost::OnLevelWasLoaded(int32_t level)
{
    if (IAnalyticsHostListener* target = Target())
        target->LevelLoaded(level);
}

void AnalyticsHost::OnApplicationPause(bool paused)
{
    HostDebug(paused ? "paused" : "resumed");
    IAnalyticsHostListener* target = Target();
    if (target == nullptr)
        return;
    if (paused)
        target->Pause();
    else
        target->Resume();
}

void AnalyticsHost::OnApplicationQuit()
{
    HostDebug("quitting");
    // A listener that is already paused can get a second Pause here, with no Resume between.
    if (IAnalyticsHostListener* target = Target())
        target->Pause();
}

void AnalyticsHost::OnDestroy()
{
    HostDebug("destroyed");
}

} // namespace game
