/*
 * Streams texture data from files through a ring of staging memory to the texture uploader, a
 * slice of time at a time. A caller acquires a request, fills it in and submits it; later slices
 * reserve staging, start the read, convert the images if needed, upload them and return the
 * request to the pool. Slots are filled and collected in the same circular order. The mutex covers
 * the submission list, the pool and the list of requests, while slots, ring and upload queue have
 * no lock, so slices must not overlap.
 */
#include "runtime/gfxdevice/AsyncResourceUploader.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/TextureDecompression.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"

namespace
{
// Requests made up front; AcquireRequest allocates more when the pool runs dry.
constexpr int kPreallocatedRequests = 32;
// Requests of this usage class upload the padded image, and ConvertJob skips the scaled one for
// them.
constexpr int kPaddedUsageClass = 6;

// The pointer starts at this default and goes back to it on null, so callers use it without a null
// test. constinit makes both ready before any dynamic initialiser runs.
constinit IAsyncUploadTextures g_NoAsyncUploadTextures;
constinit IAsyncUploadTextures* g_AsyncUploadTextures = &g_NoAsyncUploadTextures;
// The engine's slices: the monotonic clock, and reads through the read
// manager, failed while there is none.
class EngineUploadReads final : public IAsyncUploadReads
{
public:
    double Now() override { return GetMonotonicTimeSeconds(); }
    void StartRead(AsyncReadRequest& read) override
    {
        // With no read manager the read is marked failed, so CollectFinishedReads ends the request
        // instead of waiting on it for good.
        if (AsyncReadManager* reader = GetAsyncReadManager())
            reader->Request(read);
        else
            __atomic_store_n(&read.status, int32_t(kAsyncReadFailed), __ATOMIC_RELEASE);
    }
};

// Gives the smallest power of two not below value: 5 becomes 8, 8 stays 8, and 0 gives 1.
uint64_t RoundUpToPowerOfTwo(uint64_t value)
{
    uint64_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// Bytes one request needs in the ring: the stored images, then room for both converted versions of
// each. StartReads lays out its pointers with the same clamps, so the two must change together.
// With one image of 100 bytes and converted sizes of 150 and 81, the sum 331 is rounded up to 332.
uint64_t StagingSizeOf(const AsyncUploadRequest& request)
{
    uint64_t size =
        uint64_t(std::max<int64_t>(request.imageSize, 0)) * uint64_t(std::max(request.imageCount, 1));
    if (request.NeedsConversion())
        for (const AsyncUploadImage& image : request.converted)
            size += uint64_t(std::max<int64_t>(image.size, 0)) * uint64_t(std::max(request.imageCount, 1));
    return (size + 3) & ~uint64_t(3);
}

// Stream locations come from asset files: only files of the data folder, or
// of a handler that claims the path (a mounted archive), may be read.
bool IsReadableStreamPath(const EngineString& path)
{
    if (path.empty())
        return false;
    // Checks whole path segments, so "a/../b" is refused while "a..b" passes. The <= lets the
    // segment after a final slash be looked at too.
    for (size_t at = 0; at <= path.size();)
    {
        size_t end = path.find('/', at);
        if (end == EngineString::npos)
            end = path.size();
        if (end - at == 2 && path[at] == '.' && path[at + 1] == '.')
            return false;
        at = end + 1;
    }
    FileSystem& files = GetFileSystem();
    FileSystemHandler* handler = files.FindHandler(path.c_str());
    // The default and local handlers say nothing about where the file lies, so their paths go on
    // to the data folder test.
    if (handler != nullptr && handler != files.GetDefaultHandler() &&
        handler != static_cast<FileSystemHandler*>(files.GetLocalHandler()))
        return true;
    EngineString data = GetDataPath();
    if (data.empty())
        return false;
    // The closing slash keeps a folder "/data" from matching "/database/x".
    if (data[data.size() - 1] != '/')
        data += "/";
    return path.size() > data.size() && std::strncmp(path.c_str(), data.c_str(), data.size()) == 0;
}

// Mip levels lie back to back, largest first, so an offset is the sum of the levels before it. At
// 8x8 with 4 bytes a pixel and no row padding, level 2 starts at 256 + 64 = 320.
int64_t MipOffset(int width, int height, TextureFormat format, int mip)
{
    int64_t offset = 0;
    for (int i = 0; i < mip; ++i)
        offset += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), format);
    return offset;
}
} // namespace

