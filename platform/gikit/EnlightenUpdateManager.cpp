/*
 * Takes the engine's calls on one side and runs the radiosity solve on the other, with a command
 * queue between them. MultithreadCpuUpdateManager checks a request, records which GUIDs are in use
 * and enqueues a command; UpdateManagerWorker executes commands in order, on its own thread or
 * directly on the caller. The worker's systems, lights and environments are changed by those
 * commands, so a solve sees what was queued before it. A solve sweeps the systems, then writes
 * outputs and probes, sharing the jobs of each phase among threads through one atomic index.
 * Systems and probe sets pass into the worker's ownership when their add command runs.
 */
#include "platform/gikit/EnlightenUpdateManager.h"

#include <algorithm>

namespace Enlighten
{
namespace
{
// Probes per job. A set of 150 probes gives jobs starting at 0, 64 and 128, the last one ending at
// 150.
constexpr uint32_t kProbeBlock = 64;

// Commands the manager itself sends to its worker.
class AddSystemCommand : public CommandOf<AddSystemCommand>
{
public:
    explicit AddSystemCommand(BaseSystem* system) : m_System(system) {}
    void Execute(UpdateManagerWorker& worker) const override { worker.AddSystem(m_System); }

private:
    BaseSystem* m_System;
};

// Carries only the pointer, so the probe set must stay alive until the worker has run the command
// and taken it over.
class AddProbeSetCommand : public CommandOf<AddProbeSetCommand>
{
public:
    explicit AddProbeSetCommand(BaseProbeSet* probeSet) : m_ProbeSet(probeSet) {}
    void Execute(UpdateManagerWorker& worker) const override { worker.AddProbeSet(m_ProbeSet); }

private:
    BaseProbeSet* m_ProbeSet;
};

// The worker method is a template argument, so each GUID operation gets its own command type while
// the GUID is the only data stored.
template <void (UpdateManagerWorker::*Operation)(const Geo::GeoGuid&)>
class GuidCommand : public CommandOf<GuidCommand<Operation>>
{
public:
    explicit GuidCommand(const Geo::GeoGuid& guid) : m_Guid(guid) {}
    void Execute(UpdateManagerWorker& worker) const override { (worker.*Operation)(m_Guid); }

private:
    Geo::GeoGuid m_Guid;
};

class WorkerPropertiesCommand : public CommandOf<WorkerPropertiesCommand>
{
public:
    explicit WorkerPropertiesCommand(const UpdateManagerWorkerProperties& properties)
        : m_Properties(properties)
    {
    }
    void Execute(UpdateManagerWorker& worker) const override { worker.SetWorkerProperties(m_Properties); }

private:
    UpdateManagerWorkerProperties m_Properties;
};

class UpdateCounterCommand : public CommandOf<UpdateCounterCommand>
{
public:
    explicit UpdateCounterCommand(int64_t counter) : m_Counter(counter) {}
    void Execute(UpdateManagerWorker& worker) const override { worker.SetUpdateCounter(m_Counter); }

private:
    int64_t m_Counter;
};

class EnvironmentCommand : public CommandOf<EnvironmentCommand>
{
public:
    EnvironmentCommand(const Geo::GeoGuid& guid, const SolverEnvironment& environment)
        : m_Guid(guid), m_Environment(environment)
    {
    }
    void Execute(UpdateManagerWorker& worker) const override { worker.SetEnvironment(m_Guid, m_Environment); }

private:
    Geo::GeoGuid m_Guid;
    SolverEnvironment m_Environment;
};

class MarkAllCommand : public CommandOf<MarkAllCommand>
{
public:
    void Execute(UpdateManagerWorker& worker) const override { worker.MarkAllForUpdate(); }
};

// Lowers the pending count even when Solve returns early because the update counter is 0;
// otherwise the manager's count would never come back down.
class SolveCommand : public CommandOf<SolveCommand>
{
public:
    explicit SolveCommand(std::atomic<int32_t>* pending) : m_Pending(pending) {}
    void Execute(UpdateManagerWorker& worker) const override
    {
        worker.Solve();
        m_Pending->fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    // Points into the manager, which therefore has to outlive every queued solve; its destructor
    // drains the queue first.
    std::atomic<int32_t>* m_Pending;
};

template <class Light> void StoreLight(std::vector<Light>& lights, const Light& light)
{
    for (Light& existing : lights)
        if (existing.m_Guid == light.m_Guid)
        {
            existing = light;
            return;
        }
    lights.push_back(light);
}

// Removes every light with this GUID and keeps the order of the rest; an unknown GUID leaves the
// list as it was.
template <class Light> void EraseLight(std::vector<Light>& lights, const Geo::GeoGuid& guid)
{
    lights.erase(std::remove_if(lights.begin(), lights.end(),
                                [&](const Light& light) { return light.m_Guid == guid; }),
                 lights.end());
}

// Destroys in two steps because the memory comes from the Geo allocator. The virtual destructor
// runs the derived class's cleanup before the block is freed. Null is accepted.
void DeleteSystem(BaseSystem* system)
{
    if (!system)
        return;
    system->~BaseSystem();
    Geo::GeoFree(system);
}
} // namespace

bool ExecuteWorkerJob(UpdateManagerWorker* worker, int32_t workerIndex)
{
    return worker && worker->RunJob(workerIndex);
}

// Reports false when the system is not registered or its own copy fails. The result pointer is
// optional, the copy happens either way.
void CopyInputLightingBuffer(UpdateManagerWorker& worker, const CopyInputLightingBufferInfo& info)
{
    const BaseSystem* system = worker.FindSystem(info.m_SystemGuid);
    const bool copied = system && system->CopyInputLighting(info.m_Destination, info.m_EntryCapacity);
    if (info.m_Copied)
        *info.m_Copied = copied;
}

UpdateManagerWorker::UpdateManagerWorker(const UpdateManagerProperties& properties, bool threaded)
    : m_Properties(properties), m_Threaded(threaded), m_UpdateCounter(properties.m_InitialUpdateCounter)
{
    // Started in the body, after the member initialisers, because ThreadMain uses the mutex, queue
    // and flags at once.
    if (m_Threaded)
        m_Thread = std::thread(&UpdateManagerWorker::ThreadMain, this);
}

UpdateManagerWorker::~UpdateManagerWorker()
{
    // The thread has to be joined before the maps are emptied, since commands still in the queue
    // may use or add systems and probe sets.
    Shutdown();
    for (auto& entry : m_Systems)
        DestroySystem(entry.second);
    for (auto& entry : m_ProbeSets)
        Geo::GeoDelete(entry.second);
}

// Lets the thread finish everything queued and joins it. A second call, or a worker without a
// thread, returns at once. Afterwards EnqueueCommand runs commands on the caller.
void UpdateManagerWorker::Shutdown()
{
    if (!m_Thread.joinable())
        return;
    {
        // The flag changes under the mutex so that the worker cannot test it, miss the change and
        // then sleep through the notification.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

// Without a thread the command runs before this returns. With one, a clone is queued, because
// callers pass temporaries that are gone by the time the worker gets to them.
void UpdateManagerWorker::EnqueueCommand(const Command& command)
{
    if (!m_Thread.joinable())
    {
        command.Execute(*this);
        return;
    }
    std::unique_ptr<Command> copy(command.Clone());
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(copy));
    }
    m_Wake.notify_one();
}

// Blocks until the queue is empty and the last command has finished. It must not be called from
// inside a command on the worker thread: m_Running would stay true and the wait would never end.
void UpdateManagerWorker::Flush()
{
    if (!m_Thread.joinable())
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Queue.empty() && !m_Running; });
}

