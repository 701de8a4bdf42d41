#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/TextureFormatTypes.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/persistentmanager/AsyncUploadHandle.h"

class Object;

// One image a converted upload produces: its size and format, one image of
// the request's image count with all its mips.
struct AsyncUploadImage
{
    int32_t width = 0;
    int32_t height = 0;
    int64_t size = 0;
    TextureFormat format = kTexFormatNone;
};

// Bits of AsyncUploadRequest::settings; the texture code packs them and the
// uploader passes them on to the device.
enum AsyncUploadSettings : uint32_t
{
    kAsyncUploadMipMask = 0xFF,
    kAsyncUploadAnisoShift = 8,      // 6 bits
    kAsyncUploadDimensionShift = 14, // 4 bits: 2 a 2-D texture, 4 a cube map
    kAsyncUploadClassShift = 18,     // 4 bits: the texture's usage class; 6 padded
    kAsyncUploadFilterShift = 22,    // 3 bits
    kAsyncUploadWrapShift = 25,      // 2 bits
    kAsyncUploadColorSpaceShift = 27,
    kAsyncUploadConvert = 1u << 29,
    kAsyncUploadSecondCopy = 1u << 30,
    kAsyncUploadHasMips = 1u << 31,
};

// An upload of texture data that lies in a file: read into the staging ring
// by the asynchronous read service, converted on a worker where asked, and
// uploaded in the main thread's time slices.
struct AsyncUploadRequest
{
    TextureID texture = 0;
    TextureID secondTexture = 0; // the unscaled copy, with kAsyncUploadSecondCopy
    int32_t width = 0;           // of the stored image
    int32_t height = 0;
    int64_t imageSize = 0; // one stored image with its mips
    int32_t imageCount = 1;
    int32_t mipCount = 1;
    TextureFormat format = kTexFormatNone;
    uint32_t settings = 0;
    uint32_t uploadFlags = 0;
    float mipBias = 0.0f;
    AsyncUploadImage converted[2]; // [0] padded in the stored format, [1] scaled
    EngineString path;             // absolute
    uint64_t offset = 0;
    uint64_t size = 0; // bytes in the file
    EngineString name; // for messages and the device's label

    // The uploader's own.
    uint8_t* stored = nullptr;
    uint8_t* convertedData[2] = {};
    uint64_t reserved = 0;
    JobHandle conversion;
    bool conversionStarted = false;
    bool inUse = false;
    std::atomic<int32_t> completions{0};

    int Dimension() const { return int((settings >> kAsyncUploadDimensionShift) & 0xF); }
    int UsageClass() const { return int((settings >> kAsyncUploadClassShift) & 0xF); }
    bool NeedsConversion() const { return (settings & kAsyncUploadConvert) != 0; }
};

// What the uploader asks of the texture code above it, which installs its
// implementation at start-up; until then the interface's own answers hold:
// nothing is uploaded and no object has an upload of its own.
class IAsyncUploadTextures
{
public:
    virtual ~IAsyncUploadTextures() = default;
    virtual bool UploadTexture2D(TextureID, const uint8_t*, int64_t, int, int, int, TextureFormat, uint32_t,
                                 int, int)
    {
        return false;
    }
    virtual bool UploadCubemap(TextureID, const uint8_t*, int64_t, int64_t, int, int, TextureFormat, uint32_t,
                               int)
    {
        return false;
    }
    // Starts an object's own asynchronous upload; false for objects without one.
    virtual bool BeginUploadOfObject(Object&) { return false; }
    // The upload an object submitted and has not yet taken back.
    virtual AsyncUploadHandle PendingUploadOfObject(Object&) { return AsyncUploadHandle(); }
};

// The clock a time slice measures with (seconds) and the read service it
// hands its reads to: the read is marked queued first, and whoever completes
// it stores its status with release order, as the read manager does. The
// engine's slices use the monotonic clock and the asynchronous read manager;
// a test runs slices with a clock of its own and completes reads in the order
// it chooses.
class IAsyncUploadReads
{
public:
    virtual ~IAsyncUploadReads() = default;
    virtual double Now() = 0;
    virtual void StartRead(AsyncReadRequest& read) = 0;
};