AsyncResourceUploader::AsyncResourceUploader()
    : m_Submissions(kMemGfxDevice), m_UploadQueue(kMemGfxDevice), m_Pool(kMemGfxDevice), m_All(kMemGfxDevice)
{
    for (int i = 0; i < kPreallocatedRequests; ++i)
    {
        AsyncUploadRequest* request = TavroNew<AsyncUploadRequest>(kMemGfxDevice);
        // m_All owns every request until the destructor; m_Pool only lists the free ones.
        m_All.push_back(request);
        m_Pool.push_back(request);
    }
}

AsyncResourceUploader::~AsyncResourceUploader()
{
    // Reads write into the ring: they end before it goes.
    for (Slot& slot : m_Slots)
        if (slot.request != nullptr && GetAsyncReadManager() != nullptr)
            GetAsyncReadManager()->WaitForRequest(slot.read);
    for (AsyncUploadRequest* request : m_All)
    {
        // Conversion jobs also use the ring and the request, so they must end before either is
        // freed.
        if (!request->conversion.IsEmpty())
            WaitForJob(request->conversion);
        TavroDelete(request, kMemGfxDevice);
    }
    FreeRing();
}

// A reused request keeps its completion count and whatever Finish doesn't clear, such as sizes,
// settings and textures, so the caller must set every field it relies on.
AsyncUploadRequest* AsyncResourceUploader::AcquireRequest()
{
    AutoLock lock(m_Mutex);
    AsyncUploadRequest* request;
    if (m_Pool.empty())
    {
        request = TavroNew<AsyncUploadRequest>(kMemGfxDevice);
        m_All.push_back(request);
    }
    else
    {
        request = m_Pool.back();
        m_Pool.pop_back();
    }
    request->inUse = true;
    return request;
}

void AsyncResourceUploader::Submit(AsyncUploadRequest* request)
{
    if (request == nullptr)
        return;
    {
        AutoLock lock(m_Mutex);
        m_Submissions.push_back(request);
    }
    // MaintainRing compares this count with the reads started to tell whether any submission is
    // still outstanding.
    m_Submitted.fetch_add(1);
}

void AsyncResourceUploader::RunTimeSlice(int timeSliceMs, int bufferSizeMB)
{
    EngineUploadReads reads;
    RunTimeSlice(timeSliceMs, bufferSizeMB, reads);
}

// The order matters within a slice: collecting feeds the upload queue, uploading gives staging
// back, and only then can the ring be replaced and new reads use the room.
void AsyncResourceUploader::RunTimeSlice(int timeSliceMs, int bufferSizeMB, IAsyncUploadReads& reads)
{
    // Taken before collecting, so conversions run inline there count against the budget. A slice
    // of 8 ms gives 0.008 seconds; one of 0 uploads nothing with a clock that doesn't run
    // backwards.
    const double start = reads.Now();
    CollectFinishedReads();
    UploadReadyRequests(reads, start, double(timeSliceMs) / 1000.0);
    MaintainRing(bufferSizeMB);
    StartReads(reads);
}

