#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/loading/AsyncOperation.h"
#include "tests/persistence/serialize/TestObjects.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A subclass that overrides only what every subclass must.
class CountingOperation : public AsyncOperation
{
public:
    explicit CountingOperation(std::atomic<int>* deletions) : m_Deletions(deletions) {}
    ~CountingOperation() override { m_Deletions->fetch_add(1); }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.5f; }

private:
    std::atomic<int>* m_Deletions;
};

std::vector<std::string> g_Calls;

void OnCompleted(Object* result, void* userData)
{
    g_Calls.push_back(std::string("completed ") + static_cast<const char*>(userData) + " " +
                      std::to_string(result->GetInstanceID() != 0));
}

void OnReleased(void* userData)
{
    g_Calls.push_back(std::string("released ") + static_cast<const char*>(userData));
}

class AsyncOperationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        m_Operation = CreateAsyncOperation<CountingOperation>(kMemDefault, &m_Deletions);
    }
    void TearDown() override
    {
        if (m_Deletions.load() == 0)
            m_Operation->Release();
    }

    std::atomic<int> m_Deletions{0};
    CountingOperation* m_Operation = nullptr;
};
} // namespace

TEST_F(AsyncOperationTest, TheLastOfSeveralHoldersDeletesTheOperation)
{
    EXPECT_EQ(m_Operation->GetRefCount(), 1);
    m_Operation->Retain();  // a script wrapper
    m_Operation->Release(); // the loading queue lets go first
    EXPECT_EQ(m_Deletions.load(), 0);
    EXPECT_EQ(m_Operation->GetRefCount(), 1);
    m_Operation->Release(); // then the script
    EXPECT_EQ(m_Deletions.load(), 1);
}

TEST_F(AsyncOperationTest, ReferencesDroppedOnTwoThreadsDeleteOnce)
{
    constexpr int kRounds = 20000;
    for (int i = 0; i < 2 * kRounds; ++i)
        m_Operation->Retain();
    struct Dropper
    {
        AsyncOperation* operation;
        static void* Run(void* self)
        {
            for (int i = 0; i < kRounds; ++i)
                static_cast<Dropper*>(self)->operation->Release();
            return nullptr;
        }
    } dropper{m_Operation};
    Thread other;
    other.Run(&Dropper::Run, &dropper);
    Dropper::Run(&dropper);
    other.WaitForExit();
    EXPECT_EQ(m_Deletions.load(), 0);
    m_Operation->Release();
    EXPECT_EQ(m_Deletions.load(), 1);
}

TEST_F(AsyncOperationTest, TheCompletionRunsOnceWithItsResultThenTheRelease)
{
    EditorExtension* result = MakeRegisteredObject<EditorExtension>();
    static char kTag[] = "routine";
    m_Operation->SetCompletionCallback(&OnCompleted, result, kTag, &OnReleased);
    EXPECT_EQ(m_Operation->GetResultInstanceID(), result->GetInstanceID());
    m_Operation->InvokeCompletionCallback();
    m_Operation->InvokeCompletionCallback();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"completed routine 1", "released routine"}));
    EXPECT_FALSE(m_Operation->HasCompletionCallback());
    DeleteObjectLocked(result);
}

TEST_F(AsyncOperationTest, AResultDestroyedMeanwhileSkipsOnlyTheCompletion)
{
    EditorExtension* result = MakeRegisteredObject<EditorExtension>();
    static char kTag[] = "routine";
    m_Operation->SetCompletionCallback(&OnCompleted, result, kTag, &OnReleased);
    DeleteObjectLocked(result);
    m_Operation->InvokeCompletionCallback();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"released routine"}));
}

TEST_F(AsyncOperationTest, CancellingRunsTheReleaseAloneAndClearingWithNullsRunsNothing)
{
    EditorExtension* result = MakeRegisteredObject<EditorExtension>();
    static char kTag[] = "routine";
    m_Operation->SetCompletionCallback(&OnCompleted, result, kTag, &OnReleased);
    m_Operation->CancelCompletionCallback();
    m_Operation->InvokeCompletionCallback();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"released routine"}));

    g_Calls.clear();
    m_Operation->SetCompletionCallback(&OnCompleted, result, kTag, &OnReleased);
    m_Operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    m_Operation->InvokeCompletionCallback();
    m_Operation->CancelCompletionCallback();
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(m_Operation->GetResultInstanceID(), 0);
    DeleteObjectLocked(result);
}

TEST_F(AsyncOperationTest, TheBaseIgnoresPriorityAndActivationAndScriptsCannotGoNegative)
{
    EXPECT_EQ(m_Operation->GetPriority(), 0);
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());
    m_Operation->SetPriority(7);
    m_Operation->SetAllowSceneActivation(false);
    EXPECT_EQ(m_Operation->GetPriority(), 0);
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());

    ReportCapture log;
    SetPriorityFromScript(*m_Operation, -3);
    EXPECT_EQ(log.CountContaining("Priority can't be set to negative value"), 1);
    SetPriorityFromScript(*m_Operation, 2);
    EXPECT_EQ(log.Count(), 1u);
}
