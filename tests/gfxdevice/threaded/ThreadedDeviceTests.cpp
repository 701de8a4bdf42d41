// The threaded device on the recording device. The stream tests run a worker
// without its thread: the test reads the units the client wrote and then
// plays them itself on the same thread. The render-thread tests start the
// worker's thread and look at the recording device only after a synchronous
// command, which orders the two threads.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"
#include "runtime/gfxdevice/threaded/GfxDeviceWorker.h"
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedCores.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// The creator that SetUp registers, so that a client made for this renderer gets a recording
// device underneath. The later static_cast in Real() relies on this being the device that was
// made.
GfxDevice* MakeRecordingDevice(GfxDeviceRenderer renderer)
{
    return TavroNew<RecordingGfxDevice>(kMemGfxDevice, renderer);
}

// Owns one client device per test. Nothing is made in SetUp beyond the registration: the test
// picks the threading flags and calls Make itself, and TearDown takes down whatever is left.
class ThreadedDeviceTest : public testing::Test
{
protected:
    void SetUp() override { RegisterGfxDeviceCreator(kGfxRendererOpenGLES3x, &MakeRecordingDevice); }
    // Runs after tests that have already called Destroy, and after one that never made a client,
    // so it has to cope with a null m_Client. The creator and the threading mode belong to the
    // process, not to the fixture, and are put back so that the next test starts without them.
    void TearDown() override
    {
        Destroy();
        UnregisterGfxDeviceCreator(kGfxRendererOpenGLES3x);
        SetGfxThreadingMode(0);
    }

    // Goes through the same factory as the program, then keeps the result as the client type.
    // Calling it twice without Destroy between would lose the first client, since m_Client is
    // simply overwritten. EXPECT is used because gtest's ASSERT macros return void and cannot
    // stand in a function with a result.
    GfxDeviceClient& Make(uint32_t flags)
    {
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags);
        m_Client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_NE(m_Client, nullptr);
        m_Current = std::make_unique<ScopedCurrentGfxDevice>(m_Client);
        return *m_Client;
    }
    // Undoes Make in reverse: the scope that made the client current ends first, while the client
    // still exists, then the client is deleted, and last the global pointer to the real device is
    // cleared. With no client made it does nothing but clear, so a second call is harmless.
    void Destroy()
    {
        m_Current.reset();
        TavroDelete(m_Client, kMemGfxDevice);
        m_Client = nullptr;
        SetRealGfxDevice(nullptr);
    }
    // An unchecked cast, right as long as the registered creator makes a RecordingGfxDevice or a
    // class derived from it. In tests with a render thread, call it for results only after a
    // command that waits for the worker.
    RecordingGfxDevice& Real() { return *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice()); }
    CommandStreamBuffer& Ring() { return m_Client->GetRingStream(); }
    // Plays everything written so far, on this thread.
    void Drain()
    {
        // The worker's side sees no bytes past the published position, so without this the loop
        // could stop before the last commands written.
        Ring().PublishWritePosition();
        GfxDeviceWorker& worker = *m_Client->GetWorker();
        // The ring being empty is not enough. When the last command in it calls a display list,
        // the read position has already reached the write position while the list's own commands
        // are still to come; the depth stays above 0 until the list is left. GetCurrentStream
        // gives the list or the ring, whichever is being played.
        while (worker.GetDisplayListDepth() > 0 || Ring().GetReadPosition() != Ring().GetWritePosition())
            worker.RunCommand(worker.GetCurrentStream());
    }
    // Looks at the stream without moving its read position, so the worker can still play the
    // command afterwards. The position is a plain byte offset with no wrapping, which suits units
    // written shortly after a fresh start. memcpy avoids reading a word through a pointer of the
    // wrong type.
    uint32_t WordAt(uint32_t position) const
    {
        uint32_t word;
        std::memcpy(&word, static_cast<const uint8_t*>(m_Client->GetRingStream().GetBuffer()) + position, 4);
        return word;
    }
    // The recorded names from the first occurrence of the given one, itself included, to the end.
    // It cuts off calls made while the device was being set up. A name that never occurs gives an
    // empty list, which then fails the caller's comparison.
    std::vector<std::string> CallsAfter(const std::string& first)
    {
        std::vector<std::string> names = Real().CallNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == first)
                return std::vector<std::string>(names.begin() + long(i), names.end());
        return {};
    }

    // Owned by the fixture and deleted in Destroy; null before Make and after Destroy.
    GfxDeviceClient* m_Client = nullptr;
    std::unique_ptr<ScopedCurrentGfxDevice> m_Current;
};

using ThreadedDeviceStream = ThreadedDeviceTest;
using ThreadedDeviceWorkerThread = ThreadedDeviceTest;
// The client writes commands into the ring as it would for a render thread, but no thread reads
// them, so the device stands still until the test calls Drain.
constexpr uint32_t kOneThread = kGfxClientThreaded | kGfxClientNoThread;

TEST_F(ThreadedDeviceStream, CommonRenderStatesComeFromTheTablesWithoutACommand)
{
    GfxDeviceClient& client = Make(kOneThread);
    // Plays whatever making the client has queued, so that the position taken next is where this
    // test's first command will lie.
    Drain();
    const uint32_t before = Ring().GetWritePosition();

    DepthStateDesc depth;
    depth.depthWrite = 1;
    depth.depthFunc = 4;
    EXPECT_EQ(client.CreateDepthState(depth), &client.GetPrecreatedDepthState(13));
    BlendStateDesc blend;
    blend.unused = 7; // not part of the table test
    EXPECT_EQ(client.CreateBlendState(blend), &client.GetPrecreatedBlendState(15));
    RasterStateDesc raster;
    raster.cullMode = 1;
    EXPECT_EQ(client.CreateRasterState(raster), &client.GetPrecreatedRasterState(1));
    // One check covers the three creations: had any of them written so much as an id, the position
    // would have moved.
    EXPECT_EQ(Ring().GetWritePosition(), before);
    EXPECT_NE(client.GetPrecreatedDepthState(13).device, nullptr) << "made on the real device at attachment";

    // Anything else goes through the maps, with one creation per description.
    BlendStateDesc additive;
    additive.dstColorFactor = 1;
    const DeviceBlendState* first = client.CreateBlendState(additive);
    EXPECT_EQ(WordAt(before), uint32_t(kGfxCmd_CreateBlendState));
    const uint32_t afterFirst = Ring().GetWritePosition();
    // The second request for the same description returns the same record and writes nothing, so
    // the caller can compare states by pointer.
    EXPECT_EQ(client.CreateBlendState(additive), first);
    EXPECT_EQ(Ring().GetWritePosition(), afterFirst);
    // The table lookup passed over this field when it held 7, but the map does not. The changed
    // value therefore gives a second blend entry, which is why the blend map counts 2 below.
    additive.unused = 1;
    EXPECT_NE(client.CreateBlendState(additive), first) << "the map compares all 12 bytes";
    RasterStateDesc negativeZero;
    // As a float -0.0 equals 0.0, but its sign bit is set, so the word is 0x80000000. A lookup
    // that compares words takes it for a description outside the tables and puts it in the map.
    // The raster state with cullMode 1 came from the tables, so this is the map's one entry.
    negativeZero.slopeScaledDepthBias = -0.0f;
    client.CreateRasterState(negativeZero);
    EXPECT_EQ(client.GetRasterMapCount(), 1u) << "-0.0 is not a zero word";
    EXPECT_EQ(client.GetBlendMapCount(), 2u);

    Drain();
    // The client returned this pointer before any device object existed. The record stays where it
    // is and the worker fills in its device pointer when it plays the creation.
    EXPECT_NE(static_cast<const ClientBlendState*>(first)->device, nullptr) << "the worker made it";
}

