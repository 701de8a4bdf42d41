/*
 * Runs procedural material linking and computing on a worker thread while engine objects stay with
 * the main thread. The main thread fills a command list that Update swaps over to the worker, and
 * the worker answers through a second list guarded by a small lock, which Update executes on the
 * next occasion it gets the lock. A job, a private copy of a material's state, travels inside
 * these commands and belongs to whichever side holds the command. Atomic counters of commands,
 * results and fences together tell IsProcessing whether work is left. Nothing advances unless the
 * main thread keeps calling Update.
 */
#include "runtime/shaders/substance/SubstanceSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/loading/LoadingProcedurals.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstanceLinking.h"
#include "runtime/shaders/substance/SubstanceMaterialSteps.h"

namespace
{
SubstanceSystem* g_SubstanceSystem = nullptr;

// A list that executed 33 commands has grown to a capacity of 64 and gives its buffer back; one
// that executed 32 keeps its buffer for the next round.
constexpr size_t kKeptListCapacity = 32;
constexpr int kMaterialsIntegratedPerFrame = 40;
constexpr uint64_t kActiveBudgetForLevelOne = 0x4000000;
// Counted on the loading thread; the system reads it on the main thread.
std::atomic<int32_t> g_LoadCounter{0};

// Without a system there is no pending work, so loading has nothing to wait for.
bool ProceduralWorkPending()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing();
}

void UpdateForLoading(uint32_t flags)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(flags);
}

// Counts even when no system exists, because the counter is a global and not a member.
void CountLoadStarted()
{
    g_LoadCounter.fetch_add(1);
}

// What loading asks of the procedural materials.
class SubstanceLoading final : public ILoadingProcedurals
{
public:
    bool HasWork() override { return ProceduralWorkPending(); }
    void Update(uint32_t flags) override { UpdateForLoading(flags); }
    void LoadStarted() override { CountLoadStarted(); }
};

SubstanceLoading g_SubstanceLoading;

// The message runs on past its one declared byte: the allocation adds the text's length, and the
// declared byte leaves room for the terminator.
struct ErrorPayload
{
    int32_t code;
    char message[1];
};
} // namespace

// Copied bytewise because at16 is a plain byte array that also carries an instance ID or a whole
// output result, depending on the command.
void* SubstanceCommand::Pointer16() const
{
    void* pointer = nullptr;
    std::memcpy(&pointer, at16, sizeof(pointer));
    return pointer;
}

void SubstanceCommand::SetPointer16(const void* pointer)
{
    std::memcpy(at16, &pointer, sizeof(pointer));
}

SubstanceCommandList::~SubstanceCommandList()
{
    if (data != nullptr)
        TAVRO_FREE(kMemSubstance, data);
}

// The returned reference holds until the next Append, which may move the buffer. Capacity goes 1,
// 2, 4, 8 and so on.
SubstanceCommand& SubstanceCommandList::Append()
{
    if (count == capacity)
    {
        size_t grown = capacity == 0 ? 1 : capacity * 2;
        data = static_cast<SubstanceCommand*>(
            TAVRO_REALLOC(kMemSubstance, data, grown * sizeof(SubstanceCommand)));
        capacity = grown;
    }
    // Slots are reused after a list has been executed, and fresh ones come uninitialized from the
    // reallocation, so each is reset before it is handed out.
    data[count] = SubstanceCommand();
    return data[count++];
}

// Exchanges buffers without copying commands. In Update the worker's executed, empty list comes
// back this way and becomes the next one to fill.
void SubstanceCommandList::SwapWith(SubstanceCommandList& other)
{
    std::swap(data, other.data);
    std::swap(count, other.count);
    std::swap(capacity, other.capacity);
}

void BuildSubstanceBudget(uint8_t (&record)[112], int processors, int usage, uint64_t memoryBytes)
{
    std::memset(record, 0, sizeof(record));
    // Index 0 always stays in use, even with an unknown processor count of 0. With 8 processors
    // and usage 2, half is 4, so indexes 0 to 3 get 9 and 4 to 31 get 1; with usage 1 only index 0
    // gets 9.
    int half = processors <= 0 ? 0 : processors / 2;
    half = std::max(half, 1);
    for (int k = 0; k < 32; ++k)
        record[4 + k] = (usage == 1 && k > 0) || (usage == 2 && k >= half) ? 1 : 9;
    std::memcpy(record + 72, &memoryBytes, sizeof(memoryBytes));
}

SubstanceSystem* GetSubstanceSystem()
{
    return g_SubstanceSystem;
}