// Visits slots in the order they were filled and stops at the first that is still reading or
// converting, so a later read that is already done waits its turn. The loop bound keeps it to one
// round.
void AsyncResourceUploader::CollectFinishedReads()
{
    for (int visited = 0; visited < kSlotCount; ++visited)
    {
        Slot& slot = m_Slots[m_NextCollect];
        AsyncUploadRequest* request = slot.request;
        if (request == nullptr)
            return;
        const int32_t status = LoadRequestStatus(slot.read);
        if (status == kAsyncReadQueued)
            return;
        if (status == kAsyncReadDone)
        {
            if (request->NeedsConversion())
            {
                // The slot is visited again in each slice until the job ends; the flag keeps the
                // job from being started twice.
                if (!request->conversionStarted)
                {
                    request->conversionStarted = true;
                    // Without workers the conversion runs here and the handle stays empty, so the
                    // request is queued for upload at once.
                    if (GetJobQueue() != nullptr && GetJobWorkerCount() > 0)
                        SubmitJob(request->conversion, &ConvertJob, request);
                    else
                        ConvertJob(request);
                }
                if (!request->conversion.IsEmpty() && !IsJobDone(request->conversion))
                    return;
            }
            m_UploadQueue.push_back(request);
        }
        else
        {
            Release(request->reserved);
            if (!request->conversion.IsEmpty())
                WaitForJob(request->conversion);
            ErrorFormat("async texture load: failed to load %s from %s\n", request->name.c_str(),
                        request->path.c_str());
            // A failed request is finished like any other, which releases its waiters. Completion
            // therefore doesn't mean that the texture was filled.
            Finish(request);
        }
        // Emptying the slot lets StartReads use it again.
        slot.request = nullptr;
        m_NextCollect = (m_NextCollect + 1) % kSlotCount;
    }
}

// The clock is checked before each request, not during one, so a single large upload can overrun
// the budget. What is left stays queued for the next slice.
void AsyncResourceUploader::UploadReadyRequests(IAsyncUploadReads& reads, double start, double budget)
{
    while (reads.Now() - start < budget && m_UploadHead < m_UploadQueue.size())
    {
        AsyncUploadRequest* request = m_UploadQueue[m_UploadHead++];
        if (!request->conversion.IsEmpty())
            WaitForJob(request->conversion);
        if (!Upload(*request))
            ErrorString("AsyncResourceUpload failed.");
        if (!request->name.empty() && GetRealGfxDevice() != nullptr)
            GetGfxDevice().SetTextureName(request->texture, request->name.c_str());
        Release(request->reserved);
        Finish(request);
    }
    // Requests are taken by advancing a head index instead of shifting the array, which is cleared
    // once it is used up.
    if (m_UploadHead == m_UploadQueue.size())
    {
        m_UploadQueue.clear();
        m_UploadHead = 0;
    }
}