TEST_F(ThreadedDeviceStream, ABufferLargerThanHalfTheRingTravelsInMarkedPieces)
{
    GfxDeviceClient& client = Make(kOneThread);
    VertexBuffer* buffer = client.CreateVertexBuffer();
    // Plays the creation, so that the update is the next unit in the ring. It also leaves the ring
    // empty: nothing would free space for the writer while this thread is inside UpdateBuffer.
    Drain();
    const size_t size = 5 * 1024 * 1024;
    std::vector<uint8_t> bytes(size);
    // i * 7 as a byte repeats every 256 bytes, so on its own it would make all 4096-byte pieces
    // alike. Adding the piece number i >> 12 makes neighbours differ, and a piece dropped, doubled
    // or swapped with the next one shows up.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + (i >> 12));
    const uint32_t start = Ring().GetWritePosition();
    client.UpdateBuffer(buffer, 1, 0, size, bytes.data());

    // Say start is 8: the id takes bytes 8 to 12, the unit begins at (8 + 4 + 7) / 8 * 8 = 16 and
    // the length lies at 48. With start at 12 the id ends at 16 and no bytes are skipped.
    EXPECT_EQ(WordAt(start), uint32_t(kGfxCmd_UpdateBuffer));
    // id, 4 bytes skipped to the aligned 32-byte unit, then the length.
    uint32_t position = (start + 4 + 7) / 8 * 8 + 32;
    EXPECT_EQ(WordAt(position), uint32_t(size));
    position += 4;
    int pieces = 0;
    bool intact = true;
    // 5 * 1024 * 1024 / 4096 is exactly 1280, so no piece is short. A marker follows each of them,
    // the last included, which adds 1280 * 4 = 5120 bytes to the data.
    for (size_t offset = 0; offset < size; offset += 4096, ++pieces)
    {
        // The result is gathered in one flag, so a shift in the layout gives one failure instead
        // of a report for each of the pieces after it.
        intact = intact && std::memcmp(static_cast<const uint8_t*>(Ring().GetBuffer()) + position,
                                       bytes.data() + offset, 4096) == 0;
        position += 4096;
        intact = intact && WordAt(position) == CommandStreamBuffer::kStreamMarker;
        position += 4;
    }
    EXPECT_EQ(pieces, 1280);
    EXPECT_TRUE(intact);
    // Nothing may follow the last marker: the next command's id has to start right here.
    EXPECT_EQ(Ring().GetWritePosition(), position);

    Drain();
    EXPECT_EQ(RecordingGfxDevice::Memory(RealBuffer(buffer)).bytes, bytes);
    // Deleting is a command too. The second Drain plays it while the client still exists, before
    // TearDown takes the client away.
    client.DeleteBuffer(buffer);
    Drain();
}

TEST_F(ThreadedDeviceStream, AnUnassignedIdIsReportedWithTheCommandBeforeIt)
{
    GfxDeviceClient& client = Make(kOneThread);
    client.DisableScissor();
    Drain();
    // The report names the command before the bad one, so this has to hold for the expected text
    // to make sense: the 10025 in it is kGfxCmd_DisableScissor.
    ASSERT_EQ(GfxDeviceWorker::GetLastCommand(), int(kGfxCmd_DisableScissor));
    ReportCapture reports;
    // Written as a bare word with nothing after it, since the worker cannot know how long an
    // unknown command's data would be. It reads the id alone and takes the next word as a new id.
    gfxstream::Write<uint32_t>(Ring(), 10002);
    Drain();
    EXPECT_TRUE(reports.Contains("Gfx command not handled: 10002 (Last command: 10025)"));
    // The unknown id itself becomes the last command, so a further bad id would be reported as
    // following 10002.
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), 10002);
}

TEST_F(ThreadedDeviceStream, FencesCountUpAndAFenceNotYetInsertedIsRefused)
{
    GfxDeviceClient& client = Make(kOneThread);
    // Numbers start at 1 and are handed out by the client as it writes the command; they do not
    // wait for the worker. GetNextCPUFence tells the number the next insertion would get.
    EXPECT_EQ(client.InsertCPUFence(), 1);
    EXPECT_EQ(client.InsertCPUFence(), 2);
    EXPECT_EQ(client.GetNextCPUFence(), 3);
    ReportCapture reports;
    // Fence 3 has not been inserted, so no command in the stream could ever pass it. The wait must
    // report and return; with no thread playing the ring, a real wait here would never end.
    client.WaitOnCPUFence(3);
    EXPECT_EQ(reports.CountContaining("CPU fence is invalid or very old!"), 1);
    Drain();
    // Both insertions are played now, and the refused wait has added nothing to the count.
    EXPECT_EQ(client.GetWorker()->GetPassedFences(), 2);
}

TEST_F(ThreadedDeviceStream, InvertingTheProjectionTwiceWritesOneCommand)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    const uint32_t start = Ring().GetWritePosition();
    client.SetInvertProjection(true);
    client.SetInvertProjection(true);
    // One command is 8 bytes: the 4-byte id and 4 bytes for the value. The second call finds the
    // value already set and writes nothing, otherwise the position would be start + 16.
    EXPECT_EQ(Ring().GetWritePosition(), start + 8);
    EXPECT_EQ(WordAt(start), uint32_t(kGfxCmd_SetInvertProjection));
}

TEST_F(ThreadedDeviceStream, GettersAnswerFromTheMirrors)
{
    // Nothing is played until the end of this test, so the answers before that can come only from
    // what the client itself remembers of the calls.
    GfxDeviceClient& client = Make(kOneThread);
    EXPECT_FALSE(client.IsScissorEnabled()) << "never set";
    client.SetScissorRect(RectInt{1, 2, 3, 4});
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());

    Matrix4x4f view = Matrix4x4f::identity;
    view[12] = 5.0f;
    Matrix4x4f world = Matrix4x4f::identity;
    world[13] = 2.0f;
    // This world matrix is set to be lost: the next call sets the view and with it puts the world
    // back to identity, so the product is the view alone.
    client.SetWorldMatrix(world);
    client.SetViewMatrix(view);
    EXPECT_EQ(client.GetWorldViewMatrix(), view) << "the view resets the world";
    client.SetWorldMatrix(world);
    // The view moves by 5 along x and the world by 2 along y, so the product is a move by 5, 2, 0.
    EXPECT_EQ(client.GetWorldViewMatrix(), view * world);
    EXPECT_EQ(client.GetActiveRenderTargetCount(), 1);
    // Copying from the client itself still changes it: the count of active render targets is not
    // taken over but falls to 0.
    client.CopyBuiltinParamsFrom(client);
    EXPECT_EQ(client.GetActiveRenderTargetCount(), 0);
    Drain();
    // The stream holds two world matrices with a view between them. Played in order, the device
    // ends with the second one, the same state the client's mirror shows.
    EXPECT_EQ(Real().GetWorldMatrix(), world);
}

TEST_F(ThreadedDeviceStream, ARecordingWithAnUploadRunsOnceAndYieldsNoList)
{
    // With no flags the client calls the real device directly, so commands run without any Drain.
    // Recording is the exception, which this test steps through.
    GfxDeviceClient& client = Make(0);
    ASSERT_FALSE(client.IsForwarding());
    ASSERT_TRUE(client.BeginRecording());
    EXPECT_TRUE(client.IsForwarding()) << "a recording forwards even without a render thread";
    const uint8_t texels[16] = {};
    client.UploadTexture2D(11, kTexDim2D, texels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, ColorSpace::kLinear);
    EXPECT_EQ(Real().CountCalls("UploadTexture2D"), 0) << "nothing reaches the device while recording";
    // A pointer that is not null to begin with, so that finding null afterwards proves
    // EndRecording wrote it. It must not be followed.
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    // False means that there is no list to keep, not that the commands were dropped. An upload
    // makes the recording unfit for replay, yet it still runs once, as the call count shows.
    EXPECT_FALSE(client.EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(Real().CountCalls("UploadTexture2D"), 1);
    EXPECT_FALSE(client.IsForwarding());
}

TEST_F(ThreadedDeviceStream, ADisplayListReplaysEveryTimeItIsCalled)
{
    GfxDeviceClient& client = Make(0);
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 8, 8});
    const float color[4] = {1, 0, 0, 1};
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    ThreadedDisplayList* list = nullptr;
    // Recording holds the commands back, and ending it both runs them and yields the list. The
    // caller then owns a reference and gives it up at the end of the test.
    ASSERT_TRUE(client.EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Real().CountCalls("Clear"), 1) << "ending the recording runs it once";
    // The client is not forwarding, so each call plays the list at once. One run from EndRecording
    // and two from here make the 3 clears expected.
    list->Call(nullptr);
    list->Call(nullptr);
    EXPECT_EQ(Real().CountCalls("Clear"), 3);
    EXPECT_EQ(Real().GetViewport().width, 8);
    ThreadSharedObject::Release(list, kMemGfxDevice);
}