int32_t SubstanceSystem::GetLoadCounter()
{
    return g_LoadCounter.load();
}

// A second call changes nothing while a system exists. The object is built in labelled memory, so
// DestroySubstanceSystem must run the destructor by hand and free the block itself.
void CreateSubstanceSystem()
{
    if (g_SubstanceSystem != nullptr)
        return;
    void* memory = TAVRO_MALLOC(kMemSubstance, sizeof(SubstanceSystem));
    g_SubstanceSystem = new (memory) SubstanceSystem();
    SetProceduralMaterialModule(g_SubstanceSystem);
    // Left installed when the system goes: each answer finds no system then.
    SetLoadingProcedurals(&g_SubstanceLoading);
}

void DestroySubstanceSystem()
{
    SubstanceSystem* system = g_SubstanceSystem;
    if (system == nullptr)
        return;
    SetProceduralMaterialModule(nullptr);
    // The global pointer is cleared only after this, so code running while the destructor waits
    // for the worker still finds the system through GetSubstanceSystem.
    system->~SubstanceSystem();
    TAVRO_FREE(kMemSubstance, system);
    g_SubstanceSystem = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    proctex_callbacks callbacks{&KitAllocate, &KitDeliver, this};
    if (proctex_context_init(&m_KitContext, &callbacks) != 0)
        ErrorString("Failed to initialize the substance engine");
    // sysconf answers -1 on failure, which is stored as 0; BuildSubstanceBudget then works with a
    // half of 1.
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    m_ProcessorCount = processors > 0 ? int32_t(processors) : 0;
    m_ComputationsEnabled.store(1);
    m_Worker.SetName("SubstanceWorker");
    // Started last, since the worker uses the members set up above as soon as it runs.
    m_Worker.Run(&WorkerMain, this);
}

SubstanceSystem::~SubstanceSystem()
{
    m_Quit.store(1);
    m_WorkerSemaphore.Signal();
    // A batch still running may wait for a texture's pixels or for the
    // main-list lock, which only this thread's frame update would give it.
    while (m_WorkerBusy.load() != 0)
    {
        ServeTextureInputRequest();
        int32_t waiting = 1;
        if (m_LockWaiter.compare_exchange_strong(waiting, 0))
            m_MainSemaphore.Signal();
        Thread::Sleep(0.001);
    }
    m_Worker.WaitForExit(0);
    // Work that never ran still owns its jobs and pixel buffers.
    for (SubstanceCommandList* list : {&m_WorkerFilling, &m_WorkerRunning, &m_MainList})
    {
        for (size_t i = 0; i < list->count; ++i)
        {
            const SubstanceCommand& command = list->data[i];
            // Which payload is owned depends on the command: a job at byte 8, an error text at
            // byte 16, or a result whose buffer must be freed. A new command that owns memory
            // needs a case here as well as in ExecuteCommand.
            switch (command.id)
            {
            case kForgetJob:
            case kStartComputation:
            case kQueueForLinking:
            case kIntegrateAndCompute:
            case kIntegrate:
                DestroyJob(static_cast<ProceduralMaterialState*>(command.at8.pointer));
                break;
            case kReportError:
                TAVRO_FREE(kMemSubstance, command.Pointer16());
                break;
            case kResult:
            {
                SubstanceOutputResult result;
                std::memcpy(&result, command.at16, sizeof(result));
                OnFree(result.buffer);
                break;
            }
            default:
                break;
            }
        }
        list->count = 0;
    }
    for (ProceduralMaterialState* job : m_LinkQueue)
        DestroyJob(job);
    for (auto& entry : m_ResultsByMaterial)
        for (auto& result : entry.second)
            OnFree(result.second.buffer);
    for (auto& entry : m_CurrentResults)
        OnFree(entry.second.buffer);
    if (m_KitContext != nullptr)
        proctex_context_release(m_KitContext);
}

// Raises small alignments to 16, so a request for 4 gets 16 while one for 64 keeps 64. Callers
// must handle null, as running out of memory is reported and not fatal here.
void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* memory = LabelledAlloc(kMemSubstance, size, MemAlignment(alignment < 16 ? 16 : alignment),
                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Could not allocate %d bytes in OnMalloc (SubstanceSystem)", int(size));
    return memory;
}

void SubstanceSystem::OnFree(void* memory)
{
    if (memory != nullptr)
        TAVRO_FREE(kMemSubstance, memory);
}