// Chooses between stored and converted images and uploads them to one or two textures. Returns
// false when there is no real device or an upload fails.
bool AsyncResourceUploader::Upload(AsyncUploadRequest& request)
{
    if (GetRealGfxDevice() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const uint32_t settings = request.settings;
    // Settings pack small fields into one word: two bits here for the color space, and below three
    // for the filter, two for the wrap mode and six for anisotropy.
    const int colorSpace = int((settings >> kAsyncUploadColorSpaceShift) & 0x3);
    const int usage = request.UsageClass();
    const bool hasMips = (settings & kAsyncUploadHasMips) != 0;
    // Applied after each upload, whether or not it succeeded.
    auto setParams = [&](TextureID texture)
    {
        device.SetTextureParams(texture, TextureDimension(request.Dimension()),
                                TextureFilterMode((settings >> kAsyncUploadFilterShift) & 0x7),
                                TextureWrapMode((settings >> kAsyncUploadWrapShift) & 0x3),
                                int((settings >> kAsyncUploadAnisoShift) & 0x3F), request.mipBias, hasMips,
                                ColorSpace(colorSpace));
    };
    auto upload2D =
        [&](TextureID texture, const uint8_t* data, int64_t size, int width, int height, TextureFormat format)
    {
        // The request's mip count also fits converted images, because ConvertJob writes them level
        // for level.
        bool uploaded =
            g_AsyncUploadTextures->UploadTexture2D(texture, data, size, width, height, request.mipCount,
                                                   format, request.uploadFlags, usage, colorSpace);
        setParams(texture);
        return uploaded;
    };
    const bool secondCopy = (settings & kAsyncUploadSecondCopy) != 0;
    switch (request.Dimension())
    {
    case kTexDim2D:
    {
        if (!request.NeedsConversion())
        {
            bool uploaded = upload2D(request.texture, request.stored, request.imageSize, request.width,
                                     request.height, request.format);
            // The call stands left of &&, so the second texture is uploaded even when the first
            // one failed.
            if (secondCopy)
                uploaded = upload2D(request.secondTexture, request.stored, request.imageSize, request.width,
                                    request.height, request.format) &&
                           uploaded;
            return uploaded;
        }
        const AsyncUploadImage& padded = request.converted[0];
        const AsyncUploadImage& scaled = request.converted[1];
        // Only the padded image is used in this class, and the second-copy setting has no effect
        // on it.
        if (usage == kPaddedUsageClass)
            return upload2D(request.texture, request.convertedData[0], padded.size, padded.width,
                            padded.height, padded.format);
        bool uploaded = upload2D(request.texture, request.convertedData[1], scaled.size, scaled.width,
                                 scaled.height, scaled.format);
        // The two textures differ here: the main one gets the scaled image, the second the padded
        // one.
        if (secondCopy)
            uploaded = upload2D(request.secondTexture, request.convertedData[0], padded.size, padded.width,
                                padded.height, padded.format) &&
                       uploaded;
        return uploaded;
    }
    case kTexDimCube:
    {
        // The faces lie one after another in the stored data, so both the total and the size of
        // one face are passed: six faces of 1000 bytes give 6000 and 1000. Converted images are
        // not used for cubemaps.
        const bool uploaded = g_AsyncUploadTextures->UploadCubemap(
            request.texture, request.stored, request.imageSize * request.imageCount, request.imageSize,
            request.width, request.mipCount, request.format, request.uploadFlags, colorSpace);
        setParams(request.texture);
        return uploaded;
    }
    default:
        return true;
    }
}

// Ends a request after success and failure alike. Its staging must already be released, since the
// reserved size is cleared here.
void AsyncResourceUploader::Finish(AsyncUploadRequest* request)
{
    ++m_RequestsFinished;
    request->stored = nullptr;
    request->convertedData[0] = request->convertedData[1] = nullptr;
    request->reserved = 0;
    request->conversion = JobHandle();
    request->conversionStarted = false;
    request->path.clear();
    request->name.clear();
    request->inUse = false;
    // Last: a waiter that sees the new count may reuse nothing of the request.
    request->completions.fetch_add(1);
    AutoLock lock(m_Mutex);
    m_Pool.push_back(request);
}

// Frees the ring when all work is done, otherwise grows it when more is wanted. It doesn't shrink
// a ring in use, so a smaller buffer size takes effect only after an idle spell.
void AsyncResourceUploader::MaintainRing(int bufferSizeMB)
{
    // A copy, because a failed compare-exchange writes the current value into its first argument.
    int32_t started = m_ReadsStarted;
    // Idle means submitted, started and finished counts agree and nothing is stalled, for example
    // 3, 3 and 3. The exchange resets the submitted count only if no Submit has raised it in the
    // meantime.
    if (m_RequestsFinished == started && m_Stalled == nullptr &&
        m_Submitted.compare_exchange_strong(started, 0))
    {
        // Idle: the uploader holds no staging memory.
        FreeRing();
        m_ReadsStarted = 0;
        m_RequestsFinished = 0;
        m_StagingSize = 0;
        // Forgetting the largest request lets the next ring start from the configured size again.
        m_LargestUnfit = 0;
        return;
    }
    // A request too large for the current ring raises the wanted size above the configured one.
    // With a setting of 4 MB and a stalled request of 6 MB, 6 MB is wanted.
    m_WantedStagingSize = std::max(uint64_t(std::max(bufferSizeMB, 0)) << 20, m_LargestUnfit);
    // A ring is replaced only once no reservation points into it.
    if (m_WantedStagingSize > m_StagingSize && m_Ring.live == 0)
    {
        FreeRing();
        // Only the capacity is rounded, so 6 MB allocates 8 MB while m_StagingSize records 6 MB
        // for the next comparison.
        m_Ring.capacity = RoundUpToPowerOfTwo(m_WantedStagingSize);
        m_Ring.memory = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemGfxDevice, m_Ring.capacity, 16));
        m_StagingSize = m_WantedStagingSize;
        m_LargestStagingSize = std::max(m_LargestStagingSize, m_StagingSize);
    }
}

