#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs queued operations on at most width threads at once; an operation keeps
// its thread for as long as it runs, so the width bounds the transfers in
// flight and further ones wait their turn. Threads are made as the queue needs
// them and kept for the next operation; the destructor lets the running
// operations finish and joins every thread.
class WWWOperationQueue
{
public:
    WWWOperationQueue(const char* name, int width);
    ~WWWOperationQueue();
    WWWOperationQueue(const WWWOperationQueue&) = delete;
    WWWOperationQueue& operator=(const WWWOperationQueue&) = delete;

    void Add(std::function<void()> operation);
    int GetWidth() const { return m_Width; }
    const char* GetName() const { return m_Name; }

private:
    void Work();

    const char* m_Name;
    int m_Width;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Operations; // guarded by m_Mutex
    std::vector<std::thread> m_Threads;             // guarded by m_Mutex
    int m_Idle = 0;                                 // guarded by m_Mutex
    bool m_Stopping = false;                        // guarded by m_Mutex
};