TEST_F(ThreadedDeviceStream, MismatchedTargetSizesAreReportedAndStillBound)
{
    GfxDeviceClient& client = Make(kOneThread);
    RenderSurface* color = client.CreateRenderColorSurface(0, 512, 512, 1, 1, kTexDim2D, kRTFormatColor, 0);
    RenderSurface* depth = client.CreateRenderDepthSurface(0, 512, 256, 1, kTexDim2D, kDepthFormat24, 0);
    ReportCapture reports;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    // A mismatch of 512 x 512 against 512 x 256 is reported on the client's side, while the caller
    // is still on the stack. The command is written all the same, so the mirrors and the real
    // device both end up with the two surfaces.
    client.SetRenderTargets(setup);
    EXPECT_EQ(
        reports.CountContaining("Dimensions of color surface does not match dimensions of depth surface"), 1);
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    // The device pointers of the two surfaces are filled in as their creation is played, so they
    // can be compared only after this.
    Drain();
    EXPECT_EQ(Real().GetRenderTargetSetup().color[0], AsClientSurface(color)->device);
    EXPECT_EQ(Real().GetRenderTargetSetup().depth, AsClientSurface(depth)->device);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
    Drain();
}

TEST(ThreadedDeviceUnits, AUnitThatWouldCrossTheEndStartsAtZeroOnBothSides)
{
    struct Case
    {
        uint32_t start; // bytes written before the unit
        uint32_t size;
        bool aligned;
        uint32_t expected; // where the unit lands
    };
    // A 64-byte ring: 12 aligned bytes at 52 would cross the end only after
    // the 4 pad bytes; 28 bytes at 44 (the clear group) cross it as a whole.
    const Case cases[] = {{52, 12, true, 0}, {44, 28, false, 0}, {44, 20, false, 44}, {36, 8, true, 40}};
    // 44 + 20 ends at exactly 64 and still fits; only a unit ending past 64 moves to the start.
    // From 36 an aligned unit skips 4 bytes and lands at 40, and its 8 bytes end well inside the
    // ring.
    for (const Case& c : cases)
    {
        CommandStreamBuffer ring;
        ring.Create(CommandStreamBuffer::kModeThreaded, 64);
        // Brings both sides to the wanted position by writing that many bytes and reading them
        // back. Reserve and Take then start from the same place, with nothing unread between them.
        for (uint32_t i = 0; i < c.start / 4; ++i)
            gfxstream::Write<uint32_t>(ring, i);
        ring.PublishWritePosition();
        for (uint32_t i = 0; i < c.start / 4; ++i)
            ASSERT_EQ(gfxstream::Read<uint32_t>(ring), i);
        // Hands the bytes before the unit back to the writer. The first two cases put their unit
        // at 0, over words written here; were those still counted as unread, Reserve would have to
        // wait for a reader that is this same thread.
        ring.PublishReadPosition();
        auto* written = static_cast<uint8_t*>(gfxstream::Reserve(ring, c.size, c.aligned));
        std::memset(written, 0xAB, c.size);
        ring.PublishWritePosition();
        // The reader must ask with the same size and alignment as the writer did. It works out
        // from these whether the unit lies here or at the start, so different arguments would put
        // it at other bytes than the ones written.
        const auto* read = static_cast<const uint8_t*>(gfxstream::Take(ring, c.size, c.aligned));
        EXPECT_EQ(written - static_cast<uint8_t*>(ring.GetBuffer()), c.expected) << c.start << "+" << c.size;
        EXPECT_EQ(read, written) << "the reader takes the same decision";
    }
}

TEST(ThreadedDeviceUnits, AStringTravelsAsItsLengthWithTheZeroByte)
{
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeGrowable, 0);
    // The length counts the zero byte, so even an empty string sends a block: 4 bytes of length
    // and 4 of text.
    gfxstream::WriteString(buffer, "");
    EXPECT_EQ(buffer.GetWritePosition(), 8u) << "n = 1 and one 4-byte block";
    gfxstream::WriteString(buffer, "abc");
    EXPECT_EQ(buffer.GetWritePosition(), 16u) << "n = 4 and one 4-byte block";
    CommandStreamBuffer reader;
    // Made after the last write, because a growable buffer may move its storage when it grows and
    // the reader is given the address it has now.
    reader.CreateReadOnly(buffer.GetBuffer(), buffer.GetWritePosition());
    EXPECT_STREQ(gfxstream::ReadString(reader), "");
    EXPECT_STREQ(gfxstream::ReadString(reader), "abc");
}

TEST_F(ThreadedDeviceStream, AWriteOutsideTheBufferIsRefusedAndConsumed)
{
    GfxDeviceClient& client = Make(kOneThread);
    VertexBuffer* buffer = client.CreateVertexBuffer();
    // Without data this only gives the buffer its size. All the cases below are measured against
    // these 16 bytes.
    client.UpdateBuffer(buffer, 1, 0, 16, nullptr);
    Drain();
    struct Case
    {
        uint64_t offset;
        uint64_t bytes;
        bool refused;
    };
    // 16 + 1 and 8 + 9 both end at 17, one past the buffer, while 8 + 8 ends exactly at 16 and is
    // allowed. The second case starts 3 below 2 to the 64th; adding 4 wraps round to 1, so a check
    // that only compares the sum with 16 would let it pass.
    const Case cases[] = {{16, 1, true}, {~uint64_t(0) - 2, 4, true}, {8, 9, true}, {8, 8, false}};
    for (const Case& c : cases)
    {
        ReportCapture reports;
        const uint8_t payload[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        gfxstream::WriteId(Ring(), kGfxCmd_EndBufferWrite);
        // Stands for the record the worker reads after this id, so the order and widths of its
        // fields must match the worker's: a pointer and two 64-bit numbers, 24 bytes in all. It is
        // written by hand because this test wants offsets and sizes of its own choosing in the
        // stream.
        struct
        {
            GfxBuffer* buffer;
            uint64_t offset;
            uint64_t bytes;
        } unit = {buffer, c.offset, c.bytes};
        gfxstream::WriteAligned(Ring(), unit);
        // The payload is sent in the refused cases as well. The worker has to step over it even
        // though it writes none of it, or it would take payload bytes for the id of the viewport
        // command that follows.
        gfxstream::WritePayload(Ring(), payload, c.bytes, false, false);
        client.SetViewport(RectInt{0, 0, 5, 5}); // read in step after the refused one
        Drain();
        EXPECT_EQ(reports.Contains("Illegal offset/size in BeginBufferWrite()"), c.refused) << c.offset;
        EXPECT_EQ(Real().GetViewport().width, 5);
        // Puts the device's viewport back, so that a width of 5 in the next case can come only
        // from that case's own command.
        Real().SetViewport(RectInt{});
    }
    // The accepted write went to offset 8, so the first payload byte, 1, must be found there.
    EXPECT_EQ(RecordingGfxDevice::Memory(RealBuffer(buffer)).bytes[8], 1);
    client.DeleteBuffer(buffer);
    Drain();
}

TEST_F(ThreadedDeviceStream, TargetsWithoutDeviceRecordsBindTheBackBuffer)
{
    GfxDeviceClient& client = Make(kOneThread);
    RenderSurface* colorless = client.AllocRenderSurface(true);
    Drain();
    // Done after Drain, since playing the creation would otherwise set the pointer again.
    AsClientSurface(colorless)->device = nullptr; // as a record whose creation gave none
    RenderTargetSetup setup;
    setup.colorCount = 2;
    setup.color[0] = nullptr;
    setup.color[1] = colorless;
    // Three ways of having no surface in one setup: a null colour pointer, a record without a
    // device surface, and a depth that was never set. Each is replaced by the matching back buffer
    // surface when the command is played.
    client.SetRenderTargets(setup);
    Drain();
    const RenderTargetSetup& bound = Real().GetRenderTargetSetup();
    EXPECT_EQ(bound.color[0], Real().GetBackBufferColorSurface());
    EXPECT_EQ(bound.color[1], Real().GetBackBufferColorSurface());
    EXPECT_EQ(bound.depth, Real().GetBackBufferDepthSurface());
    client.DeallocRenderSurface(colorless);
    Drain();
}

TEST_F(ThreadedDeviceStream, ABufferDeletedBeforeTheWorkerRanIsMadeThenDeleted)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    Real().ClearCalls();
    // The client's record must outlive the delete call, since the worker has yet to play the
    // creation into it. Both commands stay in the stream and run in order; they do not cancel out.
    IndexBuffer* buffer = client.CreateIndexBuffer();
    client.DeleteBuffer(buffer);
    VertexChannelsLayout layout = {};
    layout.channels[0].format = 1;
    // The first request for a layout writes a command and the second finds the answer on the
    // client. The declaration leaves no entry in the device's call list, which is why the list
    // checked below has just two names.
    client.GetVertexDeclaration(layout);
    const uint32_t afterFirst = Ring().GetWritePosition();
    client.GetVertexDeclaration(layout);
    EXPECT_EQ(Ring().GetWritePosition(), afterFirst) << "a layout is asked for once";
    Drain();
    EXPECT_EQ(Real().CallNames(), (std::vector<std::string>{"CreateIndexBuffer", "DeleteBuffer"}));
}

