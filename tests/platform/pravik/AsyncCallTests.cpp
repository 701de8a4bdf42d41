// Asynchronous delegate calls: the call on an attached worker, its arguments
// and result kept across collections, the escaped exception raised again by
// EndInvoke, the callback, and calls that wait for one another.
#include <gc/gc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "platform/pravik/AsyncCall.h"
#include "platform/pravik/Delegate.h"

namespace async_call_tests
{

class Decorate : public pravik::DelegateOf<System::String*(System::String*, int32_t)>
{
    PRAVIK_OBJECT(Decorate, pravik::DelegateOf<System::String*(System::String*, int32_t)>)
};
class Step : public pravik::DelegateOf<int32_t(int32_t)>
{
    PRAVIK_OBJECT(Step, pravik::DelegateOf<int32_t(int32_t)>)
};

} // namespace async_call_tests

PRAVIK_DEFINE_CLASS(async_call_tests::Decorate, {.image = "Assembly - Game.dll", .name = "AsyncDecorate"});
PRAVIK_DEFINE_CLASS(async_call_tests::Step, {.image = "Assembly - Game.dll", .name = "AsyncStep"});

namespace async_call_tests
{
namespace
{

// A collection stops every attached thread that is not marked blocked, so
// every wait here is marked blocked (see the thread tests of the collector).
template <class Work> void Blocked(Work work)
{
    // GC_do_blocking takes a plain function pointer and one void pointer, so the lambda captures
    // nothing and gets the work by address. The work lives in this frame, which lasts until the
    // call returns. Work run here must not touch collected memory, because the collector does not
    // wait for a blocked thread.
    GC_do_blocking(
        [](void* w) -> void*
        {
            (*static_cast<Work*>(w))();
            return nullptr;
        },
        &work);
}

// Once set, an event stays set, so a Wait that comes after Set returns at once and the two threads
// may arrive in either order.
class Event
{
public:
    void Set()
    {
        Blocked(
            [this]
            {
                // Taking the lock can itself wait, so it happens inside the blocked section.
                // Notifying under the lock keeps a waiter from returning, and perhaps destroying
                // the event, while notify_all still uses it.
                std::lock_guard lock(m_Mutex);
                m_Set = true;
                m_Changed.notify_all();
            });
    }
    void Wait()
    {
        Blocked(
            [this]
            {
                std::unique_lock lock(m_Mutex);
                // The predicate covers both a Set that came first and a wakeup without cause.
                m_Changed.wait(lock, [this] { return m_Set; });
            });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Set = false;
};

// Turns a managed exception into "Class: message", so a test compares type and text in one string,
// and gives "nothing" if the call returns normally. Other C++ exceptions pass through.
std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const pravik::ManagedException& caught)
    {
        return std::string(caught.Get()->GetClass()->decl.name) + ": " +
               System::String::ToUtf8(caught.Get()->get_Message());
    }
    return "nothing";
}

// Native memory the closures reach through a pointer (closures stay trivially
// destructible).
struct Seen
{
    // The worker sets started and then waits for release, which holds the call open while the test
    // collects. The callback sets calledBack last, after storing its two results below.
    Event started;
    Event release;
    Event calledBack;
    std::atomic<PravikThread*> thread{nullptr};
    std::atomic<System::IAsyncResult*> callbackResult{nullptr};
    std::atomic<bool> completedInCallback{false};
};

TEST(AsyncDelegates, TheCallRunsOnAnAttachedWorkerAndEndInvokeReturnsItsResult)
{
    Seen seen;
    Seen* s = &seen;
    auto* decorate = pravik::NewDelegate<Decorate>(
        [s](System::String* text, int32_t times)
        {
            // Stored before started is set, so the thread is known by the time the test goes on.
            s->thread = pravik_thread_current();
            s->started.Set();
            s->release.Wait();
            System::String* out = text;
            for (int32_t i = 0; i < times; ++i)
                out = System::String::Concat(out, pravik::Str("!"));
            return out;
        });
    auto* callback = pravik::NewDelegate<System::AsyncCallback>(
        [s](System::IAsyncResult* result)
        {
            s->callbackResult = result;
            s->completedInCallback = result->get_IsCompleted();
            s->calledBack.Set();
        });
    System::String* state = pravik::Str("state");
    // The argument is made here and held by nothing but the call itself.
    System::IAsyncResult* result = decorate->BeginInvoke(pravik::Str("hey"), 3, callback, state);
    EXPECT_EQ(result->get_AsyncState(), state);
    EXPECT_FALSE(result->get_CompletedSynchronously());
    // Collections while the worker waits inside the call.
    seen.started.Wait();
    // Each round fills the heap with short-lived strings before collecting, so an argument that
    // had been freed would likely be overwritten and the final text would show it.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 2000; ++j)
            pravik::Str("garbage");
        pravik_gc_collect();
    }
    EXPECT_FALSE(result->get_IsCompleted()) << "the call waits for the release";
    seen.release.Set();
    // EndInvoke waits for the worker to finish. Three rounds of the loop turn "hey" into "hey!!!".
    System::String* out = decorate->EndInvoke(result);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(System::String::ToUtf8(out), "hey!!!");
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_NE(seen.thread.load(), nullptr) << "the worker is attached to the runtime";
    EXPECT_NE(seen.thread.load(), pravik_thread_current());

