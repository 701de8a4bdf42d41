#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/gikit/EnlightenSolver.h"
#include "platform/gikit/EnlightenSystem.h"

namespace Enlighten
{
class UpdateManagerWorker;

// A command to the worker. With a worker thread, commands are copied into its
// queue, so the sender may reuse its records at once.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(UpdateManagerWorker& worker) const = 0;
    virtual Command* Clone() const = 0;
};

template <class Derived> class CommandOf : public Command
{
public:
    Command* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

// Calls a setter of the system or probe set with a GUID, when it is registered.
template <class Object, class Value>
class SetParameterCommand : public CommandOf<SetParameterCommand<Object, Value>>
{
public:
    using Setter = void (Object::*)(const Value&);
    SetParameterCommand(const Geo::GeoGuid& guid, Setter setter, const Value& value)
        : m_Guid(guid), m_Setter(setter), m_Value(value)
    {
    }
    void Execute(UpdateManagerWorker& worker) const override;

private:
    Geo::GeoGuid m_Guid;
    Setter m_Setter;
    Value m_Value;
};

template <class Light> class UpdateLightCommandGeneric : public CommandOf<UpdateLightCommandGeneric<Light>>
{
public:
    explicit UpdateLightCommandGeneric(const Light& light) : m_Light(light) {}
    void Execute(UpdateManagerWorker& worker) const override;

private:
    Light m_Light;
};

template <class Parameter>
class WorkerFunctionParameterCommand : public CommandOf<WorkerFunctionParameterCommand<Parameter>>
{
public:
    using Function = void (*)(UpdateManagerWorker&, const Parameter&);
    WorkerFunctionParameterCommand(Function function, const Parameter& parameter)
        : m_Function(function), m_Parameter(parameter)
    {
    }
    void Execute(UpdateManagerWorker& worker) const override { m_Function(worker, m_Parameter); }

private:
    Function m_Function;
    Parameter m_Parameter;
};

// Copies a system's input lighting (four floats an entry) out; run through a
// WorkerFunctionParameterCommand, then flush before reading the destination.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_SystemGuid;
    float* m_Destination = nullptr;
    int32_t m_EntryCapacity = 0;
    bool* m_Copied = nullptr; // may be null
};
void CopyInputLightingBuffer(UpdateManagerWorker& worker, const CopyInputLightingBufferInfo& info);

// Owns the registered systems, probe sets, lights and environments and runs
// the solve. Every operation here runs on the worker: its own thread when the
// manager is threaded, the caller otherwise.
class UpdateManagerWorker
{
public:
    UpdateManagerWorker(const UpdateManagerProperties& properties, bool threaded);
    ~UpdateManagerWorker();

    bool IsThreaded() const { return m_Threaded; }
    // Runs the command at once, or queues a copy and wakes the thread.
    void EnqueueCommand(const Command& command);
    // Returns once every command queued so far has run.
    void Flush();
    void Shutdown();

    BaseSystem* FindSystem(const Geo::GeoGuid& guid);
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid);

    void AddSystem(BaseSystem* system);
    void RemoveSystem(const Geo::GeoGuid& guid);
    void AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& guid);
    void UpdateLight(const Spotlight& light);
    void UpdateLight(const PointLight& light);
    void UpdateLight(const DirectionalLight& light);
    void RemoveLight(const Geo::GeoGuid& guid);
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void SetUpdateCounter(int64_t counter);
    void SetEnvironment(const Geo::GeoGuid& guid, const SolverEnvironment& environment);
    void EnvironmentChanged(const Geo::GeoGuid& guid);
    void MarkAllForUpdate();
    // One solve step over everything registered.
    void Solve();
    bool RunJob(int32_t workerIndex);