TEST_F(ThreadedDeviceStream, AListCalledTwiceBeforeTheWorkerRunsReplaysTwice)
{
    GfxDeviceClient& client = Make(kOneThread);
    ASSERT_TRUE(client.BeginRecording());
    const float color[4] = {0, 1, 0, 1};
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    ThreadedDisplayList* list = nullptr;
    // While the client forwards, ending a recording queues a call of the list instead of running
    // it. That is the second of the three references counted next, beside the caller's own and the
    // one for the explicit call.
    ASSERT_TRUE(client.EndRecording(&list, nullptr));
    list->Call(nullptr);
    EXPECT_EQ(list->GetRefCount(), 3) << "each queued call holds a reference";
    // Each queued call gives back its reference once it has been played, which leaves the caller's
    // alone. Without these references a caller could release the list while the ring still pointed
    // at it.
    Drain();
    EXPECT_EQ(Real().CountCalls("Clear"), 2) << "the call at the end of the recording and this one";
    EXPECT_EQ(list->GetRefCount(), 1);
    EXPECT_EQ(client.GetWorker()->GetDisplayListDepth(), 0);
    ThreadSharedObject::Release(list, kMemGfxDevice);
}

TEST_F(ThreadedDeviceStream, AListInsideAListResumesTheOuterOneAfterItsCall)
{
    GfxDeviceClient& client = Make(0);
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 2, 2});
    ThreadedDisplayList* inner = nullptr;
    ASSERT_TRUE(client.EndRecording(&inner, nullptr));
    ASSERT_TRUE(client.BeginRecording());
    // Called during a recording, the inner list is not played; its call becomes a command in the
    // outer list, which takes a reference of its own.
    inner->Call(nullptr);
    client.SetViewport(RectInt{0, 0, 7, 7});
    ThreadedDisplayList* outer = nullptr;
    ASSERT_TRUE(client.EndRecording(&outer, nullptr));
    Real().ClearCalls();
    // Playing the outer list enters the inner one, which sets a width of 2, then has to come back
    // to the command after the call, which sets 7. Two viewports with 7 as the last show that the
    // outer list went on where it left off.
    outer->Call(nullptr);
    std::vector<std::string> viewports;
    for (const RecordingGfxDevice::Call& call : Real().Calls())
        if (call.name == "SetViewport")
            viewports.push_back(call.arguments);
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_EQ(Real().GetViewport().width, 7);
    outer->Call(nullptr);
    EXPECT_EQ(Real().GetViewport().width, 7);
    EXPECT_EQ(inner->GetRefCount(), 2) << "the caller's and the outer list's, however often it replays";
    ThreadSharedObject::Release(outer, kMemGfxDevice);
    ThreadSharedObject::Release(inner, kMemGfxDevice);
}