// Starts reads until submissions, slots or ring space run out. Without a ring nothing starts, so
// submissions wait while the configured size is 0 and no larger request has been recorded.
void AsyncResourceUploader::StartReads(IAsyncUploadReads& reads)
{
    while (m_Ring.memory != nullptr)
    {
        // The stalled request goes before newer ones, which keeps the order of submission. There
        // is at most one, as stalling ends the loop.
        AsyncUploadRequest* request = m_Stalled;
        m_Stalled = nullptr;
        if (request == nullptr)
        {
            AutoLock lock(m_Mutex);
            if (m_SubmissionHead == m_Submissions.size())
            {
                m_Submissions.clear();
                m_SubmissionHead = 0;
                return;
            }
            request = m_Submissions[m_SubmissionHead++];
        }
        Slot& slot = m_Slots[m_NextFill];
        if (slot.request != nullptr)
        {
            // Every slot is reading: the request waits for the next slice.
            m_Stalled = request;
            return;
        }
        const uint64_t size = StagingSizeOf(*request);
        // Recorded so that MaintainRing can grow the ring once the live reservations are gone.
        if (size >= m_StagingSize)
            m_LargestUnfit = std::max(m_LargestUnfit, size);
        uint8_t* memory = Reserve(size);
        if (memory == nullptr)
        {
            m_Stalled = request;
            return;
        }
        request->reserved = size;
        request->stored = memory;
        const uint64_t stored =
            uint64_t(std::max<int64_t>(request->imageSize, 0)) * uint64_t(std::max(request->imageCount, 1));
        if (request->NeedsConversion())
        {
            // Staging holds the stored images, then all padded ones, then all scaled ones. With
            // one stored image of 100 bytes and a padded size of 150, these start at 0, 100 and
            // 250.
            request->convertedData[0] = memory + stored;
            request->convertedData[1] =
                request->convertedData[0] + uint64_t(std::max<int64_t>(request->converted[0].size, 0)) *
                                                uint64_t(std::max(request->imageCount, 1));
        }
        slot.request = request;
        slot.read.path = request->path;
        slot.read.buffer = memory;
        slot.read.size = request->size;
        slot.read.offset = request->offset;
        slot.read.kind = kAsyncReadData;
        // A location that names other bytes than the stored images, or a file
        // outside the data, fails like a failed read.
        if (request->size != stored || request->size >= (uint64_t(1) << 31) ||
            !IsReadableStreamPath(request->path))
            __atomic_store_n(&slot.read.status, int32_t(kAsyncReadFailed), __ATOMIC_RELEASE);
        else
        {
            // Set before the read is handed over; setting it afterwards could overwrite the
            // reader's result.
            slot.read.status = kAsyncReadQueued;
            reads.StartRead(slot.read);
        }
        // Reads refused above count as started too, because Finish will count them as finished and
        // the idle test needs both to agree.
        ++m_ReadsStarted;
        m_NextFill = (m_NextFill + 1) % kSlotCount;
    }
}

// Finds size contiguous bytes, or returns null and leaves the reservations as they are. Unwrapped,
// the used part runs from read to write; wrapped, it runs from read to endMark and again from 0 to
// write, leaving only the gap between write and read.
uint8_t* AsyncResourceUploader::Reserve(uint64_t size)
{
    Ring& ring = m_Ring;
    if (ring.live == 0)
    {
        // Nothing points into the ring: start again at its beginning.
        ring.readOffset.store(0);
        ring.writeOffset.store(0);
        ring.wraps.store(0);
    }
    const uint64_t read = ring.readOffset.load();
    const uint64_t write = ring.writeOffset.load();
    uint64_t at;
    if (ring.wraps.load() == 0)
    {
        if (ring.capacity - write >= size)
            at = write;
        else if (read >= size)
        {
            // With capacity 100, read 40 and write 90, a request for 30 doesn't fit in the last 10
            // bytes. It goes to offset 0, endMark keeps 90 and write becomes 30. Another 5 then
            // fit at 30, but 5 more don't, as write must stay below read.
            ring.endMark = write;
            ring.wraps.fetch_add(1);
            at = 0;
        }
        else
            return nullptr;
    }
    else if (write + size < read)
        at = write;
    else
        return nullptr;
    ring.writeOffset.store(at + size);
    ++ring.live;
    return ring.memory + at;
}

