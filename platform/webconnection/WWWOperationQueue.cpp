/*
 * Hands queued operations to worker threads, with one mutex guarding the queue, the thread list,
 * the idle count and the stop flag. Add queues an operation and starts a thread when too few are
 * idle; Work runs each operation outside the lock. Once stopping, a worker returns only when the
 * queue is empty.
 */
#include "platform/webconnection/WWWOperationQueue.h"

#include <pthread.h>

// The name is kept as a pointer and read again by Add, so it must outlive the queue.
WWWOperationQueue::WWWOperationQueue(const char* name, int width)
    : m_Name(name), m_Width(width < 1 ? 1 : width)
{
}

WWWOperationQueue::~WWWOperationQueue()
{
    // Joined from a local list after the lock is released, since workers need the mutex to finish.
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        threads.swap(m_Threads);
    }
    m_Wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void WWWOperationQueue::Add(std::function<void()> operation)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Operations.push_back(std::move(operation));
    // Each idle thread takes one waiting operation; more waiting than idle
    // threads need a new thread while the width allows.
    if (int(m_Operations.size()) > m_Idle && int(m_Threads.size()) < m_Width)
    {
        m_Threads.emplace_back([this] { Work(); });
        // Thread names are at most 15 characters.
        char shortName[16] = {};
        for (int i = 0; i < 15 && m_Name[i] != 0; ++i)
            shortName[i] = m_Name[i];
        pthread_setname_np(m_Threads.back().native_handle(), shortName);
    }
    m_Wake.notify_one();
}

void WWWOperationQueue::Work()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        ++m_Idle;
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        --m_Idle;
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        lock.unlock();
        operation();
        // Destroys the captures while unlocked, so a destructor among them may call Add without
        // deadlock.
        operation = nullptr;
        lock.lock();
    }
}