    // EndInvoke may return before the callback has run, so the callback is waited for separately.
    // The wait also keeps seen, which lives in this frame, alive until the callback has stored its
    // results.
    seen.calledBack.Wait();
    EXPECT_EQ(seen.callbackResult.load(), result);
    EXPECT_TRUE(seen.completedInCallback.load());
}

TEST(AsyncDelegates, EndInvokeRaisesWhatEscapedTheCallAndRefusesAForeignOrSecondEnd)
{
    auto* failing = pravik::NewDelegate<Step>(
        [](int32_t x) -> int32_t
        {
            if (x < 0)
                pravik::ThrowInvalidOperation("no negative steps");
            return x + 1;
        });
    System::IAsyncResult* broken = failing->BeginInvoke(-1, nullptr, nullptr);
    // The exception is thrown on the worker and comes out of EndInvoke on this thread, with type
    // and message kept.
    EXPECT_EQ(Raised([&] { failing->EndInvoke(broken); }), "InvalidOperationException: no negative steps");
    // An end that raised still counts as the one allowed end.
    EXPECT_EQ(
        Raised([&] { failing->EndInvoke(broken); }),
        "InvalidOperationException: EndInvoke can only be called once for each asynchronous operation.");

    auto* other = pravik::NewDelegate<Step>([](int32_t x) { return x * 2; });
    System::IAsyncResult* good = failing->BeginInvoke(4, nullptr, nullptr);
    EXPECT_EQ(Raised([&] { other->EndInvoke(good); }),
              "InvalidOperationException: The IAsyncResult object provided does not match this delegate.");
    // The result 4 + 1 = 5 shows that the failing delegate's own body ran, since the other one
    // would give 8.
    EXPECT_EQ(failing->EndInvoke(good), 5) << "a refused end leaves the call to its own delegate";
    // rfind from position 0 tests for a prefix, so the message after the class name is left open.
    EXPECT_EQ(Raised([&] { other->EndInvoke(nullptr); }).rfind("ArgumentNullException", 0), 0u);
}

TEST(AsyncDelegates, ACombinedDelegateRunsItsListInOrderOnTheWorker)
{
    auto* order = pravik::Array<int32_t>::New(3);
    auto* first = pravik::NewDelegate<Step>(
        [order](int32_t x)
        {
            order->Data()[0] = x;
            return 1;
        });
    auto* second = pravik::NewDelegate<Step>(
        [order](int32_t x)
        {
            // Reads what the first delegate stored: 10 + 10 gives 20. Run in the other order, slot
            // 0 would still be zero and slot 1 would become 10.
            order->Data()[1] = order->Data()[0] + x;
            return 2;
        });
    Step* both = pravik::Combine(first, second);
    EXPECT_EQ(both->EndInvoke(both->BeginInvoke(10, nullptr, nullptr)), 2) << "the last result";
    EXPECT_EQ(order->Data()[0], 10);
    EXPECT_EQ(order->Data()[1], 20);
}