void* SubstanceSystem::KitAllocate(size_t size, size_t alignment, void*)
{
    return OnMalloc(size, alignment);
}

// The kit's delivery callback, with the system passed as user. It takes over the result's buffer:
// an output missing from the table has its buffer freed at once, any other is filed under its
// texture's instance ID, not under the kit's uid.
void SubstanceSystem::KitDeliver(proctex_handle*, unsigned outputUid, const proctex_output_result* result,
                                 void* user)
{
    SubstanceSystem* system = static_cast<SubstanceSystem*>(user);
    auto found = system->m_OutputTable.find(outputUid);
    if (found == system->m_OutputTable.end())
    {
        OnFree(result->buffer);
        return;
    }
    SubstanceOutputResult& stored = system->m_CurrentResults[found->second.textureInstanceID];
    // A second delivery for the same texture replaces the first, whose buffer would otherwise be
    // lost.
    OnFree(stored.buffer);
    stored.buffer = result->buffer;
    stored.width = result->width;
    stored.height = result->height;
    stored.format = result->format;
    stored.formatFlags = result->formatFlags;
    stored.mipmaps = result->mipmaps;
}

void SubstanceSystem::SetResults(const SubstanceOutputResults& results)
{
    if (&results != &m_CurrentResults)
        m_CurrentResults = results;
}

ProceduralMaterialState* SubstanceSystem::NewJob(const ProceduralMaterialState& state)
{
    void* memory = TAVRO_MALLOC(kMemSubstance, sizeof(ProceduralMaterialState));
    return new (memory) ProceduralMaterialState(state);
}

void SubstanceSystem::DestroyJob(ProceduralMaterialState* job)
{
    if (job == nullptr)
        return;
    job->~ProceduralMaterialState();
    TAVRO_FREE(kMemSubstance, job);
}

// Can be called from the worker: the text is copied, and the main thread looks up the material's
// name and prints the message later. The payload belongs to the command until kReportError frees
// it. It takes the main-list lock, so the caller must not hold that lock.
void SubstanceSystem::ReportError(const char* message, int32_t materialInstanceID, int32_t code)
{
    size_t length = std::strlen(message);
    ErrorPayload* payload =
        static_cast<ErrorPayload*>(TAVRO_MALLOC(kMemSubstance, sizeof(ErrorPayload) + length));
    payload->code = code;
    std::memcpy(payload->message, message, length + 1);
    SubstanceCommand command;
    command.id = kReportError;
    command.at8.words[0] = materialInstanceID;
    command.at8.words[1] = code;
    command.SetPointer16(payload);
    PushMainThreadCommand(command, true);
}

// Blocks until the main list is free. The lock does not nest: a thread that already holds it would
// wait for itself. After a wake-up the loop tries again, since the signal says that the lock was
// released, not that it was handed over.
void SubstanceSystem::TakeMainListLock()
{
    for (;;)
    {
        int32_t expected = 0;
        if (m_MainListLock.compare_exchange_strong(expected, 1))
            return;
        // If Update releases the lock between the failed exchange and this store, the wake-up is
        // only delayed: the next Update takes the lock, releases it and then finds the flag.
        m_LockWaiter.store(1);
        m_MainSemaphore.WaitForSignal();
    }
}

// Pass false for takeLock only when the lock is already held, as StartComputation does to push
// several commands as one group.
void SubstanceSystem::PushMainThreadCommand(const SubstanceCommand& command, bool takeLock)
{
    if (takeLock)
        TakeMainListLock();
    // Counted before it is appended, so IsProcessing cannot miss a command that is already in a
    // list.
    m_PendingCommands.fetch_add(1);
    m_MainList.Append() = command;
    if (takeLock)
        m_MainListLock.store(0);
}

// The filling list has no lock. It belongs to the main thread, and the worker sees its commands
// only after Update has swapped the lists.
void SubstanceSystem::PushWorkerCommand(const SubstanceCommand& command)
{
    m_PendingCommands.fetch_add(1);
    m_WorkerFilling.Append() = command;
}

void SubstanceSystem::ReleaseHandle(proctex_handle* handle)
{
    if (handle == nullptr)
        return;
    // The running batch may still use the handle, so the release is queued behind it. On the
    // worker, or while the worker is idle, the handle goes at once.
    if (CurrentThreadIsMainThread() && m_WorkerBusy.load() != 0)
    {
        SubstanceCommand command;
        command.id = kReleaseHandle;
        command.at8.pointer = handle;
        PushWorkerCommand(command);
        return;
    }
    proctex_handle_release(handle);
}

