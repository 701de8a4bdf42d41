/*
 * Keeps the observers in one list and calls the matching handlers directly inside Post, in list
 * order. Removing only marks an entry, so the list does not shift under a Post that is calling the
 * handler; the marked entries are erased at the end of a Post.
 */
#include "platform/uikit/UIKitNotificationCenter.h"

#include <algorithm>

UIKitNotificationCenter& UIKitNotificationCenter::Default()
{
    static UIKitNotificationCenter center;
    return center;
}

void UIKitNotificationCenter::AddObserver(const void* observer, const std::string& name,
                                          UIKitNotificationHandler handler)
{
    m_Entries.push_back(Entry{observer, name, std::move(handler), false});
}

void UIKitNotificationCenter::RemoveObserver(const void* observer)
{
    for (Entry& entry : m_Entries)
        entry.removed |= entry.observer == observer;
}

void UIKitNotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    // The same observer may be listed several times under one name; this marks all of those
    // entries.
    for (Entry& entry : m_Entries)
        entry.removed |= entry.observer == observer && entry.name == name;
}

void UIKitNotificationCenter::Post(const std::string& name, const void* object, const void* userInfo)
{
    UIKitNotification notification{name, object, userInfo};
    // A handler may add or remove observers: walk a snapshot of the count and
    // copy each handler before calling it.
    size_t count = m_Entries.size();
    // Observers added by a handler lie past count and first hear the next post. The second bound
    // ends the walk if a handler calls Reset.
    for (size_t i = 0; i < count && i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].removed || m_Entries[i].name != name)
            continue;
        // Adding an observer can reallocate m_Entries, which would destroy the stored handler
        // while it runs.
        UIKitNotificationHandler handler = m_Entries[i].handler;
        handler(notification);
    }
    m_Entries.erase(
        std::remove_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return e.removed; }),
        m_Entries.end());
}

size_t UIKitNotificationCenter::ObserverCount(const std::string& name) const
{
    return size_t(std::count_if(m_Entries.begin(), m_Entries.end(),
                                [&](const Entry& e) { return !e.removed && e.name == name; }));
}

void UIKitNotificationCenter::Reset()
{
    m_Entries.clear();
}