// A call that waits for a later one gets a worker of its own: with one
// worker for all calls the first would wait for ever.
TEST(AsyncDelegates, CallsThatWaitForLaterCallsEachGetAWorker)
{
    constexpr int kWaiting = 6;
    // The gate lives in this frame, so each call that uses it must be ended before the test
    // returns.
    Event gate;
    Event* g = &gate;
    auto* waiter = pravik::NewDelegate<Step>(
        [g](int32_t x)
        {
            g->Wait();
            return x;
        });
    auto* opener = pravik::NewDelegate<Step>(
        [g](int32_t x)
        {
            g->Set();
            return x;
        });
    std::vector<System::IAsyncResult*> waiting;
    // The vector keeps its pointers in native memory, which the collector does not search. The
    // managed array holds the same results so that they stay alive until they are ended.
    auto* held = pravik::Array<pravik::Object*>::New(kWaiting); // what the collector sees of them
    for (int i = 0; i < kWaiting; ++i)
    {
        waiting.push_back(waiter->BeginInvoke(i + 1, nullptr, nullptr));
        held->Data()[i] = pravik::ToObject(waiting.back());
    }
    // All six waiters were started before this call, so it finishes only if it does not queue
    // behind them.
    EXPECT_EQ(opener->EndInvoke(opener->BeginInvoke(100, nullptr, nullptr)), 100);
    int32_t sum = 0;
    for (System::IAsyncResult* result : waiting)
        sum += waiter->EndInvoke(result);
    // The waiters return 1 to 6, which add up to 21. A lost or mixed up result would change the
    // sum.
    EXPECT_EQ(sum, kWaiting * (kWaiting + 1) / 2);
}

} // namespace
} // namespace async_call_tests

namespace async_call_tests
{
namespace
{

// Reflection lists the asynchronous pair beside Invoke on every delegate
// type, and calling them through their method records starts and finishes a
// real call.
TEST(AsyncDelegates, ReflectionCallsTheAsynchronousPair)
{
    auto* half = pravik::NewDelegate<System::FuncOf<float, int32_t>>([](int32_t v) { return v * 0.5f; });
    PravikClass* k = pravik_object_get_class(half);
    // The count of 3 is the delegate's own argument plus the callback and the state. The count is
    // part of the match, so asking for 1 finds nothing.
    PravikMethod* begin = pravik_class_get_method_from_name(k, "BeginInvoke", 3);
    PravikMethod* end = pravik_class_get_method_from_name(k, "EndInvoke", 1);
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(pravik_class_get_method_from_name(k, "BeginInvoke", 1), nullptr);

    int32_t arg = 9;
    // A value argument is passed by the address of the value, while references such as the state
    // are passed as the object pointer itself.
    void* beginArgs[] = {&arg, nullptr, pravik::Str("state")};
    PravikObject* exc = nullptr;
    PravikObject* result = pravik_runtime_invoke(begin, half, beginArgs, &exc);
    ASSERT_EQ(exc, nullptr);
    ASSERT_NE(result, nullptr);
    void* endArgs[] = {result};
    PravikObject* value = pravik_runtime_invoke(end, half, endArgs, &exc);
    ASSERT_EQ(exc, nullptr);
    // The invoke returns a float result in a box: 9 * 0.5 is 4.5.
    EXPECT_EQ(pravik::Unbox<float>(value), 4.5f);

    // Declared delegate types carry the pair as well.
    for (PravikClass* declared :
         {pravik::ClassOf<System::Action>(), pravik::ClassOf<System::AsyncCallback>()})
    {
        // Action takes no arguments, which leaves the callback and the state. AsyncCallback takes
        // one more.
        const int params = declared == pravik::ClassOf<System::Action>() ? 2 : 3;
        EXPECT_NE(pravik_class_get_method_from_name(declared, "BeginInvoke", params), nullptr)
            << pravik_class_get_name(declared);
        EXPECT_NE(pravik_class_get_method_from_name(declared, "EndInvoke", 1), nullptr)
            << pravik_class_get_name(declared);
    }
}

} // namespace
} // namespace async_call_tests