void UpdateManagerWorker::ThreadMain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
        if (m_Queue.empty())
            break; // quit once everything queued has run
        // The command leaves the queue before it runs, so an empty queue alone does not mean idle;
        // m_Running covers that gap for Flush.
        std::unique_ptr<Command> command = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_Running = true;
        // Unlocked while executing, so other threads can keep queuing during a long solve.
        lock.unlock();
        command->Execute(*this);
        // Destroyed before the lock is taken again, so when Flush returns the command object is
        // gone too.
        command.reset();
        lock.lock();
        m_Running = false;
        if (m_Queue.empty())
            m_Idle.notify_all();
    }
    m_Idle.notify_all();
}

BaseSystem* UpdateManagerWorker::FindSystem(const Geo::GeoGuid& guid)
{
    auto found = m_Systems.find(guid);
    return found == m_Systems.end() ? nullptr : found->second;
}

BaseProbeSet* UpdateManagerWorker::FindProbeSet(const Geo::GeoGuid& guid)
{
    auto found = m_ProbeSets.find(guid);
    return found == m_ProbeSets.end() ? nullptr : found->second;
}

void UpdateManagerWorker::DestroySystem(BaseSystem* system)
{
    DeleteSystem(system);
}

// Takes ownership. Another system under the same GUID is destroyed and replaced, while adding the
// same pointer again only sets its outputs up anew and marks its input dirty.
void UpdateManagerWorker::AddSystem(BaseSystem* system)
{
    BaseSystem*& slot = m_Systems[system->GetSystemGuid()];
    if (slot && slot != system)
        DestroySystem(slot);
    slot = system;
    system->SetupOutputs(m_Properties);
    system->MarkInputDirty();
}