TEST_F(ThreadedDeviceStream, AChunkTravelsOnceInPiecesAndIsDrawnFromTheRealBuffer)
{
    GfxDeviceClient& client = Make(kOneThread);
    DynamicVBO& vbo = client.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    // 5000 vertices of 32 bytes are 160000 bytes, filled straight into the memory the handle
    // gives. They enter the stream when the chunk is released.
    ASSERT_TRUE(vbo.GetChunk(32, 5000, 0, kPrimitiveTriangles, handle));
    std::vector<uint8_t> vertices(160000);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = uint8_t(i * 13);
    std::memcpy(handle.vertices, vertices.data(), vertices.size());
    Drain();
    const uint32_t start = Ring().GetWritePosition();
    vbo.ReleaseChunk(handle, 5000, 0);
    // id, pad to 8, the 40-byte record, the length, 40 pieces each with a marker.
    uint32_t expected = (start + 4 + 7) / 8 * 8 + 40 + 4 + 39 * (4096 + 4) + 256 + 4;
    // 160000 bytes are 39 pieces of 4096, which is 159744, and a last one of 256. With a marker
    // behind each of the 40 pieces they take 160160 bytes, so sending the data twice could not go
    // unseen.
    EXPECT_EQ(Ring().GetWritePosition(), expected);
    VertexChannelsInfo channels = {};
    VertexChannelsLayout layout = {};
    // Without subranges the draw covers the whole chunk. The handle may still be used after the
    // release, because the draw is a later command in the same stream.
    vbo.DrawChunk(handle, channels, 1, client.GetVertexDeclaration(layout), nullptr, 0);
    DynamicVBOSubRange empty;
    vbo.DrawChunk(handle, channels, 1, nullptr, &empty, 1); // its first range has no vertices
    Drain();
    ASSERT_EQ(Real().Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = Real().Draws()[0];
    ASSERT_EQ(draw.streamBytes.size(), 1u);
    std::vector<uint8_t> drawn = draw.RangeVertexBytes(0);
    EXPECT_EQ(drawn, vertices);

    DynamicVBOChunkHandle nothing;
    // A request for no vertices succeeds and gives a null pointer. Releasing it, or releasing a
    // chunk that was asked for with 12 indices but given none, leaves the ring as it was.
    EXPECT_TRUE(vbo.GetChunk(32, 0, 0, kPrimitiveTriangles, nothing));
    EXPECT_EQ(nothing.vertices, nullptr);
    const uint32_t before = Ring().GetWritePosition();
    vbo.ReleaseChunk(nothing, 0, 0);
    ASSERT_TRUE(vbo.GetChunk(32, 4, 12, kPrimitiveTriangles, nothing));
    vbo.ReleaseChunk(nothing, 4, 0); // indices asked for and none written
    EXPECT_EQ(Ring().GetWritePosition(), before);
}

// ---- across the render thread

TEST_F(ThreadedDeviceWorkerThread, CommandsReachTheRealDeviceInOrder)
{
    // The worker now runs on its own thread and may play commands while this test is still writing
    // them. The order of the calls is therefore checked after FinishRendering, which returns when
    // the worker has caught up.
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    ASSERT_TRUE(client.GetWorker()->HasThread());
    client.SetViewport(RectInt{0, 0, 64, 32});
    const float color[4] = {0, 0, 1, 1};
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    VertexBuffer* vertices = client.CreateVertexBuffer();
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Nine floats are 36 bytes, which the stride of 12 divides into the three vertices drawn
    // below.
    client.UpdateBuffer(vertices, 0, 0, sizeof(triangle), triangle);
    VertexChannelsLayout layout = {};
    VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
    EXPECT_EQ(client.GetVertexDeclaration(layout), declaration);
    VertexStream stream{vertices, 12};
    DrawRange range;
    range.vertexCount = 3;
    client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
    client.FinishRendering();

    std::vector<std::string> calls = CallsAfter("SetViewport");
    std::vector<std::string> expected = {"SetViewport",  "Clear",       "CreateVertexBuffer",
                                         "UpdateBuffer", "DrawBuffers", "FinishRendering"};
    std::vector<std::string> seen;
    // Keeps the calls whose names are expected and passes over others the device may record
    // between them. A call made twice is kept twice, so a repeated command still breaks the
    // comparison.
    for (const std::string& call : calls)
        for (const std::string& name : expected)
            if (call == name)
                seen.push_back(call);
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(Real().Draws().size(), 1u);
    // Checked first, because two null pointers would satisfy the comparison that follows.
    EXPECT_NE(RealDeclaration(declaration), nullptr);
    EXPECT_EQ(Real().Draws()[0].declaration, RealDeclaration(declaration));
    std::vector<uint8_t> drawn = Real().Draws()[0].RangeVertexBytes(0);
    ASSERT_EQ(drawn.size(), sizeof(triangle));
    EXPECT_EQ(std::memcmp(drawn.data(), triangle, sizeof(triangle)), 0);
    client.DeleteBuffer(vertices);
}

// The render thread reads a draw's units where they lie in the ring: each
// draw's matrix, programs and streams must arrive as sent, with the value
// blocks of the stages skipped exactly (a misread length puts every later
// command off its id).
TEST_F(ThreadedDeviceWorkerThread, DrawsArriveWithTheirMatricesProgramsAndStreams)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    ASSERT_TRUE(client.GetWorker()->HasThread());
    VertexBuffer* first = client.CreateVertexBuffer();
    VertexBuffer* second = client.CreateVertexBuffer();
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    client.UpdateBuffer(first, 0, 0, sizeof(triangle), triangle);
    client.UpdateBuffer(second, 0, 0, sizeof(triangle), triangle);
    VertexChannelsLayout layout = {};
    VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
    // Stand-in programs: neither side looks inside them.
    alignas(8) static char programStorage[2][16];
    auto* vertexProgram = reinterpret_cast<GpuProgram*>(programStorage[0]);
    auto* fragmentProgram = reinterpret_cast<GpuProgram*>(programStorage[1]);
    struct Case
    {
        float x;
        bool fragment;       // a second stage with values of its own
        uint32_t vertexSize; // bytes of the vertex stage's values
        int streams;
    };
    // The sizes and counts change from draw to draw, so a length or stream count carried over from
    // the draw before would be wrong. The third draw has a vertex program without values, so both
    // stages' values start at the same byte.
    const Case cases[] = {
        {1, false, 0, 1}, {2, true, 12, 2}, {3, true, 0, 2}, {4, false, 36, 1}, {5, true, 64, 2}};
    for (const Case& draw : cases)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        world[12] = draw.x;
        client.SetWorldMatrix(world);
        dynamic_array<uint8_t>& values = client.GetParamValueBuffer();
        values.clear();
        // The values of the stages lie one after the other in the client's scratch buffer. In the
        // second draw that is 12 + 8 = 20 bytes, with the fragment stage starting at 12. The
        // pointers into it are taken after the resize, which may move the storage.
        values.resize_initialized(draw.vertexSize + (draw.fragment ? 8 : 0), 7);
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[kShaderStageVertex] = vertexProgram;
        buffers[kShaderStageVertex] = values.data();
        if (draw.fragment)
        {
            programs[kShaderStageFragment] = fragmentProgram;
            buffers[kShaderStageFragment] = values.data() + draw.vertexSize;
        }
        client.SetShaders(programs, parameters, buffers);
        const VertexStream streams[2] = {{first, 12}, {second, 24}};
        DrawRange range;
        range.vertexCount = 3;
        client.DrawBuffers(nullptr, streams, draw.streams, &range, 1, declaration, 1);
    }
    client.FinishRendering();

    std::vector<std::string> matrices, shaders;
    for (const RecordingGfxDevice::Call& call : Real().Calls())
    {
        if (call.name == "SetWorldMatrix")
            matrices.push_back(call.arguments);
        else if (call.name == "SetShaders")
            shaders.push_back(call.arguments);
    }
    // These are ASSERTs since the loop indexes all three lists by draw: a missing command has to
    // end the test before that.
    ASSERT_EQ(matrices.size(), std::size(cases));
    ASSERT_EQ(shaders.size(), std::size(cases));
    ASSERT_EQ(Real().Draws().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(matrices[i], "t=" + std::to_string(int(cases[i].x)) + ",0,0");
        // A program that is set prints as an address beginning with 0x, an unset one does not, so
        // this tells whether the second stage arrived.
        EXPECT_EQ(shaders[i].find("fragment=0x") != std::string::npos, cases[i].fragment) << shaders[i];
        const RecordingGfxDevice::Draw& drawn = Real().Draws()[i];
        ASSERT_EQ(drawn.streams.size(), size_t(cases[i].streams));
        EXPECT_EQ(drawn.streams[0].buffer, RealVertexBuffer(first));
        EXPECT_EQ(drawn.streams[0].stride, 12u);
        if (cases[i].streams == 2)
        {
            EXPECT_EQ(drawn.streams[1].buffer, RealVertexBuffer(second));
            EXPECT_EQ(drawn.streams[1].stride, 24u);
        }
        EXPECT_EQ(drawn.declaration, RealDeclaration(declaration));
    }
    client.DeleteBuffer(first);
    client.DeleteBuffer(second);
}

