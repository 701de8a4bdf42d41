#pragma once

#include <semaphore.h>

// The counting semaphore threads hand work to each other with. It starts at
// count 0; Signal adds one and wakes a waiter, WaitForSignal blocks until the
// count is above zero and takes one.
class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Create();
    void Destroy();
    void WaitForSignal();
    void Signal();
    // Discards every signal not yet consumed. Only while nobody waits.
    void Reset();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
