#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/proctex/ProcTex.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/shaders/ProceduralMaterialModule.h"
#include "runtime/shaders/substance/SubstanceTypes.h"

class ProceduralMaterial;
class ProceduralMaterialState;
struct SubstanceInput;
struct SubstanceLinkedData;
struct SubstanceValue;

// One command between the main thread and the worker (32 bytes): an id, then
// payload words at byte 8 and 16 bytes at byte 16.
struct SubstanceCommand
{
    uint32_t id = 0;
    uint32_t pad = 0;
    union
    {
        void* pointer;
        int32_t words[2];
    } at8{};
    uint8_t at16[16] = {};

    void* Pointer16() const;
    void SetPointer16(const void* pointer);
};
static_assert(sizeof(SubstanceCommand) == 32, "commands are 32 bytes");

// Commands appended at the end and executed in order; the buffer doubles as
// it grows, and a list that held more than 32 commands gives it back once
// executed.
struct SubstanceCommandList
{
    SubstanceCommandList() = default;
    ~SubstanceCommandList();
    SubstanceCommandList(const SubstanceCommandList&) = delete;
    SubstanceCommandList& operator=(const SubstanceCommandList&) = delete;

    SubstanceCommand& Append();
    void SwapWith(SubstanceCommandList& other);

    SubstanceCommand* data = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

// The 112-byte budget record the kit takes: a processor-use code per index 0
// to 31 at bytes 4 to 35 (9 uses the processor, 1 leaves it alone), the memory
// budget as a u64 at byte 72. usage 1: one processor; 2: half of them; other
// values: all.
void BuildSubstanceBudget(uint8_t (&record)[112], int processors, int usage, uint64_t memoryBytes);

// What a wait reports as it goes: the links done out of those counted so far,
// written to output scaled by scale.
struct SubstanceProgress
{
    float* output = nullptr;
    float scale = 1;
    float total = 0;
    float done = 0;
};

// The process-wide runner of procedural-material work: linking and computing
// run on its worker thread, everything that touches engine objects on the
// main thread, and the two talk through command lists only. Every caller
// checks GetSubstanceSystem for null and skips its procedural work without one.
class SubstanceSystem : public IProceduralMaterialModule
{
public:
    enum CommandID : uint32_t
    {
        kRegisterMaterial = 0,
        kForgetJob = 1,
        kReportError = 2,
        kPackQueued = 3,
        kNothing = 4,
        kEnableComputations = 5,
        kStartComputation = 6,
        kQueueAfterLinking = 7,
        kQueueForLinking = 8,
        kIntegrateAndCompute = 9,
        kReleaseHandle = 10,
        kIntegrate = 11,
        kResult = 12,
        kWaitForFence = 13,
        kComputationDropped = 14,
    };

    // Allocation for the kit and for cached results under the "Substance"
    // label; null (with an error) when memory runs out.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* memory);

    // A job: a copy of a state under the "Substance" label, destroyed by the
    // command that ends its journey.
    static ProceduralMaterialState* NewJob(const ProceduralMaterialState& state);
    static void DestroyJob(ProceduralMaterialState* job);

    proctex_context* GetKitContext() const { return m_KitContext; }

    // The computation step's outputs handed to the kit, by linked uid.
    std::map<uint32_t, SubstanceOutputInfo>& GetOutputTable() { return m_OutputTable; }
    SubstanceOutputResults& GetCurrentResults() { return m_CurrentResults; }
    void SetResults(const SubstanceOutputResults& results);

    void ReportError(const char* message, int32_t materialInstanceID, int32_t code);
    void PushMainThreadCommand(const SubstanceCommand& command, bool takeLock);
    void PushWorkerCommand(const SubstanceCommand& command);
    void ReleaseHandle(proctex_handle* handle);
    void ExecuteCommands(SubstanceCommandList& list);

    bool IsProcessing() const;
    // Once per frame on the main thread: hands the collected commands to the
    // worker and executes what it sent back. Bit 0 of flags skips animation.
    void Update(uint32_t flags);
    // The player loop's step.
    void Update() override { Update(0); }
    // Returns once no work is left, running the frame update meanwhile on the
    // main thread; a progress record, when given, follows the link queue.
    void WaitForCompletion(SubstanceProgress* progress);
    void WaitForCompletion() override { WaitForCompletion(nullptr); }

