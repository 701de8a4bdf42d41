/*
 * Keeps input events in a deque, appended at the back and popped from the front, behind one shared
 * instance.
 */
#include "runtime/player/GUIEventManager.h"

#include "runtime/foundation/statics/RuntimeStatic.h"

namespace
{
RuntimeStatic<GUIEventManager> g_GUIEventManager("GUIEventManager", "", kMemInput,
                                                 kRuntimeStaticCreateOnInit);
}

void GUIEventManager::PushEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kNeverQueued)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEventAt(int32_t index)
{
    // An out-of-range index is ignored. A removal shifts later events down: after removing index
    // 0, the former index 1 is 0.
    if (index < 0 || size_t(index) >= m_Events.size())
        return;
    m_Events.erase(m_Events.begin() + index);
}

InputEvent* GUIEventManager::FindLatestEventForDisplay(int32_t displayIndex)
{
    // Searches from the back, so the first match is the newest. The pointer refers into the deque,
    // and a removal can invalidate it.
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->displayIndex == displayIndex)
            return &*it;
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    if (!g_GUIEventManager.Exists())
        g_GUIEventManager.Create();
    return *g_GUIEventManager.Get();
}
