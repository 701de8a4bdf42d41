#pragma once
// System.Threading.Monitor: re-entrant locks on any managed object, kept in a
// side table (objects carry no lock word).
#include "platform/pravik/Object.h"

namespace System::Threading
{

struct Monitor
{
    // A null object raises ArgumentNullException.
    static void Enter(pravik::Object* obj);
    // Leaving a lock the thread does not hold raises
    // System.Threading.SynchronizationLockException.
    static void Exit(pravik::Object* obj);
    static bool TryEnter(pravik::Object* obj);
    static bool IsEntered(pravik::Object* obj);
};

// C#'s `lock (obj) { ... }`.
class Lock
{
public:
    explicit Lock(pravik::Object* obj) : m_Object(obj) { Monitor::Enter(obj); }
    ~Lock() { Monitor::Exit(m_Object); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pravik::Object* m_Object;
};

} // namespace System::Threading