    // Asks for a computation of the material (linking it first when it has
    // no linked data). Except after linking, the caller has added 1 to the
    // material's pending computations, which a request joining a queued one
    // takes back.
    void QueueSubstance(ProceduralMaterial& material, bool afterLinking);
    // True when a link request for the material is already queued.
    bool QueueForLinking(ProceduralMaterial& material);
    void ApplyInputValue(ProceduralMaterial& material, SubstanceInput& input, const SubstanceValue& value);
    void AddAnimatedMaterial(ProceduralMaterial& material);
    void RemoveAnimatedMaterial(int32_t instanceID);
    const std::vector<int32_t>& GetAnimatedMaterials() const { return m_AnimatedMaterials; }
    void ReleaseInputImagesOfHandle(proctex_handle* handle);
    // The worker's side of a texture-input request: the destination is
    // filled on the main thread's next update, and the call returns then
    // (at once on the main thread). Must not be called holding the main-list
    // lock.
    void RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID,
                             ImageReference* destination);
    // Whether the worker waits for a texture's pixels.
    bool IsWaitingForTextureInput() const { return m_TextureInputRequest.pending.load() == 1; }
    const SubstanceCommandList& GetWorkerList() const { return m_WorkerFilling; }

    void SetActiveLinkedData(SubstanceLinkedData* data);
    void UpdateMemoryBudget(SubstanceLinkedData* data, bool active, bool increase);
    void ForgetLinkedData(SubstanceLinkedData* data);
    void UnregisterMaterial(proctex_handle* handle, int32_t instanceID);

    // Load operations that started performing in this process.
    static int32_t GetLoadCounter();
    int32_t GetProcessorUsage() const { return m_ProcessorUsage; }
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }
    SubstanceLinkedData* GetActiveLinkedData() const { return m_ActiveLinkedData.load(); }
    const std::vector<ProceduralMaterialState*>& GetLinkQueue() const { return m_LinkQueue; }
    int32_t GetPendingCommands() const { return m_PendingCommands.load(); }
    int32_t GetOutstandingResults() const { return m_OutstandingResults.load(); }
    size_t GetMaterialsWithResults() const { return m_ResultsByMaterial.size(); }

private:
    friend void CreateSubstanceSystem();
    friend void DestroySubstanceSystem();
    SubstanceSystem();
    ~SubstanceSystem();

    static void* WorkerMain(void* self);
    static void* KitAllocate(size_t size, size_t alignment, void* user);
    static void KitDeliver(proctex_handle* handle, unsigned outputUid, const proctex_output_result* result,
                           void* user);
    void ExecuteCommand(const SubstanceCommand& command);
    void TakeMainListLock();
    void StartComputation(ProceduralMaterialState* job);
    void PackQueuedMaterials();
    void ServeTextureInputRequest();
    void PushJob(CommandID id, ProceduralMaterial& material);

    proctex_context* m_KitContext = nullptr;
    std::map<uint32_t, SubstanceOutputInfo> m_OutputTable;
    Semaphore m_WorkerSemaphore;
    Semaphore m_MainSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    SubstanceCommandList m_WorkerFilling;
    SubstanceCommandList m_WorkerRunning;
    SubstanceCommandList m_MainList;
    std::atomic<int32_t> m_MainListLock{0};
    std::atomic<int32_t> m_LockWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialState*> m_LinkQueue;
    // The link queue's length for the main thread, which must not read the
    // worker's vector.
    std::atomic<int32_t> m_LinkQueueLength{0};
    ProceduralMaterialState* m_CurrentJob = nullptr;
    SubstanceOutputResults m_CurrentResults;
    std::map<int32_t, std::vector<std::pair<int32_t, SubstanceOutputResult>>> m_ResultsByMaterial;
    std::atomic<int32_t> m_OutstandingResults{0};
    std::atomic<int32_t> m_OutstandingFences{0};
    std::atomic<int32_t> m_ComputationsEnabled{0};
    std::atomic<SubstanceLinkedData*> m_ActiveLinkedData{nullptr};
    struct TextureInputRequest
    {
        int32_t materialInstanceID = 0;
        int32_t textureInstanceID = 0;
        ImageReference* image = nullptr;
        std::atomic<int32_t> pending{0};
    } m_TextureInputRequest;
    std::vector<int32_t> m_AnimatedMaterials;
    int32_t m_ProcessorUsage = 0;
    int32_t m_ProcessorCount = 1;
    uint8_t m_Waiting = 0;
    // Touched by the main thread and by whichever thread drops the last
    // reference of linked data.
    Mutex m_HandleMutex;
    std::map<proctex_handle*, std::set<int32_t>> m_MaterialsByHandle;
    Thread m_Worker;
    std::atomic<int32_t> m_Quit{0};
};

SubstanceSystem* GetSubstanceSystem();
// The system, its kit context and its worker thread; tests and the benchmark
// make it, the player does not.
void CreateSubstanceSystem();
void DestroySubstanceSystem();