// Each stage's values run from its own start to the start of the next stage
// that has a program and values, the last stage's to the end of the scratch
// buffer; a stage without values in the buffer sends none. The units are read
// straight from the ring, as the worker reads them.
TEST_F(ThreadedDeviceStream, EachStagesValuesEndWhereTheNextStagesBegin)
{
    // The worker never plays the SetShaders units of this test. The test takes its place as the
    // reader of the ring and checks the bytes itself, so the pointers to programs are compared but
    // not followed.
    GfxDeviceClient& client = Make(kOneThread);
    alignas(8) static char programStorage[kShaderStageCount][16];
    struct Stage
    {
        int stage;
        int offset; // of its values in the scratch buffer; -1: none, -2: outside it
        uint32_t expected;
    };
    struct Case
    {
        const char* name;
        std::vector<Stage> stages;
    };
    const uint8_t outside[4] = {};
    // With 40 bytes in the buffer, a vertex stage at 0 ends where the next stage with values
    // starts: at 12 or 20 here. A stage with a null or outside pointer does not count as the next,
    // so the vertex stage then keeps all 40. A stage that starts at 40 has 0 bytes left. Stages
    // must be listed in the order they are sent, because the lengths are read in that order.
    const Case cases[] = {
        {"vertex alone", {{kShaderStageVertex, 0, 40}}},
        {"vertex and fragment", {{kShaderStageVertex, 0, 12}, {kShaderStageFragment, 12, 28}}},
        {"a middle stage without values",
         {{kShaderStageVertex, 0, 20}, {kShaderStageFragment, -1, 0}, {kShaderStageHull, 20, 20}}},
        {"values outside the buffer",
         {{kShaderStageVertex, 0, 40}, {kShaderStageGeometry, -2, 0}, {kShaderStageDomain, -1, 0}}},
        {"the last stage starting at the end", {{kShaderStageVertex, 0, 40}, {kShaderStageHull, 40, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Drain();
        dynamic_array<uint8_t>& values = client.GetParamValueBuffer();
        // The end of the last stage's values is the end of this buffer, so bytes left from the
        // case before would lengthen it. Filling with the index lets a block taken from a wrong
        // offset be told apart.
        values.clear();
        for (int i = 0; i < 40; ++i)
            values.push_back(uint8_t(i));
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        for (const Stage& stage : c.stages)
        {
            programs[stage.stage] = reinterpret_cast<GpuProgram*>(programStorage[stage.stage]);
            buffers[stage.stage] = stage.offset >= 0    ? values.data() + stage.offset
                                   : stage.offset == -2 ? outside
                                                        : nullptr;
        }
        client.SetShaders(programs, parameters, buffers);
        Ring().PublishWritePosition();
        ASSERT_EQ(gfxstream::Read<uint32_t>(Ring()), uint32_t(kGfxCmd_SetShaders));
        // Two arrays of pointers, programs then parameters, with an entry for each stage whether
        // it is used or not. They are taken as one aligned unit, the way they were written.
        const auto* unit = static_cast<const uint8_t*>(gfxstream::Take(Ring(), sizeof(programs) * 2, true));
        EXPECT_EQ(std::memcmp(unit, programs, sizeof(programs)), 0);
        EXPECT_EQ(std::memcmp(unit + sizeof(programs), parameters, sizeof(parameters)), 0);
        for (const Stage& stage : c.stages)
        {
            SCOPED_TRACE(stage.stage);
            const uint32_t size = gfxstream::Read<uint32_t>(Ring());
            // Stops the test at a wrong length, since the next Take and each later read would
            // start at the wrong byte.
            ASSERT_EQ(size, stage.expected);
            const auto* bytes = static_cast<const uint8_t*>(gfxstream::Take(Ring(), size, false));
            // A stage without values has a negative offset in the table, so its bytes must not be
            // looked up in the buffer.
            if (size > 0)
            {
                EXPECT_EQ(std::memcmp(bytes, values.data() + stage.offset, size), 0);
            }
        }
        // The listed stages account for all that was written, so a stage without a program sends
        // no length at all, while one with a program but no values sends a zero.
        EXPECT_EQ(Ring().GetReadPosition(), Ring().GetWritePosition());
        // A stage counts as active for having a program, even where it sent no values.
        for (const Stage& stage : c.stages)
            EXPECT_TRUE(client.IsShaderStageActive(ShaderStage(stage.stage)));
        EXPECT_FALSE(client.IsShaderStageActive(kShaderStageNone));
    }
}

// A draw goes to the device as a draw again only when the draw before it had
// the same inputs and programs and nothing came between but a world matrix
// and those programs with new values: anything else may leave the device's
// vertex inputs bound for something else.
TEST_F(ThreadedDeviceStream, OnlyARepeatOfTheLastDrawIsADrawAgain)
{
    GfxDeviceClient& client = Make(kOneThread);
    VertexBuffer* buffer = client.CreateVertexBuffer();
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    client.UpdateBuffer(buffer, 0, 0, sizeof(triangle), triangle);
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
    VertexChannelsLayout otherLayout = layout;
    otherLayout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    VertexDeclaration* otherDeclaration = client.GetVertexDeclaration(otherLayout);
    alignas(8) static char programStorage[2][16];
    auto* program = reinterpret_cast<GpuProgram*>(programStorage[0]);
    auto* otherProgram = reinterpret_cast<GpuProgram*>(programStorage[1]);
    // Only the address matters here: it differs from the null parameters of the first draw and is
    // not looked into.
    alignas(8) static char parameterStorage[16];
    const auto* otherParameters = reinterpret_cast<const GpuProgramParameters*>(parameterStorage);
    IndexBuffer* indices = client.CreateIndexBuffer();

    // The defaults describe the draw that the cases are measured against. A case names the fields
    // up to the one it changes, so a field inserted in the middle would shift the meaning of the
    // rows below.
    struct Draw
    {
        GpuProgram* program = nullptr;
        VertexDeclaration* declaration = nullptr;
        uint32_t stride = 12;
        uint32_t vertices = 3;
        float value = 1;
        const GpuProgramParameters* parameters = nullptr;
        IndexBuffer* indexBuffer = nullptr;
        uint32_t channelMask = 1;
        uint32_t instances = 1;
        int ranges = 1;
    };
    // Sends a draw the way a renderer would: a world matrix, the programs with their values, then
    // the draw. The first two therefore stand between any two draws and must not by themselves
    // stop the second from being a draw again.
    const auto draw = [&](const Draw& d)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        // The same number goes into the matrix and the values, so a draw with value 2 changes both
        // and nothing else.
        world[12] = d.value;
        client.SetWorldMatrix(world);
        dynamic_array<uint8_t>& values = client.GetParamValueBuffer();
        values.clear();
        values.resize_initialized(16, uint8_t(d.value));
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[kShaderStageVertex] = d.program;
        parameters[kShaderStageVertex] = d.parameters;
        buffers[kShaderStageVertex] = values.data();
        client.SetShaders(programs, parameters, buffers);
        const VertexStream stream{buffer, d.stride};
        // Two ranges are filled in and the first d.ranges of them are sent. The second starts at
        // vertex 3, so it is not a copy of the first.
        DrawRange ranges[2];
        for (DrawRange& range : ranges)
        {
            range.vertexCount = d.vertices;
            range.instanceCount = d.instances;
        }
        ranges[1].firstVertex = 3;
        client.DrawBuffers(d.indexBuffer, &stream, 1, ranges, d.ranges, d.declaration, d.channelMask);
    };
    const Draw first{program, declaration};
    struct Case
    {
        const char* name;
        bool viewportBetween;
        Draw second;
        bool again;
    };
    // All the rows use value 2 against the first draw's 1, so new values alone are shown to be
    // allowed in the first row. Each later row adds a single other difference, and that one has to
    // be what stops the repeat.
    const Case cases[] = {
        {"new matrix and values", false, {program, declaration, 12, 3, 2}, true},
        {"a viewport between", true, {program, declaration, 12, 3, 2}, false},
        {"another program", false, {otherProgram, declaration, 12, 3, 2}, false},
        {"another declaration", false, {program, otherDeclaration, 12, 3, 2}, false},
        {"another stride", false, {program, declaration, 16, 3, 2}, false},
        {"another range", false, {program, declaration, 12, 6, 2}, false},
        {"other parameters", false, {program, declaration, 12, 3, 2, otherParameters}, false},
        {"an index buffer", false, {program, declaration, 12, 3, 2, nullptr, indices}, false},
        {"another channel mask", false, {program, declaration, 12, 3, 2, nullptr, nullptr, 3}, false},
        {"another instance count", false, {program, declaration, 12, 3, 2, nullptr, nullptr, 1, 2}, false},
        {"a second range", false, {program, declaration, 12, 3, 2, nullptr, nullptr, 1, 1, 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A command of another kind first, so that the first draw follows no draw.
        client.SetViewport(RectInt{0, 0, 8, 8});
        draw(first);
        if (c.viewportBetween)
            client.SetViewport(RectInt{0, 0, 4, 4});
        draw(c.second);
        Drain();
        // The device keeps the draws of the cases before, so the pair is looked up from the end of
        // the list.
        ASSERT_GE(Real().Draws().size(), 2u);
        EXPECT_FALSE(Real().Draws()[Real().Draws().size() - 2].again);
        EXPECT_EQ(Real().Draws().back().again, c.again);
        // A draw again still arrives with its full inputs: the stride, ranges and instance counts
        // are recorded as sent, not left out because they are unchanged.
        EXPECT_EQ(Real().Draws().back().streams[0].stride, c.second.stride);
        EXPECT_EQ(Real().Draws().back().ranges[0].vertexCount, c.second.vertices);
        EXPECT_EQ(Real().Draws().back().ranges[0].instanceCount, c.second.instances);
        EXPECT_EQ(Real().Draws().back().ranges.size(), size_t(c.second.ranges));
    }
    // A run of the same draw stays a draw again after the first, with one
    // range or with two.
    const Draw twoRanges{program, declaration, 12, 3, 1, nullptr, nullptr, 1, 1, 2};
    for (const Draw& repeated : {first, twoRanges})
    {
        // Breaks the run, so the first of the three draws does not count as a repeat of whatever
        // was drawn last.
        client.SetViewport(RectInt{0, 0, 8, 8});
        draw(repeated);
        draw(repeated);
        // The draw before this one was itself a repeat. It must still serve as the one to compare
        // with, or the run would alternate between full and repeated draws.
        draw(repeated);
        Drain();
        ASSERT_GE(Real().Draws().size(), 3u);
        EXPECT_FALSE(Real().Draws()[Real().Draws().size() - 3].again);
        EXPECT_TRUE(Real().Draws()[Real().Draws().size() - 2].again);
        EXPECT_TRUE(Real().Draws().back().again);
        EXPECT_EQ(Real().Draws().back().ranges.size(), size_t(repeated.ranges));
    }
    client.DeleteBuffer(indices);
    client.DeleteBuffer(buffer);
}

TEST_F(ThreadedDeviceWorkerThread, TheClientRunsAtMostOnePresentedFrameAhead)
{
    // The frames run without any sleep, so the client can get ahead and has to wait for the
    // worker. A signal that was lost or asked for and never sent would show as a hang in this
    // test, not as a failed comparison.
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    for (int frame = 0; frame < 3; ++frame)
    {
        client.BeginFrame();
        client.EndFrame();
        client.PresentFrame();
    }
    client.PresentFrame(); // a second present before the next frame: asks for no signal
    client.BeginFrame();
    client.EndFrame();
    client.FinishRendering();
    // Three presents in the loop and the extra one make 4. The last frame is begun and ended but
    // not presented, so it adds nothing to either number.
    EXPECT_EQ(Real().GetPresentCount(), 4);
    EXPECT_EQ(client.GetWorker()->GetLastPresentedFrame(), 4);
}

TEST_F(ThreadedDeviceWorkerThread, WaitingOnAFenceReturnsOnceTheWorkerPassedIt)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    client.SetViewport(RectInt{0, 0, 4, 4});
    int fence = client.InsertCPUFence();
    client.WaitOnCPUFence(fence);
    EXPECT_GE(client.GetWorker()->GetPassedFences(), fence);
    // The fence has been passed by now, so this second wait has to return without any new signal
    // from the worker.
    client.WaitOnCPUFence(fence);
}

// A device whose clears and finishes take long enough that a waiting client
// has gone to sleep before the worker begins them, and again before they end.
// The counts are plain: the client reads them only after its wait, which must
// order them.
class SlowRecordingDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    // The sleep comes before the count goes up. A client that returned from its wait too early
    // would then read the old number.
    void Clear(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        Thread::Sleep(0.002);
        ++clears;
        RecordingGfxDevice::Clear(flags, color, depth, stencil);
    }
    void FinishRendering() override
    {
        Thread::Sleep(0.002);
        ++finishes;
        RecordingGfxDevice::FinishRendering();
    }
    int clears = 0;
    int finishes = 0;
};

// Must be registered in place of the fixture's creator before Make, since the test casts the real
// device to the slow type.
GfxDevice* MakeSlowDevice(GfxDeviceRenderer renderer)
{
    return TavroNew<SlowRecordingDevice>(kMemGfxDevice, renderer);
}

// On several processors the stream's sides spin before they sleep; on one
// they sleep at once. Either way a wait for an acknowledgement, a fence or the
// hand-over ends after the worker finished what came before it, never sooner.
TEST_F(ThreadedDeviceWorkerThread, WaitsForSlowCommandsEndOnlyAfterThem)
{
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES3x, &MakeSlowDevice);
    for (bool oneProcessor : {false, true})
    {
        SCOPED_TRACE(oneProcessor ? "one processor" : "every processor");
        // Declared inside the loop, so the limit is lifted at the end of the round. The client is
        // destroyed before that, at the end of the body.
        std::unique_ptr<ScopedCores> limit;
        if (oneProcessor)
        {
            // Comes before Make because a new thread takes over the affinity of the one that
            // starts it, and because the ring's spin count is expected to match the processors
            // allowed when it was made.
            limit = std::make_unique<ScopedCores>(1);
            ASSERT_TRUE(limit->Applied());
        }
        GfxDeviceClient& client = Make(kGfxClientThreaded);
        ASSERT_TRUE(client.GetWorker()->HasThread());
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
        // Compares with the processors really allowed instead of with the loop's flag, so the
        // first round also holds on a machine that has just one.
        EXPECT_EQ(client.GetRingStream().GetSpinCount() == 0, CPU_COUNT(&allowed) == 1);
        auto& real = static_cast<SlowRecordingDevice&>(Real());
        const float color[4] = {0, 0, 0, 1};
        for (int round = 1; round <= 3; ++round)
        {
            client.Clear(kGfxClearColor, color, 1.0f, 0);
            client.FinishRendering();
            // The two waits are checked in turn. In round 2 FinishRendering must return with 2
            // finishes and 3 clears, and the fence with 4 clears. Reading plain integers here is
            // in order only because the wait has put the worker's writes before this.
            EXPECT_EQ(real.finishes, round);
            EXPECT_EQ(real.clears, 2 * round - 1);
            client.Clear(kGfxClearColor, color, 1.0f, 0);
            const int fence = client.InsertCPUFence();
            client.WaitOnCPUFence(fence);
            EXPECT_EQ(real.clears, 2 * round);
        }
        // Taking the device over has to wait for the worker as well: all 6 clears of the three
        // rounds are in by then, and no command was needed to ask for them.
        client.AcquireThreadOwnership();
        EXPECT_EQ(real.clears, 6);
        client.ReleaseThreadOwnership();
        // Ends the worker's thread while the processor limit still holds, and lets Make start
        // afresh in the next round. After the last round TearDown finds no client left.
        Destroy();
    }
}

TEST_F(ThreadedDeviceWorkerThread, OwnershipHandsTheDeviceToTheCallerAndBack)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    client.AcquireThreadOwnership();
    // Ownership is counted. The two calls need two releases, and the client goes back to
    // forwarding only with the second one.
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsForwarding());
    client.SetViewport(RectInt{0, 0, 9, 9});
    // Read without FinishRendering: the call ran on this thread, so there is no worker to wait
    // for. After the releases the viewport travels as a command again and needs the wait.
    EXPECT_EQ(Real().GetViewport().width, 9) << "called directly while the caller owns the device";
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsForwarding());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsForwarding());
    client.SetViewport(RectInt{0, 0, 3, 3});
    client.FinishRendering();
    EXPECT_EQ(Real().GetViewport().width, 3);
}

