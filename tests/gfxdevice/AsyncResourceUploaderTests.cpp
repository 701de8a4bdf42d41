/*
 * Runs texture upload requests against real files and checks what reaches the device and when. A
 * test writes a file, fills a request with Request2D, submits it and then lets time slices run,
 * through Slice or through the device's wait; the pixels end up in g_Uploads by way of
 * RecordUpload. In slices run by Slice, time is g_Time, which moves only when an upload is
 * recorded, so the length of a slice does not depend on the machine. The uploader is shared by all
 * tests, so TearDown has to finish held reads and drain it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// The asynchronous uploader on real files through the read service, with a
// clock of the test's own: uploads land in time slices, the staging ring grows
// and goes, and bad stream locations fail as failed reads.

namespace
{
// One upload as the device saw it. The bytes are a copy, because the pointer handed over leads
// into staging memory that is reused or freed later.
struct Upload
{
    TextureID texture;
    std::vector<uint8_t> bytes;
    int width, height;
    TextureFormat format;
};

std::vector<Upload> g_Uploads;
double g_Time = 0.0;
double g_UploadSeconds = 0.0; // how long each upload takes on the test's clock

bool RecordUpload(TextureID texture, const uint8_t* data, int64_t size, int width, int height, int,
                  TextureFormat format, uint32_t, int, int)
{
    g_Uploads.push_back(Upload{texture, std::vector<uint8_t>(data, data + size), width, height, format});
    // The clock moves on inside the upload itself, so the uploader sees the time spent the next
    // time it asks. With 0.003 here, a slice of 2 ms is over after a single upload.
    g_Time += g_UploadSeconds;
    return true;
}

// Reads the test holds and completes in an order of its own choosing.
std::vector<AsyncReadRequest*> g_HeldReads;

// Performs a held read on the test's thread and marks it done, as the read
// manager's thread would.
void CompleteHeldRead(AsyncReadRequest& read)
{
    std::ifstream file(read.path.c_str(), std::ios::binary);
    file.seekg(std::streamoff(read.offset));
    // A missing file or one that ends too early leaves the stream in a failed state, which becomes
    // a failed read below.
    file.read(static_cast<char*>(read.buffer), std::streamsize(read.size));
    const int32_t status = file ? int32_t(kAsyncReadDone) : int32_t(kAsyncReadFailed);
    // The status is stored last and with release order, so whoever sees the read as done also sees
    // the bytes in its buffer. Nothing of the read may be touched after this.
    __atomic_store_n(&read.status, status, __ATOMIC_RELEASE);
}

// The test's clock, and reads through the read manager unless held.
class TestReads final : public IAsyncUploadReads
{
public:
    double Now() override { return g_Time; }
    void StartRead(AsyncReadRequest& read) override
    {
        // Only the address is kept, so a held read has to stay alive until it is completed. Until
        // then its status stays queued and its slot cannot be collected.
        if (hold)
            g_HeldReads.push_back(&read);
        else
            GetAsyncReadManager()->Request(read);
    }
    bool hold = false;
};

class AsyncUploaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A read manager that already exists is used and left alone; m_OwnsReader makes TearDown
        // destroy only one created here.
        if (GetAsyncReadManager() == nullptr)
        {
            CreateAsyncReadManager();
            m_OwnsReader = true;
        }
        m_PreviousDevice = GetRealGfxDevice();
        SetRealGfxDevice(&device);
        SetCurrentGfxDevice(&device);
        SetAsyncUploadTextures(&m_Textures);
        g_Uploads.clear();
        g_Time = 0.0;
        g_UploadSeconds = 0.0;
        // The uploader refuses files outside the data folder, so the temporary folder is made
        // inside it, and the data folder has to exist first.
        std::filesystem::create_directories(GetDataPath().c_str());
        data = std::make_unique<TemporaryFolder>(GetDataPath().c_str());
    }
    void TearDown() override
    {
        // Leaves the uploader idle, as the next test expects it.
        for (AsyncReadRequest* read : g_HeldReads)
            if (LoadRequestStatus(*read) == kAsyncReadQueued)
                CompleteHeldRead(*read);
        g_HeldReads.clear();
        m_Reads.hold = false;
        // Slices with plenty of time let the requests left over by a test finish and the ring go.
        // The held reads had to be completed before this, as a slot with an unfinished read would
        // keep the ring alive.
        for (int i = 0; i < 4; ++i)
            Slice(1000, 4);
        EXPECT_EQ(GetAsyncResourceUploader().GetStagingCapacity(), 0u);
        // The textures and the device are taken away only after the last slice, because draining
        // may still upload. The folder goes after that, when no read needs its files.
        SetAsyncUploadTextures(nullptr);
        SetRealGfxDevice(m_PreviousDevice);
        SetCurrentGfxDevice(m_PreviousDevice);
        data.reset();
        if (m_OwnsReader)
            DestroyAsyncReadManager();
    }

    // One time slice on the test's clock and reads.
    void Slice(int timeSliceMs, int bufferSizeMB)
    {
        GetAsyncResourceUploader().RunTimeSlice(timeSliceMs, bufferSizeMB, m_Reads);
    }

    // A file of the data folder holding a prefix and then the pixels.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& pixels, size_t prefix)
    {
        const std::string path = *data / name;
        std::ofstream file(path, std::ios::binary);
        // The filler before the pixels makes a read at the wrong offset visible: it would bring in
        // these bytes and shift the rest.
        const std::vector<uint8_t> padding(prefix, 0xEE);
        file.write(reinterpret_cast<const char*>(padding.data()), std::streamsize(padding.size()));
        file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        return path;
    }

    // Fills a request for one uncompressed image with a single level, so the size to read equals
    // the size of the image: 16 x 8 pixels of 4 bytes are 512. Tests change fields afterwards to
    // get other kinds of request. It is not submitted here.
    AsyncUploadRequest* Request2D(const std::string& path, int width, int height, uint64_t offset,
                                  TextureID texture)
    {
        AsyncUploadRequest* request = AcquireAsyncUploadRequest();
        request->texture = texture;
        request->width = width;
        request->height = height;
        request->format = kTexFormatRGBA32;
        request->imageSize = CalculateImageSize(width, height, kTexFormatRGBA32);
        request->imageCount = 1;
        request->mipCount = 1;
        request->settings = 1 | (uint32_t(kTexDim2D) << kAsyncUploadDimensionShift);
        request->path = path.c_str();
        request->offset = offset;
        request->size = uint64_t(request->imageSize);
        request->name = "streamed";
        return request;
    }

    // Every read queued so far has completed: the read service works in order.
    static void WaitForQueuedReads()
    {
        AsyncReadRequest marker;
        marker.kind = kAsyncReadCloseAllFiles;
        GetAsyncReadManager()->Request(marker);
        // The marker lives on the stack, so this wait must end before the function returns.
        GetAsyncReadManager()->WaitForRequest(marker);
    }

    static std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> bytes(size);
        // Each byte is 7 more than the last, modulo 256: a seed of 3 gives 3, 10, 17. Since 7 is
        // odd, all 256 values come up before the sequence repeats, so pixels moved by a few bytes
        // do not compare equal.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + seed);
        return bytes;
    }

    RecordingGfxDevice device;
    std::unique_ptr<TemporaryFolder> data;
    TestReads m_Reads;

private:
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_OwnsReader = false;
    // Passes the uploader's texture uploads on to RecordUpload and so to the list the tests read.
    struct RecordingTextures : IAsyncUploadTextures
    {
        bool UploadTexture2D(TextureID texture, const uint8_t* data, int64_t size, int width, int height,
                             int mipCount, TextureFormat format, uint32_t flags, int usage,
                             int colorSpace) override
        {
            return RecordUpload(texture, data, size, width, height, mipCount, format, flags, usage,
                                colorSpace);
        }
    } m_Textures;
};
} // namespace

TEST_F(AsyncUploaderTest, AStreamedTextureArrivesAndTheRingGoesWhenIdle)
{
    const std::vector<uint8_t> pixels = Pattern(16 * 8 * 4, 3);
    const std::string path = WriteFile("texture.bytes", pixels, 100);
    AsyncUploadRequest* request = Request2D(path, 16, 8, 100, 77);
    // Completions are counted on the request, so the count is taken before submitting; complete
    // means that it has moved on from this value.
    const int seen = GetAsyncUploadCompletions(request);
    SubmitAsyncUpload(request);
    EXPECT_FALSE(IsAsyncUploadComplete(request, seen));
    ASSERT_TRUE(device.WaitForAsyncUpload(request, seen, 4));
    EXPECT_TRUE(IsAsyncUploadComplete(request, seen));
    ASSERT_EQ(g_Uploads.size(), 1u);
    EXPECT_EQ(g_Uploads[0].texture, 77);
    EXPECT_EQ(g_Uploads[0].bytes, pixels);
    EXPECT_EQ(device.CountCalls("SetTextureParams"), 1);
    EXPECT_EQ(device.LastArguments("SetTextureName"), "id=77 streamed");
    EXPECT_EQ(GetAsyncResourceUploader().GetStagingCapacity(), 0u)
        << "the slice that finished the last request freed the ring";
}

TEST_F(AsyncUploaderTest, AStartedUploadCompletesAndTheRestWaitForTheNextSlice)
{
    const std::vector<uint8_t> pixels = Pattern(64 * 64 * 4, 9);
    const std::string path = WriteFile("large.bytes", pixels, 0);
    std::vector<AsyncUploadRequest*> requests;
    for (TextureID texture : {11, 12, 13})
    {
        requests.push_back(Request2D(path, 64, 64, 0, texture));
        SubmitAsyncUpload(requests.back());
    }
    // Three images of 64 x 64 x 4 = 16384 bytes fit easily into the 4 MB ring, so one slice starts
    // all three reads.
    Slice(2, 4); // allocates the ring and starts the reads
    EXPECT_EQ(GetAsyncResourceUploader().GetReadsStarted(), 3);
    EXPECT_EQ(GetAsyncResourceUploader().GetStagingCapacity(), 4u << 20);
    // Without this wait, how many images are ready in the next slice would depend on the reading
    // thread. With it, only the time limit holds uploads back.
    WaitForQueuedReads();
    g_UploadSeconds = 0.003; // longer than a whole slice
    for (size_t slice = 1; slice <= 3; ++slice)
    {
        // An upload already begun is completed although it takes 3 ms of a 2 ms slice; the others
        // wait. So each slice brings one texture, in the order submitted: 11, 12, 13.
        Slice(2, 4);
        ASSERT_EQ(g_Uploads.size(), slice);
        EXPECT_EQ(g_Uploads.back().texture, TextureID(10 + slice));
    }
}

// Slots are collected in order: a finished read waits behind an earlier slot
// whose read is slow, and both upload once the slow one is done.
TEST_F(AsyncUploaderTest, ASlowReadInOneSlotDelaysTheSlotsAfterIt)
{
    const std::vector<uint8_t> pixels = Pattern(8 * 8 * 4, 4);
    const std::string path = WriteFile("slots.bytes", pixels, 0);
    m_Reads.hold = true;
    for (TextureID texture : {61, 62, 63, 64, 65})
        SubmitAsyncUpload(Request2D(path, 8, 8, 0, texture));
    Slice(1000, 4);
    ASSERT_EQ(g_HeldReads.size(), 5u) << "five slots in a row reading";
    // Completes every read but the fourth. The fifth is ready as well, yet its slot lies behind
    // the unfinished one.
    for (size_t read : {0, 1, 2, 4})
        CompleteHeldRead(*g_HeldReads[read]);

    auto uploaded = []
    {
        std::vector<TextureID> textures;
        for (const Upload& upload : g_Uploads)
            textures.push_back(upload.texture);
        return textures;
    };
    // Uploads take no time on the test's clock here, so nothing but the order of the slots can
    // hold one back. The slice after it shows that waiting longer does not change this.
    Slice(1000, 4);
    EXPECT_EQ(uploaded(), (std::vector<TextureID>{61, 62, 63})) << "the fifth slot waits behind the fourth";
    Slice(1000, 4);
    EXPECT_EQ(uploaded(), (std::vector<TextureID>{61, 62, 63}));
    CompleteHeldRead(*g_HeldReads[3]);
    Slice(1000, 4);
    EXPECT_EQ(uploaded(), (std::vector<TextureID>{61, 62, 63, 64, 65}));
    for (const Upload& upload : g_Uploads)
        EXPECT_EQ(upload.bytes, pixels);
}

TEST_F(AsyncUploaderTest, ARequestLargerThanTheBufferStallsThenGrowsTheRing)
{
    // 6 MB of pixels with a 4 MB buffer setting.
    const int width = 1024, height = 1536;
    // 1024 x 1536 x 4 bytes are 6291456, more than the 4194304 of the first ring.
    const std::vector<uint8_t> pixels = Pattern(size_t(width) * height * 4, 1);
    const std::string path = WriteFile("six.bytes", pixels, 0);
    AsyncUploadRequest* request = Request2D(path, width, height, 0, 21);
    const int seen = GetAsyncUploadCompletions(request);
    SubmitAsyncUpload(request);
    AsyncResourceUploader& uploader = GetAsyncResourceUploader();
    Slice(2, 4);
    EXPECT_EQ(uploader.GetStagingCapacity(), 4u << 20);
    // The first slice finds no room and only marks the request as stalled, with no read started.
    // The second sees the mark, makes the ring 8 MB and starts the read.
    EXPECT_TRUE(uploader.HasStalledRequest());
    EXPECT_EQ(uploader.GetReadsStarted(), 0);
    Slice(2, 4);
    EXPECT_EQ(uploader.GetStagingCapacity(), 8u << 20);
    EXPECT_FALSE(uploader.HasStalledRequest());
    EXPECT_EQ(uploader.GetReadsStarted(), 1);
    ASSERT_TRUE(device.WaitForAsyncUpload(request, seen, 4));
    ASSERT_EQ(g_Uploads.size(), 1u);
    EXPECT_EQ(g_Uploads[0].bytes, pixels);
}

TEST_F(AsyncUploaderTest, BadStreamLocationsFailAsFailedReads)
{
    const std::vector<uint8_t> pixels = Pattern(8 * 8 * 4, 5);
    const std::string path = WriteFile("small.bytes", pixels, 0);
    TemporaryFolder outside;
    {
        // The same pixels under the same name outside the data folder: this file can be read, so
        // the request can fail only because of where it lies.
        std::ofstream file(outside / "small.bytes", std::ios::binary);
        file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    }
    struct Case
    {
        const char* name;
        std::string path;
        uint64_t offset;
    };
    const Case cases[] = {
        {"a missing file", *data / "missing.bytes", 0},
        {"a range past the end", path, 16},
        {"a file outside the data", outside / "small.bytes", 0},
        {"a way out of the data folder", *data / "../../small.bytes", 0},
    };
    for (const Case& c : cases)
    {
        ReportCapture capture;
        AsyncUploadRequest* request = Request2D(c.path, 8, 8, c.offset, 31);
        const int seen = GetAsyncUploadCompletions(request);
        SubmitAsyncUpload(request);
        ASSERT_TRUE(device.WaitForAsyncUpload(request, seen, 4)) << c.name;
        // A failed request still counts as completed, exactly once, so whoever waits for it goes
        // on. Nothing is uploaded, and the report names the texture and its path.
        EXPECT_EQ(GetAsyncUploadCompletions(request), seen + 1) << c.name;
        EXPECT_TRUE(g_Uploads.empty()) << c.name;
        EXPECT_TRUE(capture.Contains("async texture load: failed to load streamed from " + c.path)) << c.name;
    }
}

TEST_F(AsyncUploaderTest, ConvertedRequestsUploadTheScaledImageAndTheUnscaledCopy)
{
    // A 3 x 3 texture the device takes as 4 x 4: scaled for the texture, padded
    // for its unscaled copy.
    const std::vector<uint8_t> pixels = Pattern(3 * 3 * 4, 2);
    const std::string path = WriteFile("odd.bytes", pixels, 0);
    AsyncUploadRequest* request = Request2D(path, 3, 3, 0, 41);
    request->secondTexture = 42;
    request->settings |= kAsyncUploadConvert | kAsyncUploadSecondCopy;
    // Each converted image is 4 x 4 pixels of 4 bytes, 64 in all, while the file holds 3 x 3 x 4 =
    // 36.
    for (AsyncUploadImage& image : request->converted)
        image = AsyncUploadImage{4, 4, CalculateImageSize(4, 4, kTexFormatRGBA32), kTexFormatRGBA32};
    const int seen = GetAsyncUploadCompletions(request);
    SubmitAsyncUpload(request);
    ASSERT_TRUE(device.WaitForAsyncUpload(request, seen, 4));
    ASSERT_EQ(g_Uploads.size(), 2u);
    EXPECT_EQ(g_Uploads[0].texture, 41);
    EXPECT_EQ(g_Uploads[1].texture, 42);
    Image source(3, 3, kTexFormatRGBA32);
    std::memcpy(source.GetImageData(), pixels.data(), pixels.size());
    Image scaled(4, 4, kTexFormatRGBA32);
    // The expected pixels come from the same bilinear scaling on plain images, so the upload has
    // to match it byte for byte.
    scaled.BlitImage(source, kBlitBilinearScale);
    EXPECT_EQ(g_Uploads[0].bytes, std::vector<uint8_t>(scaled.GetImageData(), scaled.GetImageData() + 64));
    // A padded row is 16 bytes long, a source row 12. Row 1 compares bytes 16 to 27 of the copy
    // with bytes 12 to 23 of the source; the padding itself is not compared.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::vector<uint8_t>(g_Uploads[1].bytes.begin() + y * 16,
                                       g_Uploads[1].bytes.begin() + y * 16 + 12),
                  std::vector<uint8_t>(pixels.begin() + y * 12, pixels.begin() + y * 12 + 12))
            << "row " << y << " of the padded copy";
}

// Requests whose fields come from damaged files: every one finishes, and
// nothing is read or written outside the staging memory.
TEST_F(AsyncUploaderTest, CorruptStreamRequestsFinish)
{
    const std::vector<uint8_t> pixels = Pattern(16 * 16 * 4, 8);
    const std::string path = WriteFile("fuzzed.bytes", pixels, 0);
    // A fixed seed gives the same forty requests on every run, so the round printed by a failure
    // can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round)
    {
        AsyncUploadRequest* request = Request2D(path, 16, 16, 0, 51);
        // From -4 to 35, so that zero and negative sizes come up as well as sizes larger than the
        // file's 16 x 16.
        request->width = int(random() % 40) - 4;
        request->height = int(random() % 40) - 4;
        request->mipCount = int(random() % 12);
        request->imageCount = int(random() % 3);
        // Flips random bits of the settings, and so changes the dimension and switches conversion
        // and the second copy on and off.
        request->settings ^= uint32_t(random());
        request->offset = random() % 2 != 0 ? random() % 2048 : 0;
        request->imageSize = random() % 2 != 0 ? int64_t(random() % 2048) : request->imageSize;
        // In two rounds of three the size agrees with the image size and count, so that such
        // requests are not all turned away by a mismatch here; in the rest it is arbitrary.
        request->size = random() % 3 != 0
                            ? uint64_t(request->imageSize) * uint64_t(std::max(request->imageCount, 1))
                            : random() % 4096;
        for (AsyncUploadImage& image : request->converted)
            image = AsyncUploadImage{int(random() % 40), int(random() % 40), int64_t(random() % 8192),
                                     TextureFormat(random() % 2 != 0 ? kTexFormatRGBA32 : kTexFormatRGB565)};
        const int seen = GetAsyncUploadCompletions(request);
        SubmitAsyncUpload(request);
        // Takes in the reports these requests cause. What they say is not checked, only that each
        // request completes exactly once.
        ReportCapture quiet;
        ASSERT_TRUE(device.WaitForAsyncUpload(request, seen, 1)) << round;
        EXPECT_EQ(GetAsyncUploadCompletions(request), seen + 1) << round;
    }
}