void SubstanceSystem::ExecuteCommands(SubstanceCommandList& list)
{
    if (list.count == 0)
        return;
    for (size_t i = 0; i < list.count; ++i)
    {
        ExecuteCommand(list.data[i]);
        // Lowered only after the command has run. Whatever the command pushed or counted in turn
        // is then already in the counters, so IsProcessing does not drop to false between two
        // steps of a chain.
        m_PendingCommands.fetch_sub(1);
    }
    size_t executed = list.count;
    list.count = 0;
    if (executed > kKeptListCapacity)
    {
        TAVRO_FREE(kMemSubstance, list.data);
        list.data = nullptr;
        list.capacity = 0;
    }
}

void SubstanceSystem::ExecuteCommand(const SubstanceCommand& command)
{
    // Meaningful only for commands that carry a job; others keep a handle or two integers in the
    // same bytes, so each case decides how to read them.
    ProceduralMaterialState* job = static_cast<ProceduralMaterialState*>(command.at8.pointer);
    switch (command.id)
    {
    case kRegisterMaterial:
    {
        proctex_handle* handle = static_cast<proctex_handle*>(command.at8.pointer);
        int32_t instanceID = 0;
        std::memcpy(&instanceID, command.at16, sizeof(instanceID));
        m_HandleMutex.Lock();
        m_MaterialsByHandle[handle].insert(instanceID);
        m_HandleMutex.Unlock();
        break;
    }
    // The end of a linking round: the linked data goes back to its inactive budget, then the job
    // is destroyed.
    case kForgetJob:
        UpdateMemoryBudget(job->GetLinkedData(), false, false);
        DestroyJob(job);
        break;
    case kReportError:
    {
        ErrorPayload* payload = static_cast<ErrorPayload*>(command.Pointer16());
        int32_t instanceID = command.at8.words[0];
        // The material may be gone by the time the error arrives. It is then printed as INVALID,
        // with 0 as the object the message refers to.
        const char* name = FindSubstanceMaterialName(instanceID);
        ReportMessageFormat(kLogModeError, name != nullptr ? instanceID : 0, __LINE__,
                            "%s Material(%s) Error Code (%u)", payload->message,
                            name != nullptr ? name : "INVALID", uint32_t(payload->code));
        TAVRO_FREE(kMemSubstance, payload);
        break;
    }
    case kPackQueued:
        PackQueuedMaterials();
        break;
    case kNothing:
        break;
    case kEnableComputations:
        m_ComputationsEnabled.store(1);
        break;
    case kStartComputation:
        StartComputation(job);
        break;
    case kQueueAfterLinking:
        QueueSubstanceOfMaterial(command.at8.words[0], true);
        break;
    case kQueueForLinking:
        m_LinkQueue.push_back(job);
        m_LinkQueueLength.fetch_add(1);
        break;
    case kIntegrateAndCompute:
    {
        // The job is handed over to the integration, so only the returned ID is used afterwards; 0
        // means there is nothing to compute.
        int32_t material = IntegrateSubstanceJob(job);
        if (material != 0)
            QueueSubstanceOfMaterial(material, false);
        break;
    }
    case kReleaseHandle:
        proctex_handle_release(static_cast<proctex_handle*>(command.at8.pointer));
        break;
    case kIntegrate:
        IntegrateSubstanceJob(job);
        break;
    case kResult:
    {
        SubstanceOutputResult result;
        std::memcpy(&result, command.at16, sizeof(result));
        // The result's buffer now belongs to this map until Update integrates it. Raising the
        // outstanding count here, before the command itself is counted off, keeps IsProcessing
        // true in between.
        m_ResultsByMaterial[command.at8.words[0]].push_back({command.at8.words[1], result});
        m_OutstandingResults.fetch_add(1);
        break;
    }
    case kWaitForFence:
        // Runs on the worker, so the wait for the graphics device does not block the main thread.
        // The count drops even without a device, or a wait for completion would not end.
        if (GfxDevice* device = CurrentGfxDevice())
            device->WaitOnCPUFence(command.at8.words[0]);
        m_OutstandingFences.fetch_sub(1);
        break;
    case kComputationDropped:
        LowerSubstancePendingComputations(command.at8.words[0]);
        break;
    default:
        break;
    }
}

bool SubstanceSystem::IsProcessing() const
{
    return m_PendingCommands.load() > 0 || m_OutstandingResults.load() > 0 || m_OutstandingFences.load() > 0;
}