private:
    struct Job
    {
        enum Kind : uint8_t
        {
            kSweep,
            kOutput,
            kProbes,
        } m_Kind;
        uint32_t m_Index;
        void* m_Object;
    };

    void ThreadMain();
    void RunJobs();
    void MarkSystemsDirty();
    void DestroySystem(BaseSystem* system);
    const SolverEnvironment* FindEnvironment(const Geo::GeoGuid& guid) const;

    UpdateManagerProperties m_Properties;
    UpdateManagerWorkerProperties m_WorkerProperties;
    bool m_Threaded;
    int64_t m_UpdateCounter;
    std::map<Geo::GeoGuid, BaseSystem*> m_Systems;
    std::map<Geo::GeoGuid, BaseProbeSet*> m_ProbeSets;
    std::map<Geo::GeoGuid, SolverEnvironment> m_Environments;
    std::map<Geo::GeoGuid, uint32_t> m_LightKinds;
    SolverLights m_Lights;

    std::vector<Job> m_Jobs;
    std::atomic<uint32_t> m_NextJob{0};
    std::map<const BaseProbeSet*, std::vector<const BaseSystem*>> m_ProbeSystems;

    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::unique_ptr<Command>> m_Queue;
    bool m_Running = false;
    bool m_Quit = false;
};

// The CPU update manager: builds systems and probe sets from precomputed data,
// registers them with its worker and queues one solve step an update.
class MultithreadCpuUpdateManager
{
public:
    MultithreadCpuUpdateManager(const UpdateManagerProperties& properties, int32_t flags);
    virtual void Release();
    virtual ~MultithreadCpuUpdateManager();
    virtual void Update();
    // The system factory; engines make their own system classes here.
    virtual BaseSystem* CreateSystem();

    void ShutdownWorker();
    void FlushCommands();
    // True while a queued solve step has not finished.
    bool IsUpdateBusy() const { return m_UpdatePending.load(std::memory_order_acquire) != 0; }
    UpdateManagerWorker* GetWorker() { return m_Worker.get(); }
    const UpdateManagerProperties& GetProperties() const { return m_Properties; }

    // Null when the blocks do not belong together. The system is the
    // manager's until added; RemoveSystem frees it either way.
    BaseSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                               const VisibilityData* visibility, int32_t flags);
    bool AddSystem(BaseSystem* system);
    void RemoveSystem(const Geo::GeoGuid& guid, int32_t flags);
    // output: 27 floats a probe, written by each solve.
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t flags, const float* positions,
                                   int32_t coefficientCount, float* output);
    void ReleaseProbeSet(BaseProbeSet* probeSet);
    bool AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& guid, int32_t flags);
    void RemoveLight(const Geo::GeoGuid& guid);
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void SetUpdateCounter(int64_t counter);
    void EnvironmentChanged(const Geo::GeoGuid& guid);
    // cube: six faces (+X, -X, +Y, -Y, +Z, -Z) of resolution^2 RGBA floats.
    void UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* cube);
    void MarkAllForUpdate();

private:
    UpdateManagerProperties m_Properties;
    std::unique_ptr<UpdateManagerWorker> m_Worker;
    std::atomic<int32_t> m_UpdatePending{0};
    // What the caller's side knows, so that add and remove answer at once.
    std::map<Geo::GeoGuid, BaseSystem*> m_AllocatedSystems;
    std::map<Geo::GeoGuid, BaseSystem*> m_AddedSystems;
    std::map<Geo::GeoGuid, BaseProbeSet*> m_AddedProbeSets;
    bool m_ThreadGroupStarted = false;
};

template <class Object, class Value>
void SetParameterCommand<Object, Value>::Execute(UpdateManagerWorker& worker) const
{
    Object* object = nullptr;
    if constexpr (std::is_base_of_v<BaseSystem, Object>)
        object = static_cast<Object*>(worker.FindSystem(m_Guid));
    else
        object = worker.FindProbeSet(m_Guid);
    if (object)
        (object->*m_Setter)(m_Value);
}

template <class Light> void UpdateLightCommandGeneric<Light>::Execute(UpdateManagerWorker& worker) const
{
    worker.UpdateLight(m_Light);
}
} // namespace Enlighten
