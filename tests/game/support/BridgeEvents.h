#pragma once
// The game-services bridge's events as the shell's message queue hands them
// over: collected from the bridge's worker as they come, delivered by name to
// the platform binding's host when the test runs a frame.
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "game/plugins/platform/PlatformBinding.h"
#include "managed/engine/core/GameObject.h"
#include "platform/uikit/UIKitGameServices.h"

class BridgeEvents
{
public:
    BridgeEvents() { m_Previous = UIKitSetGameServicesEventCallback(&Collect); }
    ~BridgeEvents()
    {
        UIKitGameServicesWaitIdle();
        UIKitSetGameServicesEventCallback(m_Previous);
        std::lock_guard<std::mutex> lock(Mutex());
        Events().clear();
    }
    BridgeEvents(const BridgeEvents&) = delete;
    BridgeEvents& operator=(const BridgeEvents&) = delete;

    // One frame: every event the bridge has finished by now reaches the
    // host, in order; answers sent while delivering wait for the next frame.
    int Deliver()
    {
        UIKitGameServicesWaitIdle();
        std::vector<std::tuple<std::string, std::string, std::string>> due;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            due.swap(Events());
        }
        for (const auto& [object, event, payload] : due)
        {
            game::PlatformBinding* host = game::PlatformBinding::get_Current();
            if (object != game::PlatformBinding::kHostName || host == nullptr)
                continue;
            host->get_gameObject()->SendMessage(System::String::New(event), System::String::New(payload),
                                                TavroEngine::SendMessageOptions::DontRequireReceiver);
        }
        return int(due.size());
    }
    // The events finished and not yet delivered (name and payload).
    std::vector<std::pair<std::string, std::string>> Pending()
    {
        UIKitGameServicesWaitIdle();
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::pair<std::string, std::string>> pending;
        for (const auto& [object, event, payload] : Events())
            pending.emplace_back(event, payload);
        return pending;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::tuple<std::string, std::string, std::string>>& Events()
    {
        static std::vector<std::tuple<std::string, std::string, std::string>> events;
        return events;
    }
    static void Collect(const char* object, const char* event, const char* payload)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Events().emplace_back(object, event, payload);
    }

    UIKitGameServicesEventCallback m_Previous = nullptr;
};