void UpdateManagerWorker::RemoveSystem(const Geo::GeoGuid& guid)
{
    auto found = m_Systems.find(guid);
    if (found == m_Systems.end())
        return;
    DestroySystem(found->second);
    m_Systems.erase(found);
}

void UpdateManagerWorker::AddProbeSet(BaseProbeSet* probeSet)
{
    BaseProbeSet*& slot = m_ProbeSets[probeSet->GetProbeSetGuid()];
    if (slot && slot != probeSet)
        Geo::GeoDelete(slot);
    slot = probeSet;
}

void UpdateManagerWorker::RemoveProbeSet(const Geo::GeoGuid& guid)
{
    auto found = m_ProbeSets.find(guid);
    if (found == m_ProbeSets.end())
        return;
    Geo::GeoDelete(found->second);
    m_ProbeSets.erase(found);
}

void UpdateManagerWorker::MarkSystemsDirty()
{
    for (auto& entry : m_Systems)
        entry.second->MarkInputDirty();
}

// Removes the GUID from all three lists first, so a light that changes kind, say from point to
// spot, is not counted twice. The stored copy keeps the falloff table's pointer, not its contents.
void UpdateManagerWorker::UpdateLight(const Spotlight& light)
{
    RemoveLight(light.m_Guid);
    StoreLight(m_Lights.m_Spotlights, light);
    MarkSystemsDirty();
}

void UpdateManagerWorker::UpdateLight(const PointLight& light)
{
    RemoveLight(light.m_Guid);
    StoreLight(m_Lights.m_PointLights, light);
    MarkSystemsDirty();
}

void UpdateManagerWorker::UpdateLight(const DirectionalLight& light)
{
    RemoveLight(light.m_Guid);
    StoreLight(m_Lights.m_DirectionalLights, light);
    MarkSystemsDirty();
}

void UpdateManagerWorker::RemoveLight(const Geo::GeoGuid& guid)
{
    EraseLight(m_Lights.m_Spotlights, guid);
    EraseLight(m_Lights.m_PointLights, guid);
    EraseLight(m_Lights.m_DirectionalLights, guid);
    MarkSystemsDirty();
}

// A record whose m_Enabled is not above 0 is dropped whole and the previous settings stay. New
// settings reach the systems with the next sweep, as RunJob passes them to each block.
void UpdateManagerWorker::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    if (properties.m_Enabled > 0.0f)
        m_WorkerProperties = properties;
}

void UpdateManagerWorker::SetUpdateCounter(int64_t counter)
{
    m_UpdateCounter = counter;
}

void UpdateManagerWorker::SetEnvironment(const Geo::GeoGuid& guid, const SolverEnvironment& environment)
{
    m_Environments[guid] = environment;
    MarkSystemsDirty();
}

// Forgets the stored environment, so systems and probe sets naming this GUID are solved with a
// null environment until SetEnvironment supplies a new one.
void UpdateManagerWorker::EnvironmentChanged(const Geo::GeoGuid& guid)
{
    m_Environments.erase(guid);
    MarkSystemsDirty();
}

// Marks every input dirty and, if updates had run out, allows one more. A positive or negative
// counter already permits a solve and is left alone.
void UpdateManagerWorker::MarkAllForUpdate()
{
    MarkSystemsDirty();
    if (m_UpdateCounter == 0)
        m_UpdateCounter = 1;
}