// The process's one uploader: a 32-slot round of outstanding reads, a staging
// ring that grows to the largest need and is freed when idle, and uploads that
// stop when the frame's budget is spent (a started upload always completes).
class AsyncResourceUploader
{
public:
    static constexpr int kSlotCount = 32;

    AsyncResourceUploader();
    ~AsyncResourceUploader();
    AsyncResourceUploader(const AsyncResourceUploader&) = delete;
    AsyncResourceUploader& operator=(const AsyncResourceUploader&) = delete;

    // Any thread: a request from the pool (in use), and its submission.
    AsyncUploadRequest* AcquireRequest();
    void Submit(AsyncUploadRequest* request);
    // The main thread: one time slice, with the engine's clock and reads or
    // with the ones given.
    void RunTimeSlice(int timeSliceMs, int bufferSizeMB);
    void RunTimeSlice(int timeSliceMs, int bufferSizeMB, IAsyncUploadReads& reads);
    // Any thread: the object's pending upload, a null request when there is
    // none; and whether the upload a handle names has finished.
    AsyncUploadHandle GetPendingUpload(Object& object) const;
    static bool IsUploadFinished(const AsyncUploadHandle& handle);

    // Inspection for tests and statistics.
    uint64_t GetStagingCapacity() const { return m_Ring.capacity; }
    int32_t GetReadsStarted() const { return m_ReadsStarted; }
    int32_t GetRequestsFinished() const { return m_RequestsFinished; }
    bool HasStalledRequest() const { return m_Stalled != nullptr; }

private:
    struct Slot
    {
        AsyncReadRequest read;
        AsyncUploadRequest* request = nullptr;
    };
    // The staging memory; only the main thread reserves and releases.
    struct Ring
    {
        uint8_t* memory = nullptr;
        uint64_t capacity = 0;
        std::atomic<uint64_t> readOffset{0};
        std::atomic<uint64_t> writeOffset{0};
        std::atomic<int32_t> wraps{0};
        uint64_t endMark = 0;
        int32_t live = 0; // reservations not yet released
    };

    void CollectFinishedReads();
    void UploadReadyRequests(IAsyncUploadReads& reads, double start, double budget);
    void MaintainRing(int bufferSizeMB);
    void StartReads(IAsyncUploadReads& reads);
    bool Upload(AsyncUploadRequest& request);
    void Finish(AsyncUploadRequest* request);
    uint8_t* Reserve(uint64_t size);
    void Release(uint64_t size);
    void FreeRing();
    static void ConvertJob(void* request);

    int32_t m_ReadsStarted = 0;
    int32_t m_RequestsFinished = 0;
    std::atomic<int32_t> m_Submitted{0};
    uint64_t m_StagingSize = 0;
    uint64_t m_WantedStagingSize = 0;
    uint64_t m_LargestUnfit = 0;
    uint64_t m_LargestStagingSize = 0;
    int32_t m_NextCollect = 0;
    int32_t m_NextFill = 0;
    Slot m_Slots[kSlotCount];
    Ring m_Ring;
    AsyncUploadRequest* m_Stalled = nullptr;

    Mutex m_Mutex; // the submission queue and the request pool
    dynamic_array<AsyncUploadRequest*> m_Submissions;
    size_t m_SubmissionHead = 0;
    dynamic_array<AsyncUploadRequest*> m_UploadQueue;
    size_t m_UploadHead = 0;
    dynamic_array<AsyncUploadRequest*> m_Pool;
    dynamic_array<AsyncUploadRequest*> m_All;
};

AsyncResourceUploader& GetAsyncResourceUploader();
AsyncUploadRequest* AcquireAsyncUploadRequest();
void SubmitAsyncUpload(AsyncUploadRequest* request);
// True once the request finished (uploaded or failed) since seenCompletions.
bool IsAsyncUploadComplete(const AsyncUploadRequest* request, int seenCompletions);
int GetAsyncUploadCompletions(const AsyncUploadRequest* request);
void RunAsyncUploadTimeSlice(int timeSliceMs, int bufferSizeMB);
// Starts the asynchronous upload of an object that has one (2-D textures).
bool BeginAsyncUploadOfObject(Object& object);

// The installed implementation (the interface's own when none is); null
// restores the interface's own. The caller keeps ownership.
IAsyncUploadTextures& GetAsyncUploadTextures();
void SetAsyncUploadTextures(IAsyncUploadTextures* textures);
