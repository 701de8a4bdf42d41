#pragma once

#include <semaphore.h>

// A counting semaphore for the file system's threads, until the engine's own
// semaphore is available to this library: count 0 at construction, Signal
// adds one, WaitForSignal waits for a count and takes it, Reset drops every
// signal not yet taken.
class FilesSemaphore
{
public:
    FilesSemaphore() { sem_init(&m_Semaphore, 0, 0); }
    ~FilesSemaphore() { sem_destroy(&m_Semaphore); }
    FilesSemaphore(const FilesSemaphore&) = delete;
    FilesSemaphore& operator=(const FilesSemaphore&) = delete;

    void Signal() { sem_post(&m_Semaphore); }
    void WaitForSignal()
    {
        while (sem_wait(&m_Semaphore) != 0)
        {
        }
    }
    void Reset()
    {
        sem_destroy(&m_Semaphore);
        sem_init(&m_Semaphore, 0, 0);
    }

private:
    sem_t m_Semaphore;
};