const SolverEnvironment* UpdateManagerWorker::FindEnvironment(const Geo::GeoGuid& guid) const
{
    auto found = m_Environments.find(guid);
    return found == m_Environments.end() ? nullptr : &found->second;
}

// Runs one update in two phases, each finished before the next begins. The counter limits how many
// run: 3 allows three solves and then stops at 0, while a negative value is never lowered and
// keeps updating.
void UpdateManagerWorker::Solve()
{
    if (m_UpdateCounter == 0)
        return;
    if (m_UpdateCounter > 0)
        --m_UpdateCounter;

    // One job per block of entries: a system of 600 entries gives (600 + 255) / 256 = 3 blocks.
    m_Jobs.clear();
    for (auto& entry : m_Systems)
        for (uint32_t block = 0; block < entry.second->GetBlockCount(); ++block)
            m_Jobs.push_back(Job{Job::kSweep, block, entry.second});
    RunJobs();
    // Has to wait for all blocks of all systems, because blocks read one another's values from the
    // previous sweep until then.
    for (auto& entry : m_Systems)
        entry.second->FinishSweep();

    m_Jobs.clear();
    // Rebuilt for each solve, so no pointer to a system removed since the last one survives here.
    m_ProbeSystems.clear();
    for (auto& entry : m_Systems)
        for (uint32_t rows = 0; rows < entry.second->GetOutputRowBlocks(); ++rows)
            m_Jobs.push_back(Job{Job::kOutput, rows, entry.second});
    if (m_Properties.m_SolveProbes)
        for (auto& entry : m_ProbeSets)
        {
            BaseProbeSet* probeSet = entry.second;
            // A linked system that is not registered is stored as null rather than skipped,
            // because SolveProbe expects entry i to belong to linked GUID i.
            std::vector<const BaseSystem*>& systems = m_ProbeSystems[probeSet];
            for (int32_t i = 0; i < probeSet->GetLinkedSystemCount(); ++i)
                systems.push_back(FindSystem(probeSet->GetLinkedSystemGuid(i)));
            // The job index is the first probe of the block, not the number of the block as in the
            // other two kinds.
            for (uint32_t first = 0; first < uint32_t(probeSet->GetProbeCount()); first += kProbeBlock)
                m_Jobs.push_back(Job{Job::kProbes, first, probeSet});
        }
    RunJobs();
    for (auto& entry : m_Systems)
        entry.second->CommitOutputs();
}

// Returns only when the whole list is done, which lets Solve reuse m_Jobs for its next phase. With
// no group, or one without threads, the calling thread does everything.
void UpdateManagerWorker::RunJobs()
{
    if (m_Jobs.empty())
        return;
    // Relaxed order is enough, since no other thread takes jobs until Execute hands out the tasks.
    m_NextJob.store(0, std::memory_order_relaxed);
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    const int32_t threads = group ? group->GetThreadCount() : 0;
    if (threads < 1)
    {
        while (RunJob(0))
        {
        }
        return;
    }
    std::vector<ThreadGroupTask> tasks(static_cast<size_t>(threads));
    for (int32_t i = 0; i < threads; ++i)
        tasks[size_t(i)] = ThreadGroupTask{this, nullptr, i};
    // Blocks until every task is done, so the local task array outlives its use.
    group->Execute(tasks.data());
    // Whatever a cancelled task left undone runs here, so a step always ends
    // with every job done.
    while (RunJob(0))
    {
    }
}

