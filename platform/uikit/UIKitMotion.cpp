/*
 * Runs queued operations on a worker thread and passes accelerometer samples through it.
 * PostAcceleration walks the list of running managers and queues one call for each, so the handler
 * runs on the queue's thread. Stopping drains the queue before the manager leaves the list, which
 * means a queue has to outlive the updates started on it. Gyroscope and device-motion readings
 * bypass the queue and sit in statics that the managers share.
 */
#include "platform/uikit/UIKitMotion.h"

#include <algorithm>
#include <vector>

UIKitGyroData UIKitMotionManager::s_Gyro;
UIKitDeviceMotion UIKitMotionManager::s_DeviceMotion;

namespace
{
// The managers whose accelerometer runs; main thread only.
std::vector<UIKitMotionManager*>& ActiveManagers()
{
    static std::vector<UIKitMotionManager*> managers;
    return managers;
}

} // namespace

// m_Thread is the last member declared, so the mutex, condition and flags exist before Run touches
// them.
UIKitOperationQueue::UIKitOperationQueue() : m_Thread([this] { Run(); }) {}

UIKitOperationQueue::~UIKitOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void UIKitOperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    // The worker and the waiters share m_Changed, so waking a single thread could pick the wrong
    // one.
    m_Changed.notify_all();
}

void UIKitOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // m_Running covers an operation that has left the deque but not yet returned. Called from
    // inside an operation, this would wait for itself.
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void UIKitOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        // Reached with an empty deque only when stopping, so the remaining operations run before
        // the thread ends.
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        // Unlocked during the call, so an operation can itself add operations.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

UIKitMotionManager::UIKitMotionManager() = default;

UIKitMotionManager::~UIKitMotionManager()
{
    StopAccelerometerUpdates();
    StopGyroUpdates();
    StopDeviceMotionUpdates();
}

void UIKitMotionManager::StartAccelerometerUpdates(UIKitOperationQueue* queue, AccelerometerHandler handler)
{
    // Stopping first keeps a manager from being listed twice and getting each sample twice.
    StopAccelerometerUpdates();
    if (queue == nullptr)
        return;
    m_Queue = queue;
    m_Handler = std::move(handler);
    ActiveManagers().push_back(this);
}

void UIKitMotionManager::StopAccelerometerUpdates()
{
    if (m_Queue == nullptr)
        return;
    // Samples already queued still reach the handler before it goes.
    m_Queue->WaitUntilAllOperationsAreFinished();
    std::vector<UIKitMotionManager*>& managers = ActiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    m_Queue = nullptr;
    m_Handler = nullptr;
}

void UIKitMotionManager::PostAcceleration(double x, double y, double z, double timestamp)
{
    const UIKitAccelerometerData data{x, y, z, timestamp};
    for (UIKitMotionManager* manager : ActiveManagers())
    {
        // The operation holds its own copies of handler and sample and never reads the manager
        // from the queue's thread.
        AccelerometerHandler handler = manager->m_Handler;
        manager->m_Queue->AddOperation([handler, data] { handler(data); });
    }
}

void UIKitMotionManager::WaitForPostedSamples()
{
    for (UIKitMotionManager* manager : ActiveManagers())
        manager->m_Queue->WaitUntilAllOperationsAreFinished();
}

int UIKitMotionManager::ActiveAccelerometerCount()
{
    return int(ActiveManagers().size());
}
