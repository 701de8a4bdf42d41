#pragma once

#include <functional>
#include <string>
#include <vector>

// The default notification centre: observers by name, called in the order
// they were added. An observer is any pointer; removing it removes all of its
// names (or one). Main thread only.
struct UIKitNotification
{
    std::string name;
    const void* object = nullptr;   // the sender; may be null
    const void* userInfo = nullptr; // what the sender attaches; may be null
};

using UIKitNotificationHandler = std::function<void(const UIKitNotification&)>;

class UIKitNotificationCenter
{
public:
    static UIKitNotificationCenter& Default();

    void AddObserver(const void* observer, const std::string& name, UIKitNotificationHandler handler);
    void RemoveObserver(const void* observer);
    void RemoveObserver(const void* observer, const std::string& name);
    void Post(const std::string& name, const void* object, const void* userInfo = nullptr);
    // How many handlers listen to the name (tests).
    size_t ObserverCount(const std::string& name) const;
    void Reset();

private:
    struct Entry
    {
        const void* observer;
        std::string name;
        UIKitNotificationHandler handler;
        bool removed;
    };
    std::vector<Entry> m_Entries;
};
