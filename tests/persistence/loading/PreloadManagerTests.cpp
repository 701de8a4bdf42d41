#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"
#include "tests/persistence/serialize/TestObjects.h"

namespace PreloadManagerTests
{
namespace
{
// What happened, in order, on either thread.
class EventLog
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};
EventLog g_Log;

class FakeOperation : public PreloadManagerOperation
{
public:
    FakeOperation(const char* name, int32_t priority) : m_Name(name) { SetPriority(priority); }
    ~FakeOperation() override { g_Log.Add(m_Name + " deleted"); }

    void Perform() override
    {
        g_Log.Add(m_Name + " perform");
        performed.store(true);
    }
    bool IntegrateTimeSliced(int32_t budgetMs) override
    {
        lastBudget = budgetMs;
        return true;
    }
    void IntegrateMainThread() override
    {
        g_Log.Add(m_Name + " integrate");
        if (onIntegrate != nullptr)
            onIntegrate();
    }
    bool GetAllowSceneActivation() override { return allowActivation.load(); }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool ThreadContinuesBeforeIntegration() override { return continues; }

    std::string m_Name;
    std::atomic<bool> performed{false};
    std::atomic<bool> allowActivation{true};
    bool mustComplete = false;
    bool continues = true;
    int32_t lastBudget = -1;
    std::function<void()> onIntegrate;
};

void WaitUntilPerformed(PreloadManagerOperation& operation)
{
    while (operation.GetState() != PreloadManagerOperation::kPerformed)
        Thread::Sleep(0);
}

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Log.Clear();
        m_Manager = TavroNew<PreloadManager>(kMemNewDelete);
    }
    void TearDown() override { TavroDelete(m_Manager, kMemNewDelete); }
    FakeOperation* Queue(const char* name, int32_t priority)
    {
        FakeOperation* operation = CreateAsyncOperation<FakeOperation>(kMemDefault, name, priority);
        m_Manager->AddToQueue(operation);
        m_Owned.push_back(operation);
        return operation;
    }
    void ReleaseOwned()
    {
        for (FakeOperation* operation : m_Owned)
            operation->Release();
        m_Owned.clear();
    }

    PreloadManager* m_Manager = nullptr;
    std::vector<FakeOperation*> m_Owned;
};
} // namespace

TEST_F(PreloadManagerTest, TheThreadStartsWithTheFirstStepThatFindsWork)
{
    m_Manager->UpdatePreloading();
    EXPECT_FALSE(m_Manager->IsThreadRunning());
    FakeOperation* operation = Queue("a", 0);
    EXPECT_FALSE(m_Manager->IsThreadRunning());
    EXPECT_EQ(operation->GetRefCount(), 2); // the creator's and the queue's
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(m_Manager->IsThreadRunning());
    m_Manager->WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetRefCount(), 1);
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, HighestPriorityFirstAndTheEarliestAmongEquals)
{
    Queue("low", 0);
    Queue("first five", 5);
    Queue("second five", 5);
    m_Manager->WaitForAllOperations();
    std::vector<std::string> performs;
    for (const std::string& event : g_Log.Events())
        if (event.find(" perform") != std::string::npos)
            performs.push_back(event);
    EXPECT_EQ(performs,
              (std::vector<std::string>{"first five perform", "second five perform", "low perform"}));
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, AHeldSceneActivationHoldsBackEverythingTakenAfterIt)
{
    FakeOperation* held = Queue("held", 0);
    held->allowActivation.store(false);
    FakeOperation* later = Queue("later", 0);
    m_Manager->UpdatePreloading();
    WaitUntilPerformed(*later);
    for (int frame = 0; frame < 3; ++frame)
        m_Manager->UpdatePreloading();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_TRUE(m_Manager->IsLoadingOrQueued());

    held->allowActivation.store(true);
    while (!later->IsDone())
        m_Manager->UpdatePreloading();
    EXPECT_EQ(g_Log.Events(), (std::vector<std::string>{"held perform", "later perform", "held integrate",
                                                        "later integrate"}));
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, WaitingForAllIntegratesEvenWithoutSceneActivation)
{
    FakeOperation* held = Queue("held", 0);
    held->allowActivation.store(false);
    m_Manager->WaitForAllOperations();
    EXPECT_TRUE(held->IsDone());
    EXPECT_EQ(held->lastBudget, PreloadManager::kUnlimitedBudget);
    EXPECT_EQ(m_Manager->GetThreadPriority(), 1);
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteDrainsTheWholeQueueInOneFrame)
{
    FakeOperation* first = Queue("first", 0);
    FakeOperation* urgent = Queue("urgent", 0);
    urgent->mustComplete = true;
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, ABlockingOperationRunsAloneUntilItIsIntegrated)
{
    FakeOperation* blocking = Queue("blocking", 0);
    blocking->continues = false;
    FakeOperation* next = Queue("next", 0);
    bool nextStartedEarly = true;
    blocking->onIntegrate = [&] { nextStartedEarly = next->performed.load(); };
    m_Manager->WaitForAllOperations();
    EXPECT_FALSE(nextStartedEarly);
    EXPECT_TRUE(next->IsDone());
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, StopDiscardsWhatIsStillQueuedThroughItsReleaseCallback)
{
    static std::vector<std::string> released;
    released.clear();
    FakeOperation* a = Queue("a", 0);
    FakeOperation* b = Queue("b", 0);
    static char kA[] = "a";
    static char kB[] = "b";
    auto onCompleted = [](Object*, void*) { released.push_back("completed"); };
    auto onReleased = [](void* user) { released.push_back(static_cast<const char*>(user)); };
    a->SetCompletionCallback(onCompleted, nullptr, kA, onReleased);
    b->SetCompletionCallback(onCompleted, nullptr, kB, onReleased);
    m_Manager->Stop();
    EXPECT_EQ(released, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(a->performed.load());
    EXPECT_FALSE(b->performed.load());
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
    ReleaseOwned();
}

TEST_F(PreloadManagerTest, StoppingIntegratesWhatTheThreadPerformedAndEndsTheThread)
{
    FakeOperation* held = Queue("held", 0);
    held->allowActivation.store(false);
    m_Manager->UpdatePreloading();
    WaitUntilPerformed(*held);
    m_Manager->Stop();
    EXPECT_TRUE(held->IsDone());
    EXPECT_FALSE(m_Manager->IsThreadRunning());
    ReleaseOwned();
}

TEST(PreloadManagerBudget, TheBudgetFollowsTheLoadingThreadsPriority)
{
    struct Row
    {
        int priority;
        int32_t budget;
    };
    const Row rows[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {-1, 4}};
    for (const Row& row : rows)
        EXPECT_EQ(PreloadManager::GetBudgetForPriority(row.priority), row.budget) << row.priority;
}

TEST_F(PreloadManagerTest, TheLoadingThreadRunsItsWakeUpHooksOnEveryWakeUp)
{
    static std::atomic<int> wakeUps{0};
    wakeUps.store(0);
    auto hook = [] { wakeUps.fetch_add(1); };
    GlobalCallbacks::Get().loadingThreadWakeUp.Register(hook);
    Queue("a", 0);
    Queue("b", 0);
    m_Manager->WaitForAllOperations();
    m_Manager->Stop(); // one more wake-up: the quit request
    GlobalCallbacks::Get().loadingThreadWakeUp.Unregister(hook);
    EXPECT_EQ(wakeUps.load(), 3);
    ReleaseOwned();
}
} // namespace PreloadManagerTests