// Claims one index atomically, so no job runs twice. Past the end the index still grows with each
// failed call, which is harmless because RunJobs resets it before the next list. The list itself
// must not change while jobs run.
bool UpdateManagerWorker::RunJob(int32_t)
{
    const uint32_t index = m_NextJob.fetch_add(1, std::memory_order_acq_rel);
    if (index >= m_Jobs.size())
        return false;
    const Job& job = m_Jobs[index];
    switch (job.m_Kind)
    {
    case Job::kSweep:
    {
        // The job holds an untyped pointer, so each case has to cast back to exactly the type
        // Solve stored for that kind.
        BaseSystem* system = static_cast<BaseSystem*>(job.m_Object);
        system->SolveBlock(job.m_Index, m_Lights, FindEnvironment(system->GetEnvironmentGuid()),
                           m_WorkerProperties.m_BounceScale, m_WorkerProperties.m_IndirectOutputScale);
        break;
    }
    case Job::kOutput:
        static_cast<BaseSystem*>(job.m_Object)->WriteOutputRows(job.m_Index);
        break;
    case Job::kProbes:
    {
        BaseProbeSet* probeSet = static_cast<BaseProbeSet*>(job.m_Object);
        const SolverEnvironment* environment = FindEnvironment(probeSet->GetEnvironmentGuid());
        // Uses at() because it never inserts: several workers read this map at the same time.
        const std::vector<const BaseSystem*>& systems = m_ProbeSystems.at(probeSet);
        const int32_t end = std::min<int32_t>(probeSet->GetProbeCount(), int32_t(job.m_Index + kProbeBlock));
        for (int32_t probe = int32_t(job.m_Index); probe < end; ++probe)
            probeSet->SolveProbe(probe, environment, systems.data());
        break;
    }
    }
    return true;
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties, int32_t)
    : m_Properties(properties),
      m_Worker(new UpdateManagerWorker(properties, properties.m_UseWorkerThread != 0))
{
    // Started once the worker exists; no solve can need the threads earlier, as nothing has been
    // queued yet.
    if (m_Properties.m_ThreadGroup)
    {
        m_Properties.m_ThreadGroup->Start();
        m_ThreadGroupStarted = true;
    }
}

// Ends the object's life and returns its memory to the Geo allocator, so the manager must have
// been created from it and must not be touched afterwards.
void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    Geo::GeoFree(this);
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    ShutdownWorker();
    // Deletes the added systems and probe sets, which the worker owns; the loop below handles
    // systems that were allocated but never added.
    m_Worker.reset();
    for (auto& entry : m_AllocatedSystems)
        DeleteSystem(entry.second);
}

// The worker stops first, because solves still in its queue run on the thread group. The started
// flag keeps Stop from being called twice when the destructor follows an explicit shutdown.
void MultithreadCpuUpdateManager::ShutdownWorker()
{
    if (m_Worker)
        m_Worker->Shutdown();
    if (m_ThreadGroupStarted)
    {
        m_Properties.m_ThreadGroup->Stop();
        m_ThreadGroupStarted = false;
    }
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    m_Worker->Flush();
}

void MultithreadCpuUpdateManager::Update()
{
    // Counted before queuing: without a worker thread the command runs inside EnqueueCommand and
    // lowers the count straight away.
    m_UpdatePending.fetch_add(1, std::memory_order_acq_rel);
    m_Worker->EnqueueCommand(SolveCommand(&m_UpdatePending));
}

BaseSystem* MultithreadCpuUpdateManager::CreateSystem()
{
    return Geo::GeoNew<CpuSystem>("CpuSystem", 0);
}

// Builds a system that the manager owns until AddSystem passes it on. Returns null for a missing
// core or workspace, a GUID already allocated or added, or a failed initialisation, whose system
// is deleted here.
BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core,
                                                        const InputWorkspace* workspace,
                                                        const VisibilityData* visibility, int32_t)
{
    if (!core || !workspace)
        return nullptr;
    const Geo::GeoGuid guid = GetSystemGuid(core);
    if (m_AllocatedSystems.count(guid) || m_AddedSystems.count(guid))
        return nullptr;
    BaseSystem* system = CreateSystem();
    if (!system)
        return nullptr;
    if (!system->Initialise(core, workspace, visibility))
    {
        DeleteSystem(system);
        return nullptr;
    }
    m_AllocatedSystems[guid] = system;
    return system;
}

// Accepts only a pointer that AllocateSystem returned and that has not been added yet. From here
// on the system belongs to the worker, and the manager keeps its GUID to refuse duplicates.
bool MultithreadCpuUpdateManager::AddSystem(BaseSystem* system)
{
    if (!system)
        return false;
    auto found = m_AllocatedSystems.find(system->GetSystemGuid());
    if (found == m_AllocatedSystems.end() || found->second != system)
        return false;
    m_AllocatedSystems.erase(found);
    m_AddedSystems[system->GetSystemGuid()] = system;
    m_Worker->EnqueueCommand(AddSystemCommand(system));
    return true;
}

