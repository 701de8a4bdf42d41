// Once-only static constructors. States: 0 not run, 1 running, 2 done,
// 3 failed. The thread running a constructor may re-enter its class (it sees
// the statics as they are so far, as C# allows); other threads wait. A
// constructor that throws leaves the class failed: every later use raises
// TypeInitializationException with the first exception as inner exception.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/pravik/Exception.h"
#include "platform/pravik/GCHandle.h"

namespace pravik
{

namespace
{

struct StaticConstructorTable
{
    std::mutex mutex;
    std::condition_variable done;
    std::unordered_map<ClassInfo*, std::thread::id> running;
    std::unordered_map<ClassInfo*, uint32_t> failures; // class -> handle of the inner exception
};
StaticConstructorTable& Table()
{
    static StaticConstructorTable* t = new StaticConstructorTable();
    return *t;
}

[[noreturn]] void ThrowTypeInitialization(ClassInfo* klass, uint32_t innerHandle)
{
    char name[512] = "";
    AppendTypeName(&klass->byval, name, sizeof(name), '+');
    std::string text = std::string("The type initializer for '") + name + "' threw an exception.";
    auto* e = NewException<System::TypeInitializationException>(text.c_str());
    e->m_InnerException = static_cast<System::Exception*>(GCHandleTarget(innerHandle));
    Throw(e);
}

} // namespace

void RunClassConstructor(ClassInfo* klass)
{
    Linked(klass);
    if (!klass->decl.staticConstructor)
        return;
    StaticConstructorTable& t = Table();
    std::unique_lock lock(t.mutex);
    for (;;)
    {
        int state = klass->staticState.load(std::memory_order_acquire);
        if (state == 2)
            return;
        if (state == 3)
        {
            uint32_t inner = t.failures[klass];
            lock.unlock();
            ThrowTypeInitialization(klass, inner);
        }
        if (state == 1)
        {
            if (t.running[klass] == std::this_thread::get_id())
                return; // re-entry
            t.done.wait(lock);
            continue;
        }
        break;
    }
    klass->staticState.store(1, std::memory_order_release);
    t.running[klass] = std::this_thread::get_id();
    lock.unlock();
    // A base class's static constructor is not run first in C#; only this one.
    try
    {
        klass->decl.staticConstructor();
    }
    catch (const ManagedException& e)
    {
        uint32_t inner = GCHandleNew(e.Get(), GCHandleKind::Normal);
        lock.lock();
        t.failures[klass] = inner;
        t.running.erase(klass);
        klass->staticState.store(3, std::memory_order_release);
        t.done.notify_all();
        lock.unlock();
        ThrowTypeInitialization(klass, inner);
    }
    lock.lock();
    t.running.erase(klass);
    klass->staticState.store(2, std::memory_order_release);
    t.done.notify_all();
}

} // namespace pravik