// Moves the read offset forward by size; the caller passes the amount that was reserved.
void AsyncResourceUploader::Release(uint64_t size)
{
    if (size == 0 || m_Ring.live == 0)
        return;
    Ring& ring = m_Ring;
    // fetch_add returns the old offset, so size is added to get the new one.
    uint64_t read = ring.readOffset.fetch_add(size) + size;
    // Past endMark lies only the tail skipped by the wrap. With endMark 90 and read 40, releasing
    // 50 reaches 90, so reading goes on at 0 and the ring is unwrapped.
    if (ring.wraps.load() > 0 && read >= ring.endMark)
    {
        ring.readOffset.store(0);
        ring.wraps.fetch_sub(1);
    }
    --ring.live;
    // An empty ring starts over, giving the next reservation the whole capacity in one piece.
    if (ring.live == 0)
    {
        ring.readOffset.store(0);
        ring.writeOffset.store(0);
        ring.wraps.store(0);
        ring.endMark = 0;
    }
}

// Call this only when no read, job or queued request still points into the ring. The null memory
// also stops StartReads until MaintainRing allocates again.
void AsyncResourceUploader::FreeRing()
{
    if (m_Ring.memory != nullptr)
        TAVRO_FREE(kMemGfxDevice, m_Ring.memory);
    m_Ring.memory = nullptr;
    m_Ring.capacity = 0;
    m_Ring.readOffset.store(0);
    m_Ring.writeOffset.store(0);
    m_Ring.wraps.store(0);
    m_Ring.endMark = 0;
    m_Ring.live = 0;
}

// Fills the converted images of a request, face by face and level by level, from its stored data.
// It runs on a worker or inline and writes only to that request's staging, which stays reserved
// until the job is done.
void AsyncResourceUploader::ConvertJob(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    if (request.width <= 0 || request.height <= 0)
        return;
    const AsyncUploadImage& padded = request.converted[0];
    const AsyncUploadImage& scaled = request.converted[1];
    const TextureFormat format = request.format;
    const bool compressed = IsCompressedTextureFormat(format);
    for (int face = 0; face < std::max(request.imageCount, 1); ++face)
    {
        const uint8_t* image = request.stored + int64_t(face) * request.imageSize;
        uint8_t* paddedImage = request.convertedData[0] + int64_t(face) * padded.size;
        uint8_t* scaledImage = request.convertedData[1] + int64_t(face) * scaled.size;
        for (int mip = 0; mip < std::max(request.mipCount, 1); ++mip)
        {
            // Each level halves the size but never falls below 1: 100x3 is 25x1 at level 2.
            const int w = std::max(1, request.width >> mip), h = std::max(1, request.height >> mip);
            const int64_t sourceOffset = MipOffset(request.width, request.height, format, mip);
            const int64_t sourceBytes = CalculateImageSize(w, h, format);
            const int pw = std::max(1, padded.width >> mip), ph = std::max(1, padded.height >> mip);
            const int64_t paddedOffset = MipOffset(padded.width, padded.height, padded.format, mip);
            const int sw = std::max(1, scaled.width >> mip), sh = std::max(1, scaled.height >> mip);
            const int64_t scaledOffset = MipOffset(scaled.width, scaled.height, scaled.format, mip);
            // Settings from a file never make the job write outside its images.
            if (sourceOffset + sourceBytes > request.imageSize ||
                paddedOffset + CalculateImageSize(pw, ph, padded.format) > padded.size ||
                scaledOffset + CalculateImageSize(sw, sh, scaled.format) > scaled.size)
                return;
            const uint8_t* source = image + sourceOffset;
            if (request.UsageClass() != kPaddedUsageClass)
            {
                ImageReference to(sw, sh, GetRowBytesFromWidthAndFormat(sw, scaled.format), scaled.format,
                                  scaledImage + scaledOffset);
                if (compressed)
                {
                    const int block = GetTextureFormatBlockSize(format);
                    // Rounds up to whole blocks: a width of 5 with blocks of 4 gives 8.
                    const int bw = (w + block - 1) / block * block, bh = (h + block - 1) / block * block;
                    Image decoded(bw, bh, kTexFormatRGBA32);
                    DecompressTextureImage(format, w, h, mip, source, sourceBytes, bw, bh,
                                           decoded.GetImageData());
                    // Views only the real w by h pixels but keeps the row length of the decoded
                    // image, so the filler from block rounding stays out of the scaled result.
                    ImageReference from(w, h, decoded.GetRowBytes(), kTexFormatRGBA32,
                                        decoded.GetImageData());
                    to.BlitImage(from, kBlitBilinearScale);
                }
                else
                {
                    // The cast is needed for the reference's pointer type; the image serves only
                    // as the source of the blit.
                    ImageReference from(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                        const_cast<uint8_t*>(source));
                    to.BlitImage(from, kBlitBilinearScale);
                }
            }
            // Padding starts from the stored data, not the decoded image, so compressed levels
            // need no decoding for it.
            if (compressed)
                PadCompressedImage(format, source, w, h, paddedImage + paddedOffset, pw, ph, true);
            else
            {
                ImageReference from(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                    const_cast<uint8_t*>(source));
                ImageReference to(pw, ph, GetRowBytesFromWidthAndFormat(pw, padded.format), padded.format,
                                  paddedImage + paddedOffset);
                to.BlitImage(from, kBlitCopy);
            }
        }
    }
}