void* SubstanceSystem::WorkerMain(void* self)
{
    SubstanceSystem* system = static_cast<SubstanceSystem*>(self);
    for (;;)
    {
        system->m_WorkerSemaphore.WaitForSignal();
        if (system->m_Quit.load() != 0)
            break;
        // Update has already set m_WorkerBusy and filled this list. The flag goes back to 0 only
        // after the whole batch, which is what allows the next swap.
        system->ExecuteCommands(system->m_WorkerRunning);
        system->m_WorkerBusy.store(0);
    }
    return nullptr;
}

void SubstanceSystem::Update(uint32_t flags)
{
    // However many link requests came in, one pack command is enough. Three requests leave three
    // kQueueForLinking commands followed by one kPackQueued, so all three jobs are in the queue
    // when packing starts.
    if (m_LinkRequests.exchange(0) > 0)
    {
        SubstanceCommand command;
        command.id = kPackQueued;
        PushWorkerCommand(command);
    }
    int32_t unlocked = 0;
    // Only tries the lock. If the worker is pushing right now, its commands wait for the next
    // update and the frame is not held up.
    if (m_MainListLock.compare_exchange_strong(unlocked, 1))
    {
        ExecuteCommands(m_MainList);
        m_MainListLock.store(0);
        int32_t waiting = 1;
        // Clearing the flag pairs one signal with one waiter. The same semaphore also ends texture
        // requests, so a surplus signal could let a later request return before its pixels are
        // there.
        if (m_LockWaiter.compare_exchange_strong(waiting, 0))
            m_MainSemaphore.Signal();
    }
    int32_t idle = 0;
    // Claiming the busy flag before the swap keeps the main thread off a list the worker is
    // executing. While the worker is busy, commands gather in the filling list and go over
    // together later.
    if (m_WorkerFilling.count != 0 && m_WorkerBusy.compare_exchange_strong(idle, 1))
    {
        m_WorkerFilling.SwapWith(m_WorkerRunning);
        m_WorkerSemaphore.Signal();
    }
    ServeTextureInputRequest();
    if (m_Waiting == 0 && (flags & 1) == 0 && IsPlayModeActive())
        UpdateSubstanceAnimations(*this);
    int integrated = 0;
    // The limit counts materials, not textures, and spreads big loads over frames: 100 materials
    // with results take three updates, of 40, 40 and 20.
    while (integrated < kMaterialsIntegratedPerFrame && !m_ResultsByMaterial.empty())
    {
        auto entry = m_ResultsByMaterial.begin();
        IntegrateSubstanceResults(entry->first, entry->second);
        m_OutstandingResults.fetch_sub(int32_t(entry->second.size()));
        m_ResultsByMaterial.erase(entry);
        ++integrated;
    }
    // Only the update that integrates the last outstanding result adds a fence. The swap above is
    // already done, so the command leaves with a later update, and the raised fence count keeps
    // IsProcessing true until the worker has waited for it.
    if (integrated >= 1 && m_OutstandingResults.load() == 0)
    {
        m_OutstandingFences.fetch_add(1);
        SubstanceCommand command;
        command.id = kWaitForFence;
        GfxDevice* device = CurrentGfxDevice();
        command.at8.words[0] = device != nullptr ? device->InsertCPUFence() : 0;
        PushWorkerCommand(command);
    }
}