TEST_F(ThreadedDeviceWorkerThread, WithoutARealDeviceNoClientIsMade)
{
    // With no creator there can be no real device, so the factory returns null and leaves the
    // threading mode at 0. TearDown then runs without a client and removes the creator a second
    // time.
    UnregisterGfxDeviceCreator(kGfxRendererOpenGLES3x);
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxClientThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}
} // namespace

namespace
{
// Compute work is commands like any other: nothing reaches the real device
// before the worker plays the stream, no ownership changes hands, and the
// worker hands each call its values (the data in pieces, the program cell's
// device program, the constant buffers through the caller's handles).
TEST_F(ThreadedDeviceStream, ComputeCallsTravelAsCommandsAndReachTheDeviceInOrder)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    Real().ClearCalls();
    const uint32_t before = Ring().GetWritePosition();

    const uint8_t code[5] = {'k', 'e', 'r', 'n', 0};
    // The client returns a handle at once, while the device's program is made only when the
    // command is played. The size of 5 includes the zero byte.
    ComputeProgramHandle* program = client.CreateComputeProgram(code, sizeof(code));
    EXPECT_EQ(WordAt(before), uint32_t(kGfxCmd_CreateComputeProgram));
    std::vector<uint8_t> bytes(9000, 0x5A); // more than two pieces
    client.CreateComputeBuffer(7, 9000 / 4, 4, kComputeBufferCounter);
    client.SetComputeBufferData(7, bytes.data(), bytes.size());
    int size = 16, offset = 0, bindPoint = 2;
    ConstantBufferHandle constants;
    client.CreateComputeConstantBuffers(1, &size, &constants);
    uint8_t values[16] = {};
    client.UpdateComputeConstantBufferData(1, &constants, 1, sizeof(values), values, &size, &offset,
                                           &bindPoint);
    const ComputeBufferBinding output{7, 1, -1, -1};
    ComputeResourceBindings bindings;
    bindings.outputs = &output;
    bindings.outputCount = 1;
    client.UpdateComputeResources(bindings);
    client.DispatchComputeProgram(program, 2, 3, 4);
    // Buffer 8 is never created here. The recording device only notes the call, so the two ids and
    // the offset are what is tested.
    client.CopyComputeBufferCount(7, 8, 12);
    client.DestroyComputeConstantBuffers(1, &constants);
    client.DestroyComputeBuffer(7);
    // Takes the caller's handle and sets it to null, while the program's cell is still needed by
    // the commands waiting in the ring.
    client.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
    EXPECT_TRUE(Real().Calls().empty()) << "nothing ran before the worker played the stream";