void MultithreadCpuUpdateManager::RemoveSystem(const Geo::GeoGuid& guid, int32_t)
{
    auto allocated = m_AllocatedSystems.find(guid);
    if (allocated != m_AllocatedSystems.end())
    {
        // The worker has never seen this system, so it can be deleted directly on the calling
        // thread.
        DeleteSystem(allocated->second);
        m_AllocatedSystems.erase(allocated);
        return;
    }
    // An added system is deleted by the worker, after the solves queued before this. The GUID is
    // free again at once: a new system's add command lands behind this one in the queue.
    if (m_AddedSystems.erase(guid))
        m_Worker->EnqueueCommand(GuidCommand<&UpdateManagerWorker::RemoveSystem>(guid));
}

// Nothing is recorded here, so the set stays with the caller until AddProbeSet succeeds. Only nine
// coefficients per colour, L2, are accepted.
BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t,
                                                            const float* positions, int32_t coefficientCount,
                                                            float* output)
{
    if (!core || !output || coefficientCount != 9)
        return nullptr;
    return Geo::GeoNew<BaseProbeSet>("BaseProbeSet", core, positions, coefficientCount, output);
}

// Meant for a set that was not added; once added, the worker owns and deletes it.
void MultithreadCpuUpdateManager::ReleaseProbeSet(BaseProbeSet* probeSet)
{
    Geo::GeoDelete(probeSet);
}

// On false, for null or a GUID already in use, ownership does not move.
bool MultithreadCpuUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    if (!probeSet || m_AddedProbeSets.count(probeSet->GetProbeSetGuid()))
        return false;
    m_AddedProbeSets[probeSet->GetProbeSetGuid()] = probeSet;
    m_Worker->EnqueueCommand(AddProbeSetCommand(probeSet));
    return true;
}

void MultithreadCpuUpdateManager::RemoveProbeSet(const Geo::GeoGuid& guid, int32_t)
{
    if (m_AddedProbeSets.erase(guid))
        m_Worker->EnqueueCommand(GuidCommand<&UpdateManagerWorker::RemoveProbeSet>(guid));
}

void MultithreadCpuUpdateManager::RemoveLight(const Geo::GeoGuid& guid)
{
    m_Worker->EnqueueCommand(GuidCommand<&UpdateManagerWorker::RemoveLight>(guid));
}

void MultithreadCpuUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    m_Worker->EnqueueCommand(WorkerPropertiesCommand(properties));
}

void MultithreadCpuUpdateManager::SetUpdateCounter(int64_t counter)
{
    m_Worker->EnqueueCommand(UpdateCounterCommand(counter));
}

void MultithreadCpuUpdateManager::EnvironmentChanged(const Geo::GeoGuid& guid)
{
    m_Worker->EnqueueCommand(GuidCommand<&UpdateManagerWorker::EnvironmentChanged>(guid));
}

// Reduces a cube map to one mean colour per face, so the caller's data is needed only during this
// call. A null cube or a resolution below 1 drops the stored environment instead.
void MultithreadCpuUpdateManager::UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution,
                                                    const float* cube)
{
    if (!cube || resolution < 1)
    {
        EnvironmentChanged(guid);
        return;
    }
    // The solver needs only each face's mean; reducing here keeps the command small.
    SolverEnvironment environment;
    const size_t texels = size_t(resolution) * size_t(resolution);
    for (int face = 0; face < 6; ++face)
    {
        // Summed in double so that large faces do not lose small values to rounding.
        double sum[3] = {0, 0, 0};
        // Faces follow one another with four floats per texel, the fourth being ignored. At
        // resolution 2 a face has 4 texels, so face 1 starts at float 16.
        const float* values = cube + size_t(face) * texels * 4;
        for (size_t t = 0; t < texels; ++t)
            for (int c = 0; c < 3; ++c)
                sum[c] += values[t * 4 + c];
        for (int c = 0; c < 3; ++c)
            environment.m_Faces[face][c] = float(sum[c] / double(texels));
    }
    m_Worker->EnqueueCommand(EnvironmentCommand(guid, environment));
}

void MultithreadCpuUpdateManager::MarkAllForUpdate()
{
    m_Worker->EnqueueCommand(MarkAllCommand());
}
} // namespace Enlighten