// On the main thread this drives Update itself. On any other thread it only polls, so the main
// thread must keep updating or the call does not return.
void SubstanceSystem::WaitForCompletion(SubstanceProgress* progress)
{
    m_Waiting = 1;
    int32_t queued = m_LinkQueueLength.load();
    if (progress != nullptr)
        progress->total += float(queued);
    while (IsProcessing())
    {
        if (CurrentThreadIsMainThread())
            Update(0);
        if (progress != nullptr)
        {
            const int32_t now = m_LinkQueueLength.load();
            progress->done = std::min(progress->done + float(queued - now), progress->total);
            *progress->output =
                progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
            queued = now;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = 0;
}

// Runs on the worker and takes over the job. When computations are disabled the job ends here, and
// the main thread is told to lower the material's pending count, as no result will do it.
void SubstanceSystem::StartComputation(ProceduralMaterialState* job)
{
    SubstanceCommand command;
    if (m_ComputationsEnabled.load() < 1)
    {
        command.id = kComputationDropped;
        command.at8.words[0] = job->m_MaterialInstanceID;
        PushMainThreadCommand(command, true);
        DestroyJob(job);
        return;
    }
    m_CurrentJob = job;
    m_CurrentResults.clear();
    bool started = job->StartComputation(m_CurrentResults);
    // Read before the job goes into the main list, from where the main thread takes it over.
    int32_t material = job->m_MaterialInstanceID;
    // One hold of the lock covers the job and all its results, so Update executes them in one go,
    // with the job integrated before its results are filed.
    TakeMainListLock();
    command.id = kIntegrate;
    command.at8.pointer = job;
    PushMainThreadCommand(command, false);
    if (started)
        for (const auto& entry : m_CurrentResults)
        {
            SubstanceCommand result;
            result.id = kResult;
            result.at8.words[0] = material;
            result.at8.words[1] = entry.first;
            std::memcpy(result.at16, &entry.second, sizeof(entry.second));
            PushMainThreadCommand(result, false);
        }
    else
    {
        SubstanceCommand dropped;
        dropped.id = kComputationDropped;
        dropped.at8.words[0] = material;
        PushMainThreadCommand(dropped, false);
        // No command was made for these buffers, so they are freed here; in the successful case
        // each buffer travels with its kResult command.
        for (auto& entry : m_CurrentResults)
            OnFree(entry.second.buffer);
    }
    // Drops the map entries only. The buffers they pointed to have been passed on or freed by now.
    m_CurrentResults.clear();
    // No signal is needed: Update only tries this lock and does not sleep on it.
    m_MainListLock.store(0);
    m_CurrentJob = nullptr;
}

// Links all queued jobs together, then sends each to the main thread. An empty queue must leave
// early, because the last job is read below.
void SubstanceSystem::PackQueuedMaterials()
{
    if (m_LinkQueue.empty())
        return;
    PackSubstances(m_LinkQueue);
    // Each job pushed below belongs to the main thread from then on, which
    // may integrate and free it at once: the last one's material is read now.
    int32_t lastMaterial = m_LinkQueue.back()->m_MaterialInstanceID;
    bool computeAfterLinking = false;
    bool playing = IsPlayModeActive();
    for (ProceduralMaterialState* job : m_LinkQueue)
    {
        int32_t behavior = job->m_LoadingBehavior;
        bool onDemand = behavior == kSubstanceDoNothing || behavior == kSubstanceCacheOnDemand;
        SubstanceCommand command;
        command.at8.pointer = job;
        // Broken jobs are only integrated. So are on-demand ones in play mode, unless
        // QueueSubstance has marked them as wanted. All others are computed as well; outside play
        // mode that includes on-demand ones, although they do not ask for the follow-up below.
        if ((job->m_Flags & kSubstanceBroken) != 0 ||
            ((job->m_Flags & kSubstanceGenerateAfterLink) == 0 && playing && onDemand))
            command.id = kIntegrate;
        else
        {
            command.id = kIntegrateAndCompute;
            computeAfterLinking = computeAfterLinking || !onDemand;
        }
        PushMainThreadCommand(command, true);
    }
    if (computeAfterLinking)
    {
        SubstanceCommand command;
        // Pushed after all the jobs, so this material has been integrated and can have its handle
        // when QueueSubstance runs for it.
        command.id = kQueueAfterLinking;
        command.at8.words[0] = lastMaterial;
        PushMainThreadCommand(command, true);
    }
    m_LinkQueueLength.fetch_sub(int32_t(m_LinkQueue.size()));
    m_LinkQueue.clear();
}

// Works out the budget and passes it to the kit. Active data is sized by its counter, inactive
// data by its fixed level; null data or data without a handle is skipped.
void SubstanceSystem::UpdateMemoryBudget(SubstanceLinkedData* data, bool active, bool increase)
{
    if (data == nullptr || data->handle == nullptr)
        return;
    if (increase)
        ++data->budgetCounter;
    uint64_t memory = 0;
    if (active)
    {
        memory = GetSubstanceMemoryBudget(data->budgetCounter);
        // A budget of 1 is replaced only for active data, by 0x4000000 bytes, which is 64 MiB.
        memory = memory == 1 ? kActiveBudgetForLevelOne : memory;
    }
    else
        memory = GetSubstanceMemoryBudget(data->budgetLevel);
    uint8_t record[112];
    BuildSubstanceBudget(record, m_ProcessorCount, m_ProcessorUsage, memory);
    if (proctex_handle_set_budget(data->handle, 0, record, nullptr, 0) != 0)
        ErrorString("Failed to set substance memory budget");
    // Raising the counter only sets the new budget; the other calls also start the handle with it.
    if (!increase && proctex_handle_start(data->handle, 0) != 0)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::SetActiveLinkedData(SubstanceLinkedData* data)
{
    SubstanceLinkedData* previous = m_ActiveLinkedData.load();
    // Empties the slot and keeps what was in it. The weak exchange may fail without cause, but it
    // reloads previous each time, so the loop ends with the value it really replaced.
    while (!m_ActiveLinkedData.compare_exchange_weak(previous, nullptr))
    {
    }
    // Linked data sharing the new one's handle is not lowered first, as the next call sets that
    // same handle's budget anyway.
    if (previous != nullptr && previous->handle != (data != nullptr ? data->handle : nullptr))
        UpdateMemoryBudget(previous, false, false);
    UpdateMemoryBudget(data, true, false);
    SubstanceLinkedData* expected = nullptr;
    // Published only if the slot is still empty, so an entry another thread set meanwhile is not
    // overwritten.
    m_ActiveLinkedData.compare_exchange_strong(expected, data);
}

void SubstanceSystem::ForgetLinkedData(SubstanceLinkedData* data)
{
    if (data == nullptr)
        return;
    m_HandleMutex.Lock();
    m_MaterialsByHandle.erase(data->handle);
    m_HandleMutex.Unlock();
    SubstanceLinkedData* expected = data;
    // Empties the slot only when it holds this very data; another active entry stays.
    m_ActiveLinkedData.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::UnregisterMaterial(proctex_handle* handle, int32_t instanceID)
{
    m_HandleMutex.Lock();
    m_MaterialsByHandle[handle].erase(instanceID);
    m_HandleMutex.Unlock();
}

// The worker gets a copy taken now, so the main thread can go on changing the material while the
// job is queued or running.
void SubstanceSystem::PushJob(CommandID id, ProceduralMaterial& material)
{
    ProceduralMaterialState* job = NewJob(material.GetState());
    job->CopyFromMaterial(material);
    SubstanceCommand command;
    command.id = id;
    command.at8.pointer = job;
    PushWorkerCommand(command);
}

void SubstanceSystem::QueueSubstance(ProceduralMaterial& material, bool afterLinking)
{
    if (material.IsBroken() || !material.CheckNotFrozen("QueueSubstance"))
        return;
    const ProceduralMaterialState& state = material.GetState();
    if (proctex_handle* handle = material.GetSubstanceHandle())
    {
        if (afterLinking)
        {
            ReleaseInputImagesOfHandle(handle);
            // Materials can share linked data, and one kForgetJob is enough to lower its budget,
            // so a second is not queued.
            for (size_t i = 0; i < m_WorkerFilling.count; ++i)
            {
                const SubstanceCommand& queued = m_WorkerFilling.data[i];
                if (queued.id == kForgetJob &&
                    static_cast<ProceduralMaterialState*>(queued.at8.pointer)->GetLinkedData() ==
                        state.GetLinkedData())
                    return;
            }
            PushJob(kForgetJob, material);
            return;
        }
        // Looks only at commands not yet handed over; a computation already running does not
        // count, and a new one is queued. Two requests before the same swap raise the pending
        // count to 2, but the second joins the first and takes its 1 back, leaving one job and a
        // count of 1.
        for (size_t i = 0; i < m_WorkerFilling.count; ++i)
        {
            const SubstanceCommand& queued = m_WorkerFilling.data[i];
            if (queued.id == kStartComputation &&
                static_cast<ProceduralMaterialState*>(queued.at8.pointer)->m_MaterialInstanceID ==
                    state.m_MaterialInstanceID)
            {
                material.AddPendingComputations(-1);
                return;
            }
        }
        PushJob(kStartComputation, material);
        return;
    }
    const bool playing = IsPlayModeActive();
    const int32_t behavior = state.m_LoadingBehavior;
    // Must come before QueueForLinking, whose job copies the material at that moment. The mark is
    // what makes PackQueuedMaterials compute the material and not just integrate it.
    if (playing && (behavior == kSubstanceDoNothing || behavior == kSubstanceCacheOnDemand))
        material.SetFlags(material.GetFlags() | kSubstanceGenerateAfterLink);
    if (QueueForLinking(material) && !(playing && behavior == kSubstanceBakeAndDiscard))
        material.AddPendingComputations(-1);
}

// False does not mean failure: it is also the answer when a new request was just queued, when the
// material is broken, or when it already has a handle.
bool SubstanceSystem::QueueForLinking(ProceduralMaterial& material)
{
    if (material.IsBroken() || material.GetSubstanceHandle() != nullptr)
        return false;
    for (size_t i = 0; i < m_WorkerFilling.count; ++i)
    {
        const SubstanceCommand& queued = m_WorkerFilling.data[i];
        if (queued.id == kQueueForLinking &&
            static_cast<ProceduralMaterialState*>(queued.at8.pointer)->m_MaterialInstanceID ==
                material.GetState().m_MaterialInstanceID)
            return true;
    }
    PushJob(kQueueForLinking, material);
    m_LinkRequests.fetch_add(1);
    return false;
}

void SubstanceSystem::ApplyInputValue(ProceduralMaterial& material, SubstanceInput& input,
                                      const SubstanceValue& value)
{
    if (!material.IsBroken())
        material.ApplyInputValue(input, value);
}

// Materials are kept by instance ID, at most once each, so adding one again has no effect.
void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial& material)
{
    if ((material.GetFlags() & kSubstanceAnimated) == 0)
        return;
    int32_t id = material.GetInstanceID();
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), id) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(id);
}

void SubstanceSystem::RemoveAnimatedMaterial(int32_t instanceID)
{
    auto found = std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), instanceID);
    if (found != m_AnimatedMaterials.end())
        m_AnimatedMaterials.erase(found);
}