    Drain();
    std::vector<std::string> seen;
    for (const RecordingGfxDevice::Call& call : Real().Calls())
        seen.push_back(call.name + " " + call.arguments);
    // The buffer has 9000 / 4 = 2250 elements, and its 9000 bytes arrive as a single call although
    // they travelled in pieces. The program shows as (nil) because the recording device made none,
    // and its destruction leaves no entry in the list.
    const std::vector<std::string> expected = {
        "CreateComputeProgram size=5",
        "CreateComputeBuffer id=7 count=2250 stride=4 flags=4",
        "SetComputeBufferData id=7 size=9000",
        "CreateComputeConstantBuffers count=1",
        "UpdateComputeConstantBufferData count=1 dirty=1 size=16",
        "UpdateComputeResources ",
        "DispatchComputeProgram (nil) 2,3,4",
        "CopyComputeBufferCount 7 8 offset=12",
        "DestroyComputeConstantBuffers count=1",
        "DestroyComputeBuffer id=7",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Real().CountCalls("AcquireThreadOwnership"), 0);
}
} // namespace

namespace
{
// A dynamic batch is built on the render thread from the batch commands:
// the real device transforms the meshes into one draw, nothing is drawn
// before the worker plays them.
TEST_F(ThreadedDeviceStream, ADynamicBatchIsBuiltOnTheRenderThreadIntoOneDraw)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    struct Vertex
    {
        Vector3f position;
        uint32_t color;
    };
    const Vertex vertices[4] = {{Vector3f(0, 0, 0), 0xFF0000FFu},
                                {Vector3f(1, 0, 0), 0xFF00FF00u},
                                {Vector3f(0, 1, 0), 0xFFFF0000u},
                                {Vector3f(1, 1, 0), 0xFFFFFFFFu}};
    VertexStreamSource source;
    source.channels[kVertexChannelPosition] = {0, 0, kChannelFormatFloat, 3};
    source.channels[kVertexChannelColor] = {0, 12, kChannelFormatColor, 4};
    const ChannelMask mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    source.streams[0] = {mask, 0, 16};
    source.data = reinterpret_cast<const uint8_t*>(vertices);
    source.dataSize = sizeof(vertices);
    source.vertexCount = 4;
    // The indices count from the start of the source, and the meshes below use its vertices 1 to
    // 3. In the batch the first mesh's become 0, 1, 2 and the second's 3, 4, 5, following the
    // three vertices already there.
    const uint16_t triangle[3] = {1, 2, 3};
    Matrix4x4f moved = Matrix4x4f::identity;
    moved[12] = 10.0f;

    const uint32_t before = Ring().GetWritePosition();
    client.BeginDynamicBatch(VertexChannelsInfo(), 16, mask, nullptr, 16, 12, kPrimitiveTriangles);
    EXPECT_EQ(WordAt(before), uint32_t(kGfxCmd_BeginDynamicBatch));
    // The same mesh goes in twice with different matrices, so the two halves of the result differ
    // by the move alone. Vertex 0 lies outside the range given and must not appear.
    client.DynamicBatchMesh(moved, source, 1, 3, triangle, 3, 0);
    client.DynamicBatchMesh(Matrix4x4f::identity, source, 1, 3, triangle, 3, 0);
    client.EndDynamicBatch(0);
    EXPECT_TRUE(Real().Draws().empty());

    Drain();
    ASSERT_EQ(Real().Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = Real().Draws()[0];
    EXPECT_EQ(draw.RangeIndices(0), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    Vertex out[6];
    // The batch may not start at the beginning of its stream, so the range's base vertex, times
    // the 16 bytes of a vertex, leads to it.
    std::memcpy(out, draw.streamBytes[0].data() + draw.ranges[0].baseVertex * 16, sizeof(out));
    // Source vertex 1 at (1, 0, 0) moved by 10 along x gives 11, and the second copy under the
    // identity keeps 1. The positions are already transformed in the vertices, which is what lets
    // one draw hold both meshes.
    EXPECT_EQ(out[0].position, Vector3f(11, 0, 0));
    EXPECT_EQ(out[3].position, Vector3f(1, 0, 0));
}
} // namespace

namespace
{
// A geometry job writing its value into every vertex byte it was given.
struct ByteJob
{
    // Has to stay the first member. The job is scheduled with the address of this field alone, and
    // FillBytes takes the pointer it gets for the whole ByteJob, which holds only while the two
    // addresses are the same.
    GeometryJobOutput output;
    uint8_t value;
};
// The output is filled in before the job runs, so the memory and its length are read from it here.
// vertexSizeOrCount is used as a number of bytes. The pointer may be null, and then there is
// nothing to fill.
void FillBytes(void* data)
{
    auto* job = static_cast<ByteJob*>(data);
    auto* bytes = static_cast<uint8_t*>(job->output.vertices);
    if (bytes != nullptr)
        std::memset(bytes, job->value, job->output.vertexSizeOrCount);
}

// Geometry jobs that fill a shared chunk run on the render thread's device:
// the caller gets a handle that says vertices are coming, and the chunk it
// draws through that handle holds what the jobs wrote.
TEST_F(ThreadedDeviceStream, DynamicVBOGeometryJobsFillTheChunkTheCallerDraws)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    // The stream holds a pointer into this record, and the job reads and writes through it when
    // the worker plays the command. It has to stay alive until Drain has returned.
    ByteJob record{{}, 0xA5};
    GeometryJobData job;
    job.handle = client.AllocateGeometryJobHandle();
    job.output = &record.output;
    job.dynamicVBO = GeometryJobData::DynamicVBOPart{12, 3, 0};
    DynamicVBOChunkHandle chunk;
    const uint32_t before = Ring().GetWritePosition();
    client.ScheduleDynamicVBOGeometryJobs(&FillBytes, &job, 1, kPrimitiveTriangles, &chunk);
    EXPECT_EQ(WordAt(before), uint32_t(kGfxCmd_ScheduleDynamicVBOGeometryJobs));
    // The chunk itself is made later, when the worker plays the command, so this pointer is
    // compared with null and not written through. The index pointer is null since the job asks for
    // no indices.
    EXPECT_NE(chunk.vertices, nullptr) << "vertices are coming";
    EXPECT_EQ(chunk.indices, nullptr);
    EXPECT_EQ(Real().CountCalls("AcquireThreadOwnership"), 0);
    // Ending the job is a command before the draw in the same stream, so the job's bytes are
    // complete when the chunk is drawn.
    client.EndGeometryJob(job.handle);
    client.GetDynamicVBO().DrawChunk(chunk, VertexChannelsInfo(), 1, nullptr, nullptr, 0);
    EXPECT_TRUE(Real().Draws().empty());

    Drain();
    ASSERT_EQ(Real().Draws().size(), 1u);
    std::vector<uint8_t> bytes = Real().Draws()[0].RangeVertexBytes(0);
    // Three vertices of 12 bytes each, the size the job was scheduled with.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[2], 0xA5);
}
} // namespace
