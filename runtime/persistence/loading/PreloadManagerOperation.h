#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/loading/AsyncOperation.h"
#include "runtime/persistence/persistentmanager/IntegrationQueue.h"

// An operation the preload manager runs: one step on the loading thread
// (Perform), then main-thread steps (IntegrateTimeSliced once per step until it
// answers true, then IntegrateMainThread once). The state is written by the
// loading thread (performed) and by the main thread (done), each after a full
// barrier.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0, // queued or being performed
        kPerformed = 1,
        kDone = 2,
    };

    PreloadManagerOperation() = default;
    ~PreloadManagerOperation() override;

    bool IsDone() override { return GetState() == kDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, once per step until true; budgetMs bounds the slice.
    virtual bool IntegrateTimeSliced(int32_t budgetMs)
    {
        (void)budgetMs;
        return true;
    }
    virtual void IntegrateMainThread() {}
    // Asked of every queued and processing operation at the start of each frame.
    virtual bool MustCompleteNextFrame() { return false; }
    // False: the loading thread waits until this operation has been integrated.
    virtual bool ThreadContinuesBeforeIntegration() { return true; }

    State GetState() const { return State(m_State.load(std::memory_order_seq_cst)); }
    void SetState(State state)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_State.store(state, std::memory_order_seq_cst);
    }

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }
    // The field the load progress records write into.
    float* GetProgressField() { return reinterpret_cast<float*>(&m_Progress); }

private:
    std::atomic<int32_t> m_State{kQueued};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
static_assert(sizeof(std::atomic<float>) == sizeof(float) && std::atomic<float>::is_always_lock_free,
              "the progress field is written through a plain float pointer");

// Reads a list of objects on the loading thread; the objects that need a
// main-thread step (uploads, textures, meshes) are taken over a few at a time.
class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();
    ~LoadOperation() override;

    // Filled by the creator before the operation is queued; freed by Perform.
    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }

    void Perform() override;
    bool IntegrateTimeSliced(int32_t budgetMs) override;
    void IntegrateMainThread() override;

    IntegrationQueue& GetIntegrationQueue() { return m_IntegrationQueue; }
    // The per-object callback of the loading thread's reads.
    static void OnObjectLoaded(Object* object, void* integrationQueue);

protected:
    // The part of IntegrateTimeSliced shared with subclasses: the integration
    // queue's slice, then the procedural materials.
    bool IntegrateLoadedObjects(int32_t budgetMs);

private:
    dynamic_array<int32_t> m_InstanceIDs = dynamic_array<int32_t>(kMemThread);
    IntegrationQueue m_IntegrationQueue;
};