void SubstanceSystem::ReleaseInputImagesOfHandle(proctex_handle* handle)
{
    std::set<int32_t> materials;
    m_HandleMutex.Lock();
    // Copied so that the mutex is not held during object lookups and image releases. IDs whose
    // object no longer exists are skipped below.
    materials = m_MaterialsByHandle[handle];
    m_HandleMutex.Unlock();
    for (int32_t id : materials)
        if (ProceduralMaterial* material = dynamic_object_cast<ProceduralMaterial>(InstanceIDToObject(id)))
            material->GetState().ReleaseInputImages();
}

void SubstanceSystem::RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID,
                                          ImageReference* destination)
{
    m_TextureInputRequest.materialInstanceID = materialInstanceID;
    m_TextureInputRequest.textureInstanceID = textureInstanceID;
    m_TextureInputRequest.image = destination;
    // Stored last, because it is the mark that lets the main thread read the three fields above.
    // There is one slot, and the requester stays blocked until it is served, so it must not be
    // shared by two requests at a time.
    m_TextureInputRequest.pending.store(1);
    // The main thread serves its own request at once: no update would come
    // while it waits.
    if (CurrentThreadIsMainThread())
        ServeTextureInputRequest();
    m_MainSemaphore.WaitForSignal();
}

void SubstanceSystem::ServeTextureInputRequest()
{
    int32_t pending = 1;
    // Takes the request exactly once, so calling this with nothing pending costs only the
    // exchange.
    if (!m_TextureInputRequest.pending.compare_exchange_strong(pending, 0))
        return;
    ImageReference& image = *m_TextureInputRequest.image;
    Texture* texture =
        dynamic_object_cast<Texture>(InstanceIDToObject(m_TextureInputRequest.textureInstanceID));
    bool filled = false;
    if (texture != nullptr)
    {
        if (texture->ExtractImage(image, kBlitBilinearScale, true, 0))
        {
            if (texture->GetUsageMode() == 3)
                UnpackNormalMapImage(image);
            image.FlipImageY();
            filled = true;
        }
        else
        {
            const char* material = FindSubstanceMaterialName(m_TextureInputRequest.materialInstanceID);
            Texture2D* flat = dynamic_object_cast<Texture2D>(texture);
            bool inMemory = flat != nullptr && flat->GetTextureData() != nullptr;
            ReportMessageFormat(kLogModeError, texture->GetInstanceID(), __LINE__,
                                inMemory
                                    ? "ProceduralMaterial(%s): Texture input is compressed in "
                                      "undecompressable format, you should switch it to RAW, then reimport "
                                      "the material"
                                    : "ProceduralMaterial(%s): Unexpected error (Texture input is not in "
                                      "RAM), try a reimport",
                                material != nullptr ? material : "");
        }
    }
    // A missing or unreadable texture still gives the requester a defined image, in opaque red.
    if (!filled)
        image.ClearImage(ColorRGBA(255, 0, 0, 255), kImageChannelColor | kImageChannelAlpha);
    // Reached on success and failure alike, since the requester would otherwise stay blocked. It
    // comes last because the destination belongs to the requester, which may use or drop it as
    // soon as it wakes.
    m_MainSemaphore.Signal();
}