AsyncUploadHandle AsyncResourceUploader::GetPendingUpload(Object& object) const
{
    return g_AsyncUploadTextures->PendingUploadOfObject(object);
}

bool AsyncResourceUploader::IsUploadFinished(const AsyncUploadHandle& handle)
{
    return IsAsyncUploadComplete(handle.request, int(handle.seenCompletions));
}

// Created on first use and not deleted here, so no destructor runs for it at exit.
AsyncResourceUploader& GetAsyncResourceUploader()
{
    static AsyncResourceUploader* uploader = TavroNew<AsyncResourceUploader>(kMemDefault);
    return *uploader;
}

AsyncUploadRequest* AcquireAsyncUploadRequest()
{
    return GetAsyncResourceUploader().AcquireRequest();
}

void SubmitAsyncUpload(AsyncUploadRequest* request)
{
    GetAsyncResourceUploader().Submit(request);
}

// Compares the count noted earlier with the current one. If 4 was seen, 5 means complete, and so
// does 6 after the request has been reused. A null request counts as complete.
bool IsAsyncUploadComplete(const AsyncUploadRequest* request, int seenCompletions)
{
    return request == nullptr || request->completions.load() != seenCompletions;
}

// Read this before submitting; a count taken later may already include the completion being waited
// for.
int GetAsyncUploadCompletions(const AsyncUploadRequest* request)
{
    return request != nullptr ? request->completions.load() : 0;
}

void RunAsyncUploadTimeSlice(int timeSliceMs, int bufferSizeMB)
{
    GetAsyncResourceUploader().RunTimeSlice(timeSliceMs, bufferSizeMB);
}

bool BeginAsyncUploadOfObject(Object& object)
{
    return g_AsyncUploadTextures->BeginUploadOfObject(object);
}

IAsyncUploadTextures& GetAsyncUploadTextures()
{
    return *g_AsyncUploadTextures;
}

// The object isn't owned, so it must stay alive until it is replaced. Null brings back the
// default.
void SetAsyncUploadTextures(IAsyncUploadTextures* textures)
{
    g_AsyncUploadTextures = textures != nullptr ? textures : &g_NoAsyncUploadTextures;
}
