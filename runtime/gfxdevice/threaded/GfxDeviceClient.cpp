/*
 * Turns device operations into commands on a stream that a worker replays on the real device, or
 * calls the real device on the spot when the command's row says it is not written in the present
 * mode. An operation with state to answer for updates the client's mirror first, then goes through
 * Forward, or through Begin, WriteUnits, any variable tail and Finish. The stream is the ring of
 * level 0, or level 1's growable one while a display list is recorded. Objects handed out are
 * client records whose device half is filled in later, so code here passes the record to the
 * stream but its device half to the real device. Taking thread ownership drains the ring and turns
 * forwarding off, and releasing it turns forwarding back on.
 */
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/ImmediateMode.h"
#include "runtime/gfxdevice/threaded/GfxCommandForms.h"
#include "runtime/gfxdevice/threaded/GfxDeviceWorker.h"
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"
#include "runtime/gfxdevice/threaded/ThreadedDynamicVBO.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"
#include "runtime/shaders/ShaderPropertySheet.h"

using namespace gfxstream;
using namespace gfxunits;

namespace
{
// Which stages have a program, written at every SetShaders, and the same as
// bits: spelled out stage by stage, as a loop's count and jumps cost more than
// the six stores.
template <size_t... Stages>
[[gnu::always_inline]] inline uint32_t MarkActiveStages(bool* active, GpuProgram* const* programs,
                                                        std::index_sequence<Stages...>)
{
    ((active[Stages] = programs[Stages] != nullptr), ...);
    // Bit n of the result stands for stage n: programs at stages 0 and 4 give 1 | 16 = 17.
    // SetShaders walks these bits instead of all the stages.
    return ((uint32_t(programs[Stages] != nullptr) << Stages) | ...);
}

// Which matrices changed since the cached products were last computed. GetWorldViewMatrix clears
// the world and view bits; the projection bit plays no part in that product and is left alone
// there.
enum DirtyBits : uint32_t
{
    kDirtyWorld = 1,
    kDirtyView = 2,
    kDirtyProjection = 4,
};

// Tells whether the descriptor is one of the sixteen states made in advance. The mask is tested
// apart from the bytes because it is also the index into m_BlendTable: a mask of 15 with default
// bytes picks entry 15, while 16 goes to the map.
bool BlendDescIsPrecreated(const BlendStateDesc& desc)
{
    // The bytes from offset 4 are compared raw, so this depends on the layout of BlendStateDesc. A
    // field that is moved or added there needs the offset, the length and the table looked at
    // again.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&desc);
    static const uint8_t kDefault[7] = {1, 0, 1, 0, 0, 0, 0};
    return desc.colorWriteMask < 16 && std::memcmp(bytes + 4, kDefault, 7) == 0;
}

// Accepts descriptors without any bias whose cull mode, 0 to 2, can serve directly as the index
// into m_RasterTable.
bool RasterDescIsPrecreated(const RasterStateDesc& desc)
{
    // The slope is compared by its bits: 0.0f matches but -0.0f, with its sign bit set, does not
    // and gets a record in the map instead.
    uint32_t slope;
    std::memcpy(&slope, &desc.slopeScaledDepthBias, 4);
    return desc.depthBias == 0 && slope == 0 && desc.cullMode >= 0 && desc.cullMode <= 2;
}

// Maps a descriptor to one of eighteen entries: nine depth functions without depth write, then the
// same nine with it. Function 4 with write gives 9 + 4 = 13. The constructor fills m_DepthTable in
// this same order.
int DepthTableIndex(const DepthStateDesc& desc)
{
    // Values out of range are clamped rather than refused, so -1 acts as 0 and 12 as 8, and the
    // index stays within 0 to 17.
    int function = desc.depthFunc < 0 ? 0 : desc.depthFunc > 8 ? 8 : desc.depthFunc;
    return (desc.depthWrite != 0 ? 9 : 0) + function;
}
} // namespace

// ---- recording levels

RecordingLevel::RecordingLevel() = default;

// Clears what a recording noted about itself, but leaves the stream and the patch lists; Reset is
// the full version.
void RecordingLevel::ClearFlags()
{
    notReplayable = false;
    shadersSet = false;
    std::memset(stageActive, 0, sizeof(stageActive));
    userStencilBits = 0;
}

// Makes the level ready for another recording. EndRecording must build the display list from the
// level before it calls this, as the patches, the held lists and the stream positions are gone
// afterwards.
void RecordingLevel::Reset()
{
    ClearFlags();
    stream.ResetPositions();
    patches.floats.clear();
    patches.vectors.clear();
    patches.matrices.clear();
    patches.textures.clear();
    patches.buffers.clear();
    heldLists.clear();
}

// ---- creation

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    // With this flag the caller gets the real device itself and none of the client's machinery.
    // The threading mode is not touched on this path.
    if ((flags & kGfxClientNoClient) != 0)
        return CreateRealGfxDevice(renderer);
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // The mode is 1 with a threaded client, 2 with a client that calls the device directly and 0
    // with none. CurrentGfxDeviceClient looks for a client only when it is not 0, so a failed
    // start has to put it back to 0.
    SetGfxThreadingMode(threaded ? 1 : 2);
    GfxDeviceClient* client = TavroNew<GfxDeviceClient>(kMemGfxDevice, flags);
    // A client without a device still works as an object: the operations here test m_Device before
    // they call it, and AttachRealDevice gives it the null renderer.
    if ((flags & kGfxClientNoDevice) != 0)
    {
        client->AttachRealDevice(nullptr);
        return client;
    }
    // The second argument asks for a real thread. A threaded client started with
    // kGfxClientNoThread still writes commands to the ring, but HasThread is then what decides
    // whether anything may wait for an answer.
    GfxDevice* device = client->GetWorker()->Startup(renderer, threaded && (flags & kGfxClientNoThread) == 0);
    if (device == nullptr)
    {
        SetGfxThreadingMode(0);
        TavroDelete(client, kMemGfxDevice);
        return nullptr;
    }
    client->AttachRealDevice(device);
    // The device is about to be used from this thread, so the worker must let go of it first. For
    // a client that is not threaded both ownership calls return at once.
    client->AcquireThreadOwnership();
    if (device->IsThreadable())
        static_cast<GfxThreadableDevice*>(device)->SetWorkerThreadActive(false);
    client->ReleaseThreadOwnership();
    return client;
}

// m_Forwarding is initialised from m_Threaded, so m_Threaded must stay declared before it in the
// class. In the body the order matters too: the ring is created before the worker, which is given
// its address.
GfxDeviceClient::GfxDeviceClient(uint32_t flags)
    : m_Flags(flags), m_Threaded((flags & kGfxClientThreaded) != 0), m_Forwarding(m_Threaded),
      m_ValueScratch(kMemGfxThread)
{
    // The entry's position is its write mask; CreateBlendState relies on this when it indexes the
    // table with the mask.
    for (int mask = 0; mask < 16; ++mask)
        m_BlendTable[mask].sourceState.colorWriteMask = uint32_t(mask);
    // Entries 0 to 8 have depth write off and 9 to 17 have it on, with the function counting from
    // 0 in each half. DepthTableIndex computes the same layout.
    for (int index = 0; index < 18; ++index)
    {
        m_DepthTable[index].sourceState.depthWrite = index >= 9 ? 1 : 0;
        m_DepthTable[index].sourceState.depthFunc = index % 9;
    }
    for (int cull = 0; cull < 3; ++cull)
        m_RasterTable[cull].sourceState.cullMode = cull;
    // The ring exists for a threaded client alone, while the recording stream is made for both
    // kinds, so that a client without a thread can record display lists as well.
    if (m_Threaded)
        m_Levels[0].stream.Create(CommandStreamBuffer::kModeThreaded, kRingSize);
    m_Levels[1].stream.Create(CommandStreamBuffer::kModeGrowable, 0);
    m_CurrentLevel = &m_Levels[0];
    m_CurrentStream = &m_Levels[0].stream;
    if ((flags & (kGfxClientNoDevice | kGfxClientNoWorker)) == 0)
        m_Worker = TavroNew<GfxDeviceWorker>(kMemGfxThread, kDisplayListLevels, &m_Levels[0].stream);
    // The back-buffer records; their device surfaces are filled in when the
    // real device is attached.
    m_BackBufferColor = GfxDevice::AllocRenderSurface(true);
    m_BackBufferColor->backBuffer = true;
    // The base class's allocation is named explicitly, so no AllocRenderSurface command goes out
    // for these two records. Their real surfaces belong to the device, which is not attached yet.
    m_BackBufferDepth = GfxDevice::AllocRenderSurface(false);
    m_BackBufferDepth->backBuffer = true;
}

GfxDeviceClient::~GfxDeviceClient()
{
    // The base clean-up first: the buffers it deletes are queued through
    // DeleteBuffer while the stream still exists.
    ReleaseDynamicVBO();
    ReleaseDeviceResources();
    // Quit goes to the ring itself and is published at once, since nothing after it would publish
    // it. The wait is skipped when no thread is there to answer.
    if (m_Threaded && m_Device != nullptr)
    {
        CommandStreamBuffer& ring = m_Levels[0].stream;
        WriteId(ring, kGfxCmd_Quit);
        ring.PublishWritePosition();
        if ((m_Flags & kGfxClientNoWorker) == 0 && m_Worker != nullptr && m_Worker->HasThread())
            m_Worker->WaitForAcknowledgement();
    }
    // The declarations go after the wait for Quit: commands still in the ring could name them
    // until then.
    m_Declarations.Clear();
    m_CurrentStream = nullptr;
    m_CurrentLevel = nullptr;
    // The worker holds a pointer to the ring inside m_Levels, so it is deleted here in the body,
    // before the members are destroyed.
    TavroDelete(m_Worker, kMemGfxThread);
    m_Worker = nullptr;
}

// Ties the client to its real device and copies what can be answered later without asking it.
// Until this has run, the entries of the state tables and the back-buffer records have no device
// half.
void GfxDeviceClient::AttachRealDevice(GfxDevice* device)
{
    m_Device = device;
    // Without a device there is nothing to create, so the state tables keep their records with no
    // device state behind them.
    if (device == nullptr)
    {
        m_Renderer = kGfxRendererNull;
        m_IntegerSetting = 1;
        m_DeviceKey = 0;
        return;
    }
    m_Renderer = device->GetRenderer();
    m_DeviceKey = device->GetDeviceKey();
    AsClientSurface(m_BackBufferColor)->device = device->GetBackBufferColorSurface();
    AsClientSurface(m_BackBufferDepth)->device = device->GetBackBufferDepthSurface();
    // The states are created on the real device directly from this thread, which a threaded client
    // may do only while it owns the device.
    AcquireThreadOwnership();
    PrecreateStates();
    ReleaseThreadOwnership();
}

// Fills the device half of all 16 + 18 + 3 = 37 table entries. The caller must own the device.
// Create calls that match an entry can then return it without a command or a map lookup.
void GfxDeviceClient::PrecreateStates()
{
    for (ClientRasterState& state : m_RasterTable)
        state.device = m_Device->CreateRasterState(state.sourceState);
    for (ClientDepthState& state : m_DepthTable)
        state.device = m_Device->CreateDepthState(state.sourceState);
    for (ClientBlendState& state : m_BlendTable)
        state.device = m_Device->CreateBlendState(state.sourceState);
}

// Runs a call on the real device while this thread owns it and hands back its result by value. In
// a threaded client the outermost call waits twice for a running worker, once on each side, so it
// does not belong in code that runs for every draw.
template <class F> auto GfxDeviceClient::WithOwnership(F&& call)
{
    AcquireThreadOwnership();
    // The release sits in a destructor so that it runs after the result of call() has been
    // computed, on whatever path the function is left.
    struct Release
    {
        GfxDeviceClient* client;
        ~Release() { client->ReleaseThreadOwnership(); }
    } release{this};
    return call();
}

// Publishes and then stays until the worker has caught up, for commands whose results the caller
// needs on return.
void GfxDeviceClient::PublishAndWait()
{
    Publish();
    // There is no wait while a list is recorded, because those commands go into the list's own
    // stream and not to the ring the worker reads. Without a thread there is nobody to answer
    // either, and a wait would not end.
    if (m_Threaded && !IsRecordingList() && m_Worker != nullptr && m_Worker->HasThread() &&
        (m_Flags & kGfxClientNoWorker) == 0)
        m_Worker->WaitForAcknowledgement();
}

// Gives null both for a null surface and for a record whose real surface has not been made yet. In
// a threaded client that field is filled as the stream is worked off, so the direct paths are the
// ones that use it.
RenderSurface* GfxDeviceClient::RealSurface(RenderSurface* surface) const
{
    return surface != nullptr ? AsClientSurface(surface)->device : nullptr;
}

// ---- the commands, as their rows of GfxCommands.inc say

[[gnu::always_inline]] inline bool GfxDeviceClient::Writes(Written written) const
{
    // An example of the three kinds: when a threaded client owns the device and records nothing,
    // m_Forwarding is false, so Forwarding rows call the device directly while Threaded and Either
    // rows are still written. When an unthreaded client records, Forwarding and Either rows are
    // written and Threaded rows are not.
    return written == Written::Forwarding ? m_Forwarding
           : written == Written::Threaded ? m_Threaded
                                          : m_Threaded || m_Forwarding;
}

// Opens a command with its id. One whose row says Spoils also marks the recording, so that
// EndRecording plays the list once and does not hand it out for replay.
[[gnu::always_inline]] inline void GfxDeviceClient::Begin(GfxCommand id, Lists lists)
{
    if (lists == Lists::Spoils)
        MarkNotReplayable();
    WriteId(Stream(), id);
}

// Closes a command. One that Rides does nothing here: it stays in the stream until a later command
// or call publishes the write position, which keeps frequent small commands cheap.
[[gnu::always_inline]] inline void GfxDeviceClient::Finish(Writer writer)
{
    if (writer == Writer::Publishes)
        Publish();
    else if (writer == Writer::Waits)
        PublishAndWait();
}

template <GfxCommand Id> [[gnu::always_inline]] inline bool GfxDeviceClient::Writes() const
{
    return Writes(CommandForm<Id>::kWritten);
}

template <GfxCommand Id> [[gnu::always_inline]] inline void GfxDeviceClient::Begin()
{
    Begin(Id, CommandForm<Id>::kLists);
}

// Writes the fixed units of a command that has a tail of variable length. The caller wraps it in
// Begin and Finish and writes the tail in between, in the order the reader takes it.
template <GfxCommand Id, class... Values>
[[gnu::always_inline]] inline void GfxDeviceClient::WriteUnits(const Values&... values)
{
    CommandForm<Id>::Units::Write(Stream(), values...);
}

template <GfxCommand Id> [[gnu::always_inline]] inline void GfxDeviceClient::Finish()
{
    Finish(CommandForm<Id>::kWriter);
}

// Writes a whole command whose units are all fixed. It does not ask whether the command should be
// written, so callers test Writes first or know the answer from elsewhere.
template <GfxCommand Id, class... Values>
[[gnu::always_inline]] inline void GfxDeviceClient::Record(const Values&... values)
{
    using Form = CommandForm<Id>;
    static_assert(!Form::Units::kMore, "the client writes the rest of the command itself");
    Begin(Id, Form::kLists);
    Form::Units::Write(Stream(), values...);
    Finish(Form::kWriter);
}

// Sends an operation either way: as a command or as a direct call with the same arguments. It
// compiles only for rows decoded by Calls or Draws, because rows marked Own have no kOperation.
// With neither a stream to write to nor a device the call is dropped.
template <GfxCommand Id, class... Arguments>
[[gnu::always_inline]] inline void GfxDeviceClient::Forward(Arguments&&... arguments)
{
    using Form = CommandForm<Id>;
    static_assert(!Form::Units::kMore, "the client writes the rest of the command itself");
    if (Writes(Form::kWritten))
    {
        Begin(Id, Form::kLists);
        Form::Units::Write(Stream(), arguments...);
        Finish(Form::kWriter);
    }
    else if (m_Device != nullptr)
        Form::Units::template CallDirect<Form::kOperation>(*m_Device, std::forward<Arguments>(arguments)...);
}

// An operation sent as the command of its name: recorded from the command's
// row or, when it is not written, the real device's operation called as the
// worker would call it.
#define GFX_OPERATION(result, name, parameters, arguments, base, threaded)                                   \
    GFX_CLIENT_SENDS_##threaded(result, name, parameters, arguments)
// Defines the member function that forwards its arguments to the command of the same name. The
// assertion keeps out operations with a result, since Forward has nothing to return when the
// command is merely queued.
#define GFX_CLIENT_SENDS_Sent(result, name, parameters, arguments)                                           \
    result GfxDeviceClient::name parameters                                                                  \
    {                                                                                                        \
        static_assert(std::is_void_v<result>, "a sent operation answers nothing");                           \
        Forward<kGfxCmd_##name> arguments;                                                                   \
    }
// Expands to nothing, so an operation marked Own needs a definition written by hand.
#define GFX_CLIENT_SENDS_Own(result, name, parameters, arguments)
#define GFX_CLIENT_SENDS_Inherited(result, name, parameters, arguments)
#include "runtime/gfxdevice/GfxDeviceOperations.inc"
#undef GFX_CLIENT_SENDS_Inherited
#undef GFX_CLIENT_SENDS_Own
#undef GFX_CLIENT_SENDS_Sent
#undef GFX_OPERATION

// Sends a name as the object, the length and the characters. The text is copied into the stream,
// so the caller's string may go as soon as this returns.
template <GfxCommand Id, class Object> void GfxDeviceClient::WriteName(Object object, const char* name)
{
    const char* text = name != nullptr ? name : "";
    // The length counts the terminator, so "Rock" travels as 5 bytes and the reader can use the
    // text in place. The null name was replaced above because strlen cannot take it.
    const uint32_t count = uint32_t(std::strlen(text) + 1);
    Begin<Id>();
    WriteUnits<Id>(object, count);
    WriteInline(Stream(), text, count);
    Finish<Id>();
}

// ---- what the client answers from its mirrors, and operations it leaves out

void GfxDeviceClient::BeginPluginEvent() {}

void GfxDeviceClient::EndPluginEvent() {}

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

bool GfxDeviceClient::GetWireframe() const
{
    return m_Wireframe;
}

RectInt GfxDeviceClient::GetViewport() const
{
    return m_Viewport;
}

bool GfxDeviceClient::IsScissorEnabled() const
{
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::GetScissorRect() const
{
    return m_Scissor;
}

RenderSurface* GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepth;
}

int GfxDeviceClient::GetActiveRenderTargetCount() const
{
    return m_ActiveCount;
}

// The size includes the client's own fields behind the base part, among them the pointer to the
// real surface.
int GfxDeviceClient::GetRenderSurfaceRecordSize() const
{
    return int(sizeof(ClientSurface));
}

bool GfxDeviceClient::IsValidState()
{
    // A threaded client answers yes without asking, as the device belongs to the worker and a
    // question would cost a round trip.
    return m_Threaded || m_Device == nullptr || m_Device->IsValidState();
}

void GfxDeviceClient::RecreateDeviceResources() {}

uint64_t GfxDeviceClient::GetDeviceKey() const
{
    return m_DeviceKey;
}

// ---- general state

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldMatrix = Matrix4x4f::identity;
    // All three dirty bits, 1 + 2 + 4. The world matrix has just been replaced, so the cached
    // world-view product no longer fits.
    m_DirtyBits = 7;
    Forward<kGfxCmd_InvalidateState>();
}

int GfxDeviceClient::GetApiLevel() const
{
    // Asked of the real device directly, without a command or a handover, as are the other plain
    // capability questions.
    return m_Device != nullptr ? m_Device->GetApiLevel() : 0;
}

void GfxDeviceClient::SetDeviceIntegerSetting(int value)
{
    m_IntegerSetting = value;
    Forward<kGfxCmd_SetDeviceIntegerSetting>(value);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // The usage mark of a client surface is 0 after a reset, a discard or a present, 1 after a
    // clear, 2 after a draw and 3 once a surface that was in use is no longer bound. It is kept on
    // the client's side and is not sent.
    if (IsUsageTrackingEnabled())
    {
        if ((clearFlags & kGfxClearColor) != 0)
            for (int i = 0; i < m_ActiveCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
                if (m_ActiveColor[i] != nullptr)
                    AsClientSurface(m_ActiveColor[i])->usage = 1;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0 && m_ActiveDepth != nullptr)
            AsClientSurface(m_ActiveDepth)->usage = 1;
    }
    Forward<kGfxCmd_Clear>(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetInvertProjection(bool invert)
{
    // An unchanged flag costs no command. SetProjectionMatrix reads the flag when it builds the
    // device projection for the built-in parameters.
    if (invert == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjection(invert);
    Forward<kGfxCmd_SetInvertProjection>(invert);
}

// ---- render states

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& desc)
{
    // The common states come out of the table, already created, and need neither a lookup nor a
    // command.
    if (BlendDescIsPrecreated(desc))
        return &m_BlendTable[desc.colorWriteMask];
    bool inserted = false;
    // The record's address goes into the stream and out to the caller, so the map must keep its
    // records where they are for as long as the client lives.
    ClientBlendState* record = m_BlendMap.FindOrInsert(desc, inserted);
    // Only the first request for a descriptor creates a device state. A later one may get the
    // record before the worker has filled it, which is fine because commands that use the state
    // come behind its creation in the stream.
    if (inserted)
    {
        if (Writes<kGfxCmd_CreateBlendState>())
            Record<kGfxCmd_CreateBlendState>(record);
        else if (m_Device != nullptr)
            record->device = m_Device->CreateBlendState(desc);
    }
    return record;
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& desc)
{
    // The table covers every result DepthTableIndex can give, so depth states need no map and no
    // command of their own.
    return &m_DepthTable[DepthTableIndex(desc)];
}

// Works like CreateBlendState but has no precreated entries: the first request for each descriptor
// makes the state and the following ones share its record.
const DeviceStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& desc)
{
    bool inserted = false;
    ClientStencilState* record = m_StencilMap.FindOrInsert(desc, inserted);
    if (inserted)
    {
        if (Writes<kGfxCmd_CreateStencilState>())
            Record<kGfxCmd_CreateStencilState>(record);
        else if (m_Device != nullptr)
            record->device = m_Device->CreateStencilState(desc);
    }
    return record;
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& desc)
{
    // The cull mode is known to be 0, 1 or 2 once the test has passed, so it can index the table
    // directly.
    if (RasterDescIsPrecreated(desc))
        return &m_RasterTable[desc.cullMode];
    bool inserted = false;
    ClientRasterState* record = m_RasterMap.FindOrInsert(desc, inserted);
    if (inserted)
    {
        if (Writes<kGfxCmd_CreateRasterState>())
            Record<kGfxCmd_CreateRasterState>(record);
        else if (m_Device != nullptr)
            record->device = m_Device->CreateRasterState(desc);
    }
    return record;
}

// Writes no command. The value is kept on the device and on the current level, so a recording has
// its own copy, which BeginRecording starts at 0.
void GfxDeviceClient::SetUserStencilBits(int bits)
{
    m_UserStencilBits = bits;
    m_CurrentLevel->userStencilBits = uint32_t(bits);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    Forward<kGfxCmd_SetSRGBWrite>(enable);
}

void GfxDeviceClient::SetUserFrontFaceFlip(bool flip)
{
    m_UserFrontFaceFlip = flip;
    Forward<kGfxCmd_SetUserFrontFaceFlip>(flip);
}

void GfxDeviceClient::SetCullModeOverride(int cullMode)
{
    m_CullModeOverride = cullMode;
    Forward<kGfxCmd_SetCullModeOverride>(cullMode);
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    Forward<kGfxCmd_SetWireframe>(wireframe);
}

// ---- matrices

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_DirtyBits |= kDirtyWorld;
    Forward<kGfxCmd_SetWorldMatrix>(matrix);
}

// Setting the view also resets the world matrix to identity, so a world matrix set earlier is lost
// and callers set the view first.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_BuiltinParams.matrices[kShaderMatView] = matrix;
    m_WorldMatrix = Matrix4x4f::identity;
    // Uses m_ViewMatrix, so the assignment above has to come before it. The stored projection is
    // already in the device's form.
    m_BuiltinParams.matrices[kShaderMatViewProj] = m_BuiltinParams.matrices[kShaderMatProj] * m_ViewMatrix;
    m_DirtyBits |= kDirtyWorld | kDirtyView;
    Forward<kGfxCmd_SetViewMatrix>(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // The caller's matrix is kept unchanged, while the copy below is converted for the built-in
    // shader parameters.
    m_ProjectionMatrix = matrix;
    Matrix4x4f deviceProjection = matrix;
    // The client does this conversion itself, on its own thread and without owning the device, so
    // the function has to remain a plain calculation that touches no device state.
    if (m_Device != nullptr)
        m_Device->CalculateDeviceProjection(deviceProjection, GetGraphicsCapabilities().usesOpenGLClipSpace,
                                            false);
    if (m_InvertProjection)
    {
        deviceProjection[5] = -deviceProjection[5];
        deviceProjection[13] = -deviceProjection[13];
    }
    // The built-in values hold the converted and, if asked for, inverted matrix, because
    // PrepareValues reads them on this side for the shaders.
    m_BuiltinParams.matrices[kShaderMatProj] = deviceProjection;
    m_BuiltinParams.matrices[kShaderMatViewProj] = deviceProjection * m_ViewMatrix;
    m_DirtyBits |= kDirtyProjection;
    // The command carries the caller's matrix and not the converted one; sending the converted one
    // would have the real device start from a projection that is already in its own form.
    Forward<kGfxCmd_SetProjectionMatrix>(matrix);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    // The product is computed on demand, so several changes of world or view before a read cost
    // one multiplication. With all bits set, 7, the first call multiplies and leaves 4, and the
    // second returns the cached matrix.
    if ((m_DirtyBits & (kDirtyWorld | kDirtyView)) != 0)
    {
        m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
        m_DirtyBits &= ~uint32_t(kDirtyWorld | kDirtyView);
    }
    return m_WorldViewMatrix;
}

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    Forward<kGfxCmd_SetLODFade>(fade);
}

void GfxDeviceClient::SetNegativeScaleWinding(bool negative)
{
    m_NegativeScaleWinding = negative;
    Forward<kGfxCmd_SetNegativeScaleWinding>(negative);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    Forward<kGfxCmd_SetViewport>(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    // Setting a rectangle also turns the scissor on; there is no separate call to enable it.
    m_ScissorState = 1;
    Forward<kGfxCmd_SetScissorRect>(rect);
}

void GfxDeviceClient::DisableScissor()
{
    // The rectangle is kept, so GetScissorRect still answers with the last one set while the
    // scissor is off.
    m_ScissorState = 0;
    Forward<kGfxCmd_DisableScissor>();
}

// ---- textures and shaders

void GfxDeviceClient::SetTextures(ShaderStage stage, int count, const TextureBinding* textures)
{
    if (!Writes<kGfxCmd_SetTextures>())
    {
        if (m_Device != nullptr)
            m_Device->SetTextures(stage, count, textures);
        return;
    }
    // A negative count becomes 0 before it is used as a size; as an unsigned number -1 would ask
    // for billions of bindings. The direct path above passes the count on as it came.
    const uint32_t sent = uint32_t(count > 0 ? count : 0);
    Begin<kGfxCmd_SetTextures>();
    WriteUnits<kGfxCmd_SetTextures>(stage, sent);
    // The bindings are copied into the stream, so the caller's array is free again when this
    // returns.
    WriteInline(Stream(), textures, uint64_t(sent) * sizeof(TextureBinding));
    Finish<kGfxCmd_SetTextures>();
}

void GfxDeviceClient::ApplyPropertySheetCopy(const ShaderPropertySheet& sheet)
{
    if (!Writes<kGfxCmd_ApplyPropertySheetCopy>())
    {
        if (m_Device != nullptr)
            m_Device->ApplyPropertySheetCopy(sheet);
        return;
    }
    // The size has to be known first, as it is both the unit in front and the room reserved behind
    // it. The sheet is then serialised straight into the stream without a copy in between and must
    // fill exactly that many bytes.
    const uint64_t size = sheet.GetSerializedSize();
    Begin<kGfxCmd_ApplyPropertySheetCopy>();
    WriteUnits<kGfxCmd_ApplyPropertySheetCopy>(size);
    sheet.WriteSerializedBuffer(static_cast<uint8_t*>(Reserve(Stream(), size, false)));
    Finish<kGfxCmd_ApplyPropertySheetCopy>();
}

void GfxDeviceClient::ApplyPropertySheetShared(ShaderPropertySheet* sheet)
{
    if (sheet == nullptr)
        return;
    if (Writes<kGfxCmd_ApplyPropertySheetShared>())
    {
        // The command carries a reference of its own, so the caller may drop its one before the
        // worker gets there. It is taken before the command is written, as the worker may act on
        // the command as soon as it is published. The direct call needs no extra reference.
        sheet->AddRef();
        Record<kGfxCmd_ApplyPropertySheetShared>(sheet);
    }
    else if (m_Device != nullptr)
        m_Device->ApplyPropertySheetShared(sheet);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const uint8_t* blob, size_t blobSize,
                                              GpuProgramCreateOutput& output)
{
    // Without the ring the program is made by the real device, or by the base class when there is
    // none.
    if (!m_Threaded || m_Device == nullptr)
        return m_Device != nullptr ? m_Device->CreateGpuProgram(programType, blob, blobSize, output)
                                   : GfxDevice::CreateGpuProgram(programType, blob, blobSize, output);
    // To the ring also while a list is recorded: the program is made now.
    GpuProgram* result = nullptr;
    CommandStreamBuffer& ring = m_Levels[0].stream;
    WriteId(ring, kGfxCmd_CreateGpuProgram);
    CommandForm<kGfxCmd_CreateGpuProgram>::Units::Write(ring, programType, blob, uint32_t(blobSize), &output,
                                                        &result);
    ring.PublishWritePosition();
    // The blob, the output and the local result are passed by address, so this function must not
    // return before the worker has read and written them. The wait is also what makes the result
    // valid below.
    if (m_Worker != nullptr && m_Worker->HasThread())
        m_Worker->WaitForAcknowledgement();
    return result;
}

// Sets programs whose parameter values have not been gathered yet: it prepares each stage's values
// from the built-in parameters, then writes them behind the command or hands them to the real
// device. SetShaders is the counterpart for values that are already prepared.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount])
{
    RecordingLevel& level = *m_CurrentLevel;
    std::memset(level.stageActive, 0, sizeof(level.stageActive));
    // Both arrays start as null and are filled for stages with a program, so a parameter pointer
    // left over for an empty stage does not travel.
    GpuProgram* stagePrograms[kShaderStageCount] = {};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        stagePrograms[stage] = programs[stage];
        stageParameters[stage] = parameters[stage];
        // Must come before the PrepareValues calls below, which work on the parameters as const
        // objects and expect them to be up to date.
        if (parameters[stage] != nullptr)
            const_cast<GpuProgramParameters*>(parameters[stage])->PrepareForUseIfDirty();
        level.stageActive[stage] = true;
    }
    level.shadersSet = true;
    const BuiltinShaderParamValues& builtins = GetBuiltinParamValues();
    if (Writes<kGfxCmd_SetShaders>())
    {
        struct
        {
            GpuProgram* programs[kShaderStageCount];
            const GpuProgramParameters* parameters[kShaderStageCount];
        } unit;
        // The layout is all the programs, then all the parameters, twelve pointers or 96 bytes in
        // a 64-bit build. SetShaders writes the same block by hand, so the two have to change
        // together.
        std::memcpy(unit.programs, stagePrograms, sizeof(unit.programs));
        std::memcpy(unit.parameters, stageParameters, sizeof(unit.parameters));
        Begin<kGfxCmd_SetShaders>();
        WriteAligned(Stream(), unit);
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            // A stage without a program writes nothing at all, not even a length. The reader must
            // tell from the null program in the unit above that no block follows for it.
            if (stagePrograms[stage] == nullptr)
                continue;
            // The scratch buffer holds one stage at a time on this path, as its bytes are copied
            // into the stream before the next stage begins.
            m_ValueScratch.clear();
            bool textureMissing = false;
            if (stageParameters[stage] != nullptr)
            {
                // While recording, the values land after the length unit: a
                // display list refreshes them there at every call.
                uint64_t patchBase = uint64_t(Stream().GetWritePosition()) + 4;
                // Patches are collected only while a list is recorded. On the ring the values are
                // used once, so there is nothing to refresh.
                stageParameters[stage]->PrepareValues(nullptr, nullptr, builtins, m_ValueScratch, patchBase,
                                                      IsRecordingList() ? &level.patches : nullptr,
                                                      &textureMissing);
            }
            // A texture that could not be found now would be fixed into the list as missing, so
            // such a list is played once and not kept.
            if (textureMissing && IsRecordingList())
                MarkNotReplayable();
            // Written for each stage with a program, also when it has no parameters: the length is
            // then 0 and no bytes follow.
            Write<uint32_t>(Stream(), uint32_t(m_ValueScratch.size()));
            WriteInline(Stream(), m_ValueScratch.data(), m_ValueScratch.size());
        }
        Finish<kGfxCmd_SetShaders>();
        return;
    }
    if (m_Device == nullptr)
        return;
    // A device that is not threadable does not take prepared values, so it gets the programs and
    // parameters and gathers the values itself.
    if (!m_Device->IsThreadable())
    {
        m_Device->SetShadersMainThread(stagePrograms, stageParameters);
        return;
    }
    // Here the stages' values are laid one after another in a single buffer, because the device
    // takes them all in one call.
    m_ValueScratch.clear();
    size_t offsets[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        // Offsets are noted instead of pointers because the buffer may move as later stages append
        // to it. If stage 0 writes 64 bytes and stage 1 writes 32, the offsets are 0 and 64, and
        // 96 for the stages after them.
        offsets[stage] = m_ValueScratch.size();
        if (stagePrograms[stage] != nullptr && stageParameters[stage] != nullptr)
            stageParameters[stage]->PrepareValues(nullptr, nullptr, builtins, m_ValueScratch, 0, nullptr,
                                                  nullptr);
    }
    // The pointers are formed only now that the buffer has its final size.
    const uint8_t* values[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        values[stage] = stagePrograms[stage] != nullptr ? m_ValueScratch.data() + offsets[stage] : nullptr;
    static_cast<GfxThreadableDevice*>(m_Device)->SetShaders(stagePrograms, stageParameters, values);
}

// The path for values already prepared in the shared parameter buffer. The stage flags and
// shadersSet belong to the current level, so they are updated whether the command is written or
// not.
void GfxDeviceClient::SetShaders(GpuProgram* const programs[kShaderStageCount],
                                 const GpuProgramParameters* const parameters[kShaderStageCount],
                                 const uint8_t* const parameterValues[kShaderStageCount])
{
    RecordingLevel& level = *m_CurrentLevel;
    const uint32_t withPrograms =
        MarkActiveStages(level.stageActive, programs, std::make_index_sequence<kShaderStageCount>());
    level.shadersSet = true;
    if (!Writes<kGfxCmd_SetShaders>())
    {
        if (m_Device != nullptr && m_Device->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_Device)->SetShaders(programs, parameters, parameterValues);
        return;
    }
    constexpr size_t kPointers = sizeof(GpuProgram*) * kShaderStageCount;
    static_assert(sizeof(const GpuProgramParameters*) * kShaderStageCount == kPointers,
                  "the unit is the six programs, then the six parameters");
    Begin<kGfxCmd_SetShaders>();
    // The unit is filled where it lies in the stream, in the layout SetShadersMainThread writes
    // from its local struct.
    auto* unit = static_cast<uint8_t*>(Reserve(Stream(), 2 * kPointers, true));
    std::memcpy(unit, programs, kPointers);
    std::memcpy(unit + kPointers, parameters, kPointers);
    // The stages' values lie one after another in the scratch buffer the
    // caller prepared them into: each ends where the next stage with a
    // program and values in the buffer begins, the last at the buffer's end.
    // Values elsewhere travel as none and end no other stage's block, which
    // would otherwise run on to wherever they lie. Only the stages with a
    // program are visited, one or two of the six as a rule.
    const dynamic_array<uint8_t>& buffer = GetParamValueBuffer();
    const uint8_t* bufferBegin = buffer.data();
    const uint8_t* bufferEnd = bufferBegin + buffer.size();
    uint32_t withValues = 0;
    // Visits the set bits from the lowest up: countr_zero finds the stage and left & (left - 1)
    // clears its bit. With 0b10010 the loop sees stages 1 and 4.
    for (uint32_t left = withPrograms; left != 0; left &= left - 1)
    {
        const int stage = std::countr_zero(left);
        const uint8_t* values = parameterValues[stage];
        // A pointer equal to the buffer's end is accepted, as a last stage without any values
        // starts there and has a block of 0 bytes.
        if (values != nullptr && values >= bufferBegin && values <= bufferEnd)
            withValues |= 1u << stage;
    }
    for (uint32_t left = withPrograms; left != 0; left &= left - 1)
    {
        const int stage = std::countr_zero(left);
        const uint8_t* begin = parameterValues[stage];
        // The mask (2u << stage) - 1 covers this stage and those before it, leaving the later
        // ones. With stages 0, 1 and 4 starting at 0, 64 and 128 in a buffer of 160 bytes, stage 1
        // uses the mask 3, finds stage 4 next and gets 128 - 64 = 64 bytes; stage 4 finds none and
        // gets 160 - 128 = 32.
        const uint32_t later = withValues & ~((2u << stage) - 1);
        const uint8_t* end = later != 0 ? parameterValues[std::countr_zero(later)] : bufferEnd;
        // The test of end against begin covers blocks that do not lie in stage order: the
        // difference would be negative and wrap to a huge size, so such a stage sends none.
        const bool sent = (withValues >> stage & 1) != 0 && end >= begin;
        const uint32_t size = sent ? uint32_t(end - begin) : 0;
        // The length is written even when it is 0, since the reader expects one for each stage
        // with a program.
        Write<uint32_t>(Stream(), size);
        WriteInline(Stream(), begin, size);
    }
    Finish<kGfxCmd_SetShaders>();
}

bool GfxDeviceClient::IsShaderStageActive(ShaderStage stage) const
{
    return stage >= 0 && stage < kShaderStageCount && m_CurrentLevel->stageActive[stage];
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // On the render thread (the caller owns the device) the real device
    // destroys it at once.
    if (m_Threaded && m_OwnershipDepth == 0 && m_Device != nullptr)
        Record<kGfxCmd_DestroyGpuProgram>(program);
    else if (m_Device != nullptr)
        m_Device->DestroyGpuProgram(program);
}

// ---- buffers

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The client's object is returned at once and its real buffer follows, made by the worker or
    // directly here. Until then the object's own fields answer questions such as its size.
    auto* buffer = TavroNew<ThreadedIndexBuffer>(kMemGfxThread);
    LinkBuffer(buffer);
    // The cast makes the unit a GfxBuffer pointer for index and vertex buffers alike, adjusted by
    // the compiler if the base does not lie at the start of the object.
    if (Writes<kGfxCmd_CreateIndexBuffer>())
        Record<kGfxCmd_CreateIndexBuffer>(static_cast<GfxBuffer*>(buffer));
    else if (m_Device != nullptr)
        buffer->real = m_Device->CreateIndexBuffer();
    return buffer;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    auto* buffer = TavroNew<ThreadedVertexBuffer>(kMemGfxThread);
    LinkBuffer(buffer);
    if (Writes<kGfxCmd_CreateVertexBuffer>())
        Record<kGfxCmd_CreateVertexBuffer>(static_cast<GfxBuffer*>(buffer));
    else if (m_Device != nullptr)
        buffer->real = m_Device->CreateVertexBuffer();
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size, const void* data)
{
    if (buffer == nullptr)
        return;
    // The client's buffer remembers its storage in both modes, so GetSize can be answered here;
    // BeginBufferWrite depends on it for a write of the whole buffer.
    buffer->SetStorage(usageMode, tag, int32_t(size));
    if (!Writes<kGfxCmd_UpdateBuffer>())
    {
        if (m_Device != nullptr)
            m_Device->UpdateBuffer(RealBuffer(buffer), usageMode, tag, size, data);
        return;
    }
    Begin<kGfxCmd_UpdateBuffer>();
    // The last unit says whether a payload follows. The size alone cannot tell, because a buffer
    // may be given a size without any data.
    WriteUnits<kGfxCmd_UpdateBuffer>(buffer, usageMode, tag, size, 0u, data != nullptr ? 1u : 0u);
    if (data != nullptr)
        WritePayload(Stream(), data, size, false, IsRecordingList());
    Finish<kGfxCmd_UpdateBuffer>();
}

// Gives the caller memory to write into. When EndBufferWrite is going to be a command, that memory
// is a staging block on the client's side. Both halves test the row of EndBufferWrite, so
// ownership and recording have to stay the same between them.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    // The bytes travel at EndBufferWrite.
    if (!Writes<kGfxCmd_EndBufferWrite>())
        return m_Device != nullptr ? m_Device->BeginBufferWrite(RealBuffer(buffer), offset, size) : nullptr;
    ThreadedBuffer* threaded = AsThreadedBuffer(buffer);
    // Offset 0 with size 0 means the whole buffer, at the size last given to UpdateBuffer.
    if (offset == 0 && size == 0)
        size = size_t(buffer->GetSize());
    // A block left from a write that was begun but not ended is dropped, together with whatever
    // was written to it.
    if (threaded->staging != nullptr)
        TAVRO_FREE(kMemGfxThread, threaded->staging);
    // At least one byte is allocated, so that an empty range still yields a pointer and does not
    // look like a failure.
    threaded->staging = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemGfxThread, size > 0 ? size : 1, 32));
    threaded->stagingOffset = offset;
    threaded->stagingSize = size;
    return threaded->staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (!Writes<kGfxCmd_EndBufferWrite>())
    {
        if (m_Device != nullptr)
            m_Device->EndBufferWrite(RealBuffer(buffer), bytesWritten);
        return;
    }
    ThreadedBuffer* threaded = AsThreadedBuffer(buffer);
    // When nothing was written no command goes out, but the staging block below is released all
    // the same.
    if (bytesWritten > 0 && threaded->staging != nullptr)
    {
        Begin<kGfxCmd_EndBufferWrite>();
        WriteUnits<kGfxCmd_EndBufferWrite>(buffer, threaded->stagingOffset, bytesWritten);
        // The staging block is freed as soon as the command is finished, so the worker cannot be
        // left with its address and the bytes must be in the stream by then.
        WritePayload(Stream(), threaded->staging, bytesWritten, false, IsRecordingList());
        Finish<kGfxCmd_EndBufferWrite>();
    }
    if (threaded->staging != nullptr)
        TAVRO_FREE(kMemGfxThread, threaded->staging);
    threaded->staging = nullptr;
    threaded->stagingOffset = 0;
    threaded->stagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The buffer leaves the client's list first on both paths, because after the command is
    // written the worker may destroy it at any time.
    UnlinkBuffer(buffer);
    // The worker destroys the client's buffer after the real one.
    if (Writes<kGfxCmd_DeleteBuffer>())
    {
        Record<kGfxCmd_DeleteBuffer>(buffer);
        return;
    }
    if (m_Device != nullptr)
        m_Device->DeleteBuffer(RealBuffer(buffer));
    // The client's object goes last, since RealBuffer needed it for the call above.
    DestroyThreadedBuffer(buffer);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    auto* entry = static_cast<ThreadedVertexDeclaration*>(m_Declarations.GetVertexDeclaration(layout));
    // The flag says that the creation has been sent and not that the worker has done it. That is
    // enough, because draws using the declaration follow the creation in the stream.
    if (entry->created)
        return entry;
    if (Writes<kGfxCmd_GetVertexDeclaration>())
        Record<kGfxCmd_GetVertexDeclaration>(entry, layout);
    else if (m_Device != nullptr)
        entry->real = m_Device->GetVertexDeclaration(layout);
    entry->created = true;
    return entry;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                  const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  ChannelMask channelMask)
{
    // Negative counts are refused before they are converted to unsigned units and sizes further
    // down.
    if (streamCount < 0 || rangeCount < 0)
        return;
    if (streamCount > kMaxDrawStreams)
    {
        // The worker translates at most eight streams.
        ErrorString("DrawBuffers: more vertex streams than the threaded device carries");
        return;
    }
    if (Writes<kGfxCmd_DrawBuffers>())
    {
        // Every draw writes these units: the fixed one is filled where it
        // lies in the ring, and the one stream and one range of most draws
        // are copied at their known size, in place of a cleared copy of the
        // unit beside the ring and two copies of a run-time length.
        CommandStreamBuffer& stream = Stream();
        Begin<kGfxCmd_DrawBuffers>();
        new (Reserve(stream, sizeof(DrawBuffersUnit), true)) DrawBuffersUnit{
            indexBuffer, uint32_t(streamCount), uint32_t(rangeCount), declaration, channelMask, {}};
        // The streams travel with the client's buffers in them; they are translated to the real
        // ones when the command is read.
        void* streamUnit = Reserve(stream, uint64_t(streamCount) * sizeof(VertexStream), true);
        if (streamCount == 1)
            std::memcpy(streamUnit, streams, sizeof(VertexStream));
        else if (streamCount > 0)
            std::memcpy(streamUnit, streams, size_t(streamCount) * sizeof(VertexStream));
        if (rangeCount == 1)
            std::memcpy(Reserve(stream, sizeof(DrawRange), false), ranges, sizeof(DrawRange));
        else
            WriteInline(stream, ranges, uint64_t(rangeCount) * sizeof(DrawRange));
        Finish<kGfxCmd_DrawBuffers>();
        return;
    }
    if (m_Device == nullptr)
        return;
    // The direct path does that translation here, into an array that the check of streamCount
    // above keeps from overflowing. Entries beyond streamCount are not read.
    VertexStream real[kMaxDrawStreams];
    for (int i = 0; i < streamCount; ++i)
        real[i] = VertexStream{RealVertexBuffer(streams[i].buffer), streams[i].stride};
    m_Device->DrawBuffers(RealIndexBuffer(indexBuffer), real, streamCount, ranges, rangeCount,
                          RealDeclaration(declaration), channelMask);
}

// ---- geometry jobs, batching and statistics of the threaded group

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count)
{
    if (!Writes<kGfxCmd_ScheduleGeometryJobs>())
    {
        if (m_Device != nullptr)
            m_Device->ScheduleGeometryJobs(function, jobs, count);
        return;
    }
    Begin<kGfxCmd_ScheduleGeometryJobs>();
    WriteUnits<kGfxCmd_ScheduleGeometryJobs>(function, uint32_t(count));
    // The jobs are copied, so the caller's array may go after the call. What the jobs point to is
    // not copied and has to last until they have run.
    void* unit = Reserve(Stream(), uint64_t(count) * sizeof(GeometryJobData), true);
    if (count > 0)
        std::memcpy(unit, jobs, size_t(count) * sizeof(GeometryJobData));
    Finish<kGfxCmd_ScheduleGeometryJobs>();
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs,
                                                     int count, GfxPrimitiveType type,
                                                     DynamicVBOChunkHandle* chunk)
{
    if (!Writes<kGfxCmd_ScheduleDynamicVBOGeometryJobs>())
    {
        if (m_Device != nullptr)
            m_Device->ScheduleDynamicVBOGeometryJobs(function, jobs, count, type, chunk);
        return;
    }
    // Without jobs or a handle to fill there is no chunk to issue, so nothing is written.
    if (count <= 0 || chunk == nullptr)
        return;
    // The chunk the jobs share, sized as the device sizes it; the worker
    // fills it under this handle, which the caller draws.
    const uint32_t commonStride = GetGeometryJobsCommonStride(jobs, count);
    uint32_t end = 0;
    uint32_t indexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobData::DynamicVBOPart& part = jobs[i].dynamicVBO;
        // Rounds up to the next multiple of this part's stride, so that the part starts on a whole
        // vertex. After 10 vertices of 12 bytes end is 120; a part with stride 32 then starts at
        // 128, and 5 vertices take it to 288.
        if (part.stride != 0)
            end = (end + part.stride - 1) / part.stride * part.stride;
        end += part.vertexCount * part.stride;
        indexTotal += part.indexCount;
    }
    // The total in vertices of the common stride, rounded up: 288 bytes at a common stride of 32
    // give 9 vertices. A stride of 0 gives an empty chunk instead of a division by zero.
    const uint32_t chunkVertices = commonStride != 0 ? (end + commonStride - 1) / commonStride : 0;
    // The handle is issued before the command is written because the command carries a copy of it.
    // The cast holds as long as CreateDynamicVBO makes a ThreadedDynamicVBO.
    static_cast<ThreadedDynamicVBO&>(GetDynamicVBO())
        .IssueGeometryJobChunk(*chunk, chunkVertices, indexTotal);

    Begin<kGfxCmd_ScheduleDynamicVBOGeometryJobs>();
    WriteUnits<kGfxCmd_ScheduleDynamicVBOGeometryJobs>(function, uint32_t(count));
    std::memcpy(Reserve(Stream(), uint64_t(count) * sizeof(GeometryJobData), true), jobs,
                size_t(count) * sizeof(GeometryJobData));
    // The type and the chunk come behind the jobs; the reader has to take them in this order.
    Write<uint32_t>(Stream(), uint32_t(type));
    WriteAligned(Stream(), *chunk);
    Finish<kGfxCmd_ScheduleDynamicVBOGeometryJobs>();
}

void GfxDeviceClient::EndGeometryJob(uint32_t jobHandle)
{
    if (!Writes<kGfxCmd_EndGeometryJob>())
    {
        if (m_Device != nullptr)
            m_Device->EndGeometryJob(jobHandle);
        return;
    }
    // The handles are the client's; the worker ends the job's entry.
    if (!m_GeometryJobHandles.IsValid(jobHandle))
        return;
    // Freed after the check, so ending the same job twice sends one command and the second call
    // returns above.
    m_GeometryJobHandles.Free(jobHandle);
    // The unit holds the low 24 bits of the handle, so 0x02000005 travels as 5. The check above
    // still uses the whole handle, upper bits included.
    Record<kGfxCmd_EndGeometryJob>(jobHandle & 0xFFFFFF);
}

void GfxDeviceClient::EndAllGeometryJobs()
{
    if (!Writes<kGfxCmd_EndAllGeometryJobs>())
    {
        if (m_Device != nullptr)
            m_Device->EndAllGeometryJobs();
        return;
    }
    // All the client's handles become invalid here, so a later EndGeometryJob with one of them
    // sends nothing.
    m_GeometryJobHandles.FreeAll();
    Record<kGfxCmd_EndAllGeometryJobs>();
}

// When it is recorded, the release takes its turn behind the commands already in the stream, which
// may still use the object. The caller gives up its reference with the call. The two functions
// below work in the same way.
void GfxDeviceClient::ReleaseSharedObjectLabel14(ThreadSharedObject* object)
{
    if (!Writes<kGfxCmd_ReleaseSharedObjectLabel14>())
        return GfxDevice::ReleaseSharedObjectLabel14(object);
    Record<kGfxCmd_ReleaseSharedObjectLabel14>(object);
}

void GfxDeviceClient::ReleaseSharedObjectLabel19(ThreadSharedObject* object)
{
    if (!Writes<kGfxCmd_ReleaseSharedObjectLabel19>())
        return GfxDevice::ReleaseSharedObjectLabel19(object);
    Record<kGfxCmd_ReleaseSharedObjectLabel19>(object);
}

void GfxDeviceClient::ReleaseSharedObjectLabel2(ThreadSharedObject* object)
{
    if (!Writes<kGfxCmd_ReleaseSharedObjectLabel2>())
        return GfxDevice::ReleaseSharedObjectLabel2(object);
    Record<kGfxCmd_ReleaseSharedObjectLabel2>(object);
}

// ---- skinning

void GfxDeviceClient::RunSkinningJobs(SkinningJobFunction function, SkinningJobOutput* const* jobs, int count)
{
    // The jobs write through maps of client buffers, whose bytes travel at
    // EndBufferWrite.
    GfxDevice::RunSkinningJobs(function, jobs, count);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    auto* poses = TavroNew<ThreadedGPUSkinPoseBuffer>(kMemGfxThread);
    if (Writes<kGfxCmd_CreateGPUSkinPoseBuffer>())
        Record<kGfxCmd_CreateGPUSkinPoseBuffer>(poses);
    else if (m_Device != nullptr)
        poses->real = m_Device->CreateGPUSkinPoseBuffer();
    return poses;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses)
{
    if (poses == nullptr)
        return;
    // On the recorded path the client's object is left alone here, as commands ahead of this one
    // may still name it. On the direct path the real buffer is deleted first and the client's
    // object after it.
    auto* threaded = static_cast<ThreadedGPUSkinPoseBuffer*>(poses);
    if (Writes<kGfxCmd_DeleteGPUSkinPoseBuffer>())
    {
        Record<kGfxCmd_DeleteGPUSkinPoseBuffer>(threaded);
        return;
    }
    if (threaded->real != nullptr && m_Device != nullptr)
        m_Device->DeleteGPUSkinPoseBuffer(threaded->real);
    TavroDelete(threaded, kMemGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f* matrices,
                                           int boneCount)
{
    if (poses == nullptr || boneCount < 0)
        return;
    auto* threaded = static_cast<ThreadedGPUSkinPoseBuffer*>(poses);
    // Noted before the paths part, so the client's object knows its bone count in both modes.
    threaded->boneCount = boneCount;
    if (!Writes<kGfxCmd_UpdateSkinPoseBuffer>())
    {
        if (m_Device != nullptr)
            m_Device->UpdateSkinPoseBuffer(threaded->real, matrices, boneCount);
        return;
    }
    Begin<kGfxCmd_UpdateSkinPoseBuffer>();
    WriteUnits<kGfxCmd_UpdateSkinPoseBuffer>(threaded, uint32_t(boneCount));
    WritePayload(Stream(), matrices, uint64_t(boneCount) * sizeof(Matrix4x4f), false, IsRecordingList());
    Finish<kGfxCmd_UpdateSkinPoseBuffer>();
}

// ---- render targets and surfaces

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The count is clamped to the number of slots, which bounds the loops over setup.color below.
    const int count = setup.colorCount < 0 ? 0
                      : setup.colorCount > RenderTargetSetup::kMaxColorSurfaces
                          ? RenderTargetSetup::kMaxColorSurfaces
                          : setup.colorCount;
    // Has to run before the active surfaces are replaced below, since it compares the old ones
    // with the new.
    if (IsUsageTrackingEnabled())
    {
        for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        {
            RenderSurface* bound = m_ActiveColor[i];
            // The comparison is slot by slot: a surface that moves from slot 0 to slot 1 counts as
            // left behind and, if it was in use, is marked 3.
            if (bound == nullptr || (i < count && setup.color[i] == bound))
                continue;
            if (AsClientSurface(bound)->usage != 0)
                AsClientSurface(bound)->usage = 3;
        }
        if (m_ActiveDepth != nullptr && setup.depth != m_ActiveDepth &&
            AsClientSurface(m_ActiveDepth)->usage != 0)
            AsClientSurface(m_ActiveDepth)->usage = 3;
    }
    // Slots beyond the count are set to null, because BeforeDrawCall and ResetActiveSurfacesUsage
    // go through all the slots and not just the counted ones.
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveCount = count;
    m_TargetSetup = setup.mipLevel;
    RenderSurface* color = setup.color[0];
    // A mismatch is reported but the targets are still set. Back buffers are left out of the
    // comparison.
    if (count > 0 && color != nullptr && !color->backBuffer && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (Writes<kGfxCmd_SetRenderTargets>())
    {
        Record<kGfxCmd_SetRenderTargets>(setup);
        return;
    }
    if (m_Device == nullptr)
        return;
    // The device gets a copy in which the client's surfaces are replaced by its own. A slot
    // without a real surface falls back to the device's back buffer, so a null colour or depth
    // surface means the back buffer here.
    RenderTargetSetup real = setup;
    for (int i = 0; i < count; ++i)
    {
        RenderSurface* device = RealSurface(setup.color[i]);
        real.color[i] = device != nullptr ? device : m_Device->GetBackBufferColorSurface();
    }
    RenderSurface* depth = RealSurface(setup.depth);
    real.depth = depth != nullptr ? depth : m_Device->GetBackBufferDepthSurface();
    m_Device->SetRenderTargets(real);
}

void GfxDeviceClient::DiscardContents(RenderSurface*& surface)
{
    if (surface == nullptr)
        return;
    AsClientSurface(surface)->usage = 0;
    if (Writes<kGfxCmd_DiscardContents>())
        Record<kGfxCmd_DiscardContents>(surface);
    else if (m_Device != nullptr)
    {
        // The operation takes the pointer by reference and may change it, so it is given a local
        // one and the caller's surface pointer stays as it was.
        RenderSurface* real = RealSurface(surface);
        m_Device->DiscardContents(real);
    }
}

void GfxDeviceClient::ResetActiveSurfacesUsage()
{
    for (RenderSurface* surface : m_ActiveColor)
        if (surface != nullptr)
            AsClientSurface(surface)->usage = 0;
    if (m_ActiveDepth != nullptr)
        AsClientSurface(m_ActiveDepth)->usage = 0;
}

void GfxDeviceClient::ResetSurfaceUsage(RenderSurface* surface)
{
    if (surface != nullptr)
        AsClientSurface(surface)->usage = 0;
}

RenderSurface* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_ActiveColor[index] : nullptr;
}

int GfxDeviceClient::GetCurrentTargetWidth() const
{
    // Slot 0 decides the size. A record whose own width is 0 takes the width of its real surface,
    // and without one the answer is 0. The height below follows the same rule.
    RenderSurface* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    if (surface->width != 0)
        return surface->width;
    RenderSurface* real = RealSurface(surface);
    return real != nullptr ? real->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
    RenderSurface* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    if (surface->height != 0)
        return surface->height;
    RenderSurface* real = RealSurface(surface);
    return real != nullptr ? real->height : 0;
}

void GfxDeviceClient::SetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth)
{
    Forward<kGfxCmd_SetBackBufferSurfaces>(color, depth);
    GfxDevice::SetBackBufferSurfaces(color, depth);
}

// Makes the client's record and asks for the real surface to go with it. The record can be used in
// later commands at once.
RenderSurface* GfxDeviceClient::AllocRenderSurface(bool color)
{
    auto* record =
        static_cast<ClientSurface*>(TAVRO_MALLOC_ALIGNED(kMemGfxDevice, sizeof(ClientSurface), 16));
    // The record comes from plain allocation without a constructor, so zeroing it is what makes
    // the device pointer null until the real surface is stored. DeallocRenderSurface frees it with
    // the same label.
    std::memset(static_cast<void*>(record), 0, sizeof(ClientSurface));
    record->samples = 1;
    record->dim = kTexDim2D;
    record->colorSurface = color;
    if (Writes<kGfxCmd_AllocRenderSurface>())
        Record<kGfxCmd_AllocRenderSurface>(static_cast<RenderSurface*>(record), color);
    else if (m_Device != nullptr)
        record->device = m_Device->AllocRenderSurface(color);
    return record;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurface* surface)
{
    if (surface == nullptr)
        return;
    // The worker frees the record after the real one.
    if (Writes<kGfxCmd_DeallocRenderSurface>())
    {
        Record<kGfxCmd_DeallocRenderSurface>(surface);
        return;
    }
    // The real surface goes first, as the client's record holds the only pointer to it used here.
    if (m_Device != nullptr && RealSurface(surface) != nullptr)
        m_Device->DeallocRenderSurface(RealSurface(surface));
    TAVRO_FREE(kMemGfxDevice, surface);
}

// The recorded path answers true before the surface exists, so true means that the request was
// sent; a failure on the device does not come back through this call. The direct path returns the
// device's own answer.
bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format)
{
    if (Writes<kGfxCmd_CreateColorSurfacePlatform>())
    {
        Record<kGfxCmd_CreateColorSurfacePlatform>(surface, format);
        return true;
    }
    RenderSurface* real = RealSurface(surface);
    if (m_Device == nullptr || real == nullptr)
        return false;
    // Copies the shared description, such as the size, into the real record, which the platform
    // call works from. The copy stops at the base part because what lies behind it differs: the
    // client's record has its device pointer there.
    std::memcpy(static_cast<void*>(real), surface, sizeof(RenderSurfaceBase));
    return m_Device->CreateColorSurfacePlatform(real, format);
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format)
{
    if (Writes<kGfxCmd_CreateDepthSurfacePlatform>())
    {
        Record<kGfxCmd_CreateDepthSurfacePlatform>(surface, format);
        return true;
    }
    RenderSurface* real = RealSurface(surface);
    if (m_Device == nullptr || real == nullptr)
        return false;
    // The base part is brought over for the same reason as for colour surfaces, and it has to
    // happen before the platform call.
    std::memcpy(static_cast<void*>(real), surface, sizeof(RenderSurfaceBase));
    return m_Device->CreateDepthSurfacePlatform(real, format);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    if (Writes<kGfxCmd_DestroyRenderSurfacePlatform>())
        Record<kGfxCmd_DestroyRenderSurfacePlatform>(surface);
    else if (m_Device != nullptr && RealSurface(surface) != nullptr)
        m_Device->DestroyRenderSurfacePlatform(RealSurface(surface));
}

void GfxDeviceClient::CopyRenderSurfaceRecord(RenderSurface* destination, const RenderSurface* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    // The destination keeps its own real surface. With the source's pointer copied over it, two
    // records would lead to one real surface and the destination's would be lost.
    RenderSurfaceBase* keep = AsClientSurface(destination)->device;
    std::memcpy(static_cast<void*>(destination), source, sizeof(ClientSurface));
    AsClientSurface(destination)->device = keep;
    // The command names both records, so the source has to live until the worker has read them.
    if (Writes<kGfxCmd_CopyRenderSurfaceRecord>())
        Record<kGfxCmd_CopyRenderSurfaceRecord>(destination, source);
    else if (m_Device != nullptr && keep != nullptr)
    {
        const RenderSurface* real = static_cast<const ClientSurface*>(source)->device;
        if (real != nullptr)
            m_Device->CopyRenderSurfaceRecord(keep, real);
    }
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height) const
{
    return m_Device != nullptr ? m_Device->IsRenderTargetSizeSupported(width, height)
                               : GfxDevice::IsRenderTargetSizeSupported(width, height);
}

// ---- textures

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                      int size, int width, int height, TextureFormat format, int mipCount,
                                      uint32_t uploadFlags, int masterTextureLimit, ColorSpace colorSpace)
{
    if (!Writes<kGfxCmd_UploadTexture2D>())
    {
        if (m_Device != nullptr)
            m_Device->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount,
                                      uploadFlags, masterTextureLimit, colorSpace);
        return;
    }
    Begin<kGfxCmd_UploadTexture2D>();
    WriteUnits<kGfxCmd_UploadTexture2D>(texture, dimension, size, width, height, format, mipCount,
                                        uploadFlags, masterTextureLimit, colorSpace);
    // The size travels unchanged among the units, but the payload length is held at 0 or more:
    // converted to 64 bits, -1 would become 18446744073709551615 bytes.
    WritePayload(Stream(), data, uint64_t(size > 0 ? size : 0), (uploadFlags & 1) != 0, IsRecordingList());
    Finish<kGfxCmd_UploadTexture2D>();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int size, int mipLevel,
                                             int x, int y, int width, int height, TextureFormat format,
                                             ColorSpace colorSpace)
{
    if (!Writes<kGfxCmd_UploadTextureSubData2D>())
    {
        if (m_Device != nullptr)
            m_Device->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format,
                                             colorSpace);
        return;
    }
    Begin<kGfxCmd_UploadTextureSubData2D>();
    WriteUnits<kGfxCmd_UploadTextureSubData2D>(texture, size, mipLevel, x, y, width, height, format,
                                               colorSpace);
    // The flag that the whole-texture uploads take from uploadFlags is fixed to false here, as
    // this call has no such flags.
    WritePayload(Stream(), data, uint64_t(size > 0 ? size : 0), false, IsRecordingList());
    Finish<kGfxCmd_UploadTextureSubData2D>();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int size, int faceDataSize,
                                        int faceSize, TextureFormat format, int mipCount,
                                        uint32_t uploadFlags, ColorSpace colorSpace)
{
    if (!Writes<kGfxCmd_UploadTextureCube>())
    {
        if (m_Device != nullptr)
            m_Device->UploadTextureCube(texture, data, size, faceDataSize, faceSize, format, mipCount,
                                        uploadFlags, colorSpace);
        return;
    }
    Begin<kGfxCmd_UploadTextureCube>();
    WriteUnits<kGfxCmd_UploadTextureCube>(texture, size, faceDataSize, faceSize, format, mipCount,
                                          uploadFlags, colorSpace);
    WritePayload(Stream(), data, uint64_t(size > 0 ? size : 0), (uploadFlags & 1) != 0, IsRecordingList());
    Finish<kGfxCmd_UploadTextureCube>();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int size, int width, int height,
                                      int depth, TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!Writes<kGfxCmd_UploadTexture3D>())
    {
        if (m_Device != nullptr)
            m_Device->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount,
                                      uploadFlags);
        return;
    }
    Begin<kGfxCmd_UploadTexture3D>();
    WriteUnits<kGfxCmd_UploadTexture3D>(texture, size, width, height, depth, format, mipCount, uploadFlags);
    WritePayload(Stream(), data, uint64_t(size > 0 ? size : 0), (uploadFlags & 1) != 0, IsRecordingList());
    Finish<kGfxCmd_UploadTexture3D>();
}

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height,
                                                       TextureFormat format, int mipCount,
                                                       ColorSpace colorSpace)
{
    if (!Writes<kGfxCmd_CreateSparseTexture>())
        return m_Device != nullptr
                   ? m_Device->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace)
                   : SparseTextureInfo();
    SparseTextureInfo result;
    // The result's address points into this function's frame, so the command's row has to be one
    // that waits. With a row that merely publishes, the worker could write here after the return.
    Record<kGfxCmd_CreateSparseTexture>(texture, width, height, format, mipCount, colorSpace, &result);
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                              const uint8_t* data, int size, int rowPitch)
{
    if (!Writes<kGfxCmd_UploadSparseTextureTile>())
    {
        if (m_Device != nullptr)
            m_Device->UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, size, rowPitch);
        return;
    }
    // The reader expects a block whenever the size is not 0, so a tile
    // without data travels with size 0.
    const uint32_t sent = data != nullptr && size > 0 ? uint32_t(size) : 0;
    Begin<kGfxCmd_UploadSparseTextureTile>();
    WriteUnits<kGfxCmd_UploadSparseTextureTile>(texture, tileX, tileY, mipLevel, sent, rowPitch);
    if (sent > 0)
        WritePayload(Stream(), data, sent, false, IsRecordingList());
    Finish<kGfxCmd_UploadSparseTextureTile>();
}

// ---- frames

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (Writes<kGfxCmd_BeginFrame>())
    {
        // Waits for the present of an earlier frame, which keeps the client from running frames
        // ahead of the worker. Once the signal has come the mark is cleared, so a second
        // BeginFrame without a present in between does not wait.
        if (m_PresentPending && m_Worker != nullptr && m_Worker->HasThread() && !IsRecordingList())
        {
            m_Worker->WaitForPresentSignal();
            m_PresentPending = false;
        }
        Record<kGfxCmd_BeginFrame>();
    }
    else if (m_Device != nullptr)
        m_Device->BeginFrame();
    // Only the direct client refreshes the key here; a threaded one keeps the key read when the
    // device was attached.
    if (m_Device != nullptr && !m_Threaded)
        m_DeviceKey = m_Device->GetDeviceKey();
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame without a BeginFrame is ignored, which also covers a frame that
    // HandleInvalidState closed and could not reopen.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    Forward<kGfxCmd_EndFrame>();
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrameOnSurface(nullptr);
}

void GfxDeviceClient::PresentFrameOnSurface(RenderSurface* surface)
{
    AsClientSurface(m_BackBufferColor)->usage = 0;
    AsClientSurface(m_BackBufferDepth)->usage = 0;
    if (!Writes<kGfxCmd_PresentFrame>())
    {
        if (m_Device == nullptr)
            return;
        if (surface != nullptr)
            m_Device->PresentFrameOnSurface(RealSurface(surface));
        else
            m_Device->PresentFrame();
        return;
    }
    // Read before the mark is set, so the command can say whether this is the first present since
    // BeginFrame last waited. Two presents in a row send true and then false, and the next
    // BeginFrame waits once for both.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    Begin<kGfxCmd_PresentFrame>();
    // The second unit says whether a surface pointer follows, and the reader must take the pointer
    // exactly when it is set.
    WriteUnits<kGfxCmd_PresentFrame>(!wasPending, surface != nullptr, m_PresentCount);
    if (surface != nullptr)
        WriteAligned<RenderSurface*>(Stream(), surface);
    Finish<kGfxCmd_PresentFrame>();
}

bool GfxDeviceClient::IsReadyToRender() const
{
    return m_Device == nullptr || m_Device->IsReadyToRender();
}

// Tries to bring back a lost device. Geometry jobs and an open frame are ended first, so that
// nothing is half done while the real device recovers, and ownership is taken so that the recovery
// runs on this thread.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsReadyToRender())
        return true;
    EndAllGeometryJobs();
    const bool wasInFrame = m_InsideFrame;
    if (wasInFrame)
        EndFrame();
    const bool recovered =
        m_Device != nullptr && WithOwnership([&] { return m_Device->HandleInvalidState(); });
    // The frame is reopened only after a recovery. Otherwise m_InsideFrame stays false and the
    // caller's EndFrame has no effect.
    if (wasInFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::ResetDynamicResources()
{
    // The comparison with this prevents endless recursion in case the client itself is returned as
    // the real device.
    if (GfxDevice* real = GetRealGfxDevice(); real != nullptr && real != this)
        real->ResetDynamicResources();
}

// ---- fences and ownership

int GfxDeviceClient::InsertCPUFence()
{
    if (!Writes<kGfxCmd_InsertCPUFence>())
        return 0;
    // The command carries no number: a fence is known by its place in the order of these commands.
    // The counter therefore goes up once per command written and not when the call is answered
    // with 0.
    Record<kGfxCmd_InsertCPUFence>();
    return int(++m_FenceCounter);
}

int GfxDeviceClient::GetNextCPUFence()
{
    // The number the next written fence will get, so it can be stored before the fence is
    // inserted.
    return m_Threaded ? int(m_FenceCounter + 1) : 0;
}

void GfxDeviceClient::WaitOnCPUFence(int fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps working when the counter wraps. With the counter at 7, fence 5
    // gives -2 and is waited for, while fence 8 gives 1 and is refused since it was not inserted
    // yet. Fence 0xFFFFFFFF with the counter at 1 gives -2 as well.
    if (int32_t(uint32_t(fence) - m_FenceCounter) < 1)
    {
        if (m_Worker != nullptr && m_Worker->HasThread())
            m_Worker->WaitForFence(fence);
        return;
    }
    ErrorString("CPU fence is invalid or very old!");
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Calls may nest; the first one does the handover and the others just count.
    if (++m_OwnershipDepth != 1)
        return;
    // The handover uses the ring even while a list is recorded, because it has to happen now and
    // not when the list is played.
    CommandStreamBuffer& ring = m_Levels[0].stream;
    WriteId(ring, kGfxCmd_ReleaseThreadOwnership);
    ring.PublishWritePosition();
    // After this wait the worker has worked off everything written before and has let go of the
    // device, so direct calls from here on come in the right order behind the queued ones.
    if (m_Worker != nullptr && m_Worker->HasThread() && (m_Flags & kGfxClientNoWorker) == 0)
        m_Worker->WaitForAcknowledgement();
    if (m_Device != nullptr)
        m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThread();
    // From now on Forwarding rows call the device directly. While a list is recorded they must
    // still go into the list, so forwarding stays on then.
    m_Forwarding = IsRecordingList();
}

// Reverses AcquireThreadOwnership step by step: this thread lets go of the device before the
// worker is told to take it, as both cannot hold it at once.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // An unmatched release is ignored and does not push the depth below 0. With two acquires, the
    // first release leaves depth 1 and returns here.
    if (m_OwnershipDepth <= 0 || --m_OwnershipDepth != 0)
        return;
    if (m_Device != nullptr)
        m_Device->ReleaseThreadOwnership();
    m_Forwarding = true;
    CommandStreamBuffer& ring = m_Levels[0].stream;
    WriteId(ring, kGfxCmd_AcquireThreadOwnership);
    ring.PublishWritePosition();
    if (m_Worker != nullptr && m_Worker->HasThread() && (m_Flags & kGfxClientNoWorker) == 0)
        m_Worker->WaitForAcknowledgement();
}

// ---- immediate mode

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const VertexChannelsInfo* channels)
{
    if (!Writes<kGfxCmd_ImmediateBegin>())
    {
        if (m_Device != nullptr)
            m_Device->ImmediateBegin(type, channels);
        return;
    }
    Begin<kGfxCmd_ImmediateBegin>();
    // The second unit tells the reader whether the channels follow, so a null pointer can be sent
    // without a block.
    WriteUnits<kGfxCmd_ImmediateBegin>(type, channels != nullptr ? 1u : 0u);
    if (channels != nullptr)
        Write(Stream(), *channels);
    Finish<kGfxCmd_ImmediateBegin>();
}

void GfxDeviceClient::ImmediateEnd()
{
    // The end of an immediate block is where its draw happens, so the bound targets are marked as
    // drawn to here.
    BeforeDrawCall();
    Forward<kGfxCmd_ImmediateEnd>();
}

// ---- read-backs

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!Writes<kGfxCmd_CaptureScreenshot>())
        return m_Device != nullptr && m_Device->CaptureScreenshot(left, bottom, width, height, rgba32);
    bool result = false;
    // The worker writes the pixels and the result through these pointers, so the row must wait,
    // and result starts as false in case nothing is written to it.
    Record<kGfxCmd_CaptureScreenshot>(left, bottom, width, height, rgba32, &result);
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                    int destX, int destY)
{
    if (!Writes<kGfxCmd_ReadbackImage>())
        return m_Device != nullptr &&
               m_Device->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    // The image itself is passed by address, so the caller must leave it alone until this returns.
    Record<kGfxCmd_ReadbackImage>(&image, left, bottom, width, height, destX, destY, &result);
    return result;
}

// Marks the bound surfaces as drawn to, which SetRenderTargets turns into 3 when they are unbound.
// It costs one test when tracking is off.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!IsUsageTrackingEnabled())
        return;
    for (RenderSurface* surface : m_ActiveColor)
        if (surface != nullptr)
            AsClientSurface(surface)->usage = 2;
    if (m_ActiveDepth != nullptr)
        AsClientSurface(m_ActiveDepth)->usage = 2;
}

// ---- statistics

void GfxDeviceClient::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    Forward<kGfxCmd_ResetFrameStats>();
}

void GfxDeviceClient::BeginStatsTiming()
{
    GfxDevice::BeginStatsTiming();
    AsClientSurface(m_BackBufferColor)->usage = 0;
    AsClientSurface(m_BackBufferDepth)->usage = 0;
    Forward<kGfxCmd_BeginStatsTiming>();
}

void GfxDeviceClient::EndStatsTiming()
{
    GfxDevice::EndStatsTiming();
    Forward<kGfxCmd_EndStatsTiming>();
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    Forward<kGfxCmd_SaveStats>();
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    Forward<kGfxCmd_RestoreStats>();
}

void GfxDeviceClient::EndStatsFrame()
{
    if (!Writes<kGfxCmd_EndStatsFrame>())
    {
        if (m_Device != nullptr)
            m_Device->GetFrameStats().CopyCountersTo(m_Stats);
        return;
    }
    // Fetched before the command is written, so the counters come from what the worker had
    // gathered by then and do not yet reflect this EndStatsFrame.
    if (m_Worker != nullptr)
        m_Worker->GetStatistics(m_Stats);
    Record<kGfxCmd_EndStatsFrame>();
}

void GfxDeviceClient::SetDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetDepthBias(bias, slopeBias);
    Forward<kGfxCmd_SetDepthBias>(bias, slopeBias);
}

// ---- names

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!Writes<kGfxCmd_SetTextureName>())
    {
        if (m_Device != nullptr)
            m_Device->SetTextureName(texture, name);
        return;
    }
    WriteName<kGfxCmd_SetTextureName>(texture, name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurface* surface, const char* name)
{
    if (!Writes<kGfxCmd_SetRenderSurfaceName>())
    {
        if (m_Device != nullptr)
            m_Device->SetRenderSurfaceName(RealSurface(surface), name);
        return;
    }
    WriteName<kGfxCmd_SetRenderSurfaceName>(surface, name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!Writes<kGfxCmd_SetBufferName>())
    {
        if (m_Device != nullptr)
            m_Device->SetBufferName(RealBuffer(buffer), name);
        return;
    }
    WriteName<kGfxCmd_SetBufferName>(buffer, name);
}

// The program is passed on unchanged in both modes, because CreateGpuProgram hands out the
// device's own object and no client record that would need translating.
void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!Writes<kGfxCmd_SetGpuProgramName>())
    {
        if (m_Device != nullptr)
            m_Device->SetGpuProgramName(program, name);
        return;
    }
    WriteName<kGfxCmd_SetGpuProgramName>(program, name);
}

void GfxDeviceClient::WakeRenderThread()
{
    // Wakes a sleeping worker without publishing anything new.
    if (m_Threaded)
        m_Levels[0].stream.PublishWritePosition();
}

RenderTextureFormat GfxDeviceClient::GetDefaultRenderTextureFormat() const
{
    return m_Device != nullptr ? m_Device->GetDefaultRenderTextureFormat()
                               : GfxDevice::GetDefaultRenderTextureFormat();
}

RenderTextureFormat GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const
{
    return m_Device != nullptr ? m_Device->GetDefaultHDRRenderTextureFormat()
                               : GfxDevice::GetDefaultHDRRenderTextureFormat();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    if (m_Device == nullptr)
        return nullptr;
    // Ownership is given back before the caller sees the pointer, so it protects the question and
    // not the later use of the answer.
    return WithOwnership([&] { return m_Device->GetNativeGfxDevice(); });
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_Device == nullptr)
        return 0;
    // The handover also makes the worker finish the uploads queued before, so a texture just sent
    // has its native object when it is asked for.
    return WithOwnership([&] { return m_Device->GetNativeTexturePointer(texture); });
}

// ---- compute: commands of the forwarding group; program cells and the
// caller's constant-buffer handles carry the device objects the worker makes.

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (!Writes<kGfxCmd_SetComputeBufferData>())
    {
        if (m_Device != nullptr)
            m_Device->SetComputeBufferData(buffer, data, size);
        return;
    }
    Begin<kGfxCmd_SetComputeBufferData>();
    WriteUnits<kGfxCmd_SetComputeBufferData>(buffer, size);
    // The size unit goes first, as the reader must know how many bytes to gather from the chunks.
    WriteChunked(Stream(), data, uint64_t(size));
    Finish<kGfxCmd_SetComputeBufferData>();
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (Writes<kGfxCmd_GetComputeBufferData>())
        Record<kGfxCmd_GetComputeBufferData>(buffer, size, destination);
    else if (m_Device != nullptr)
        m_Device->GetComputeBufferData(buffer, destination, size);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    m_RandomWriteBound = true;
    Forward<kGfxCmd_SetRandomWriteTargetTexture>(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_RandomWriteBound = true;
    Forward<kGfxCmd_SetRandomWriteTargetBuffer>(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteBound = false;
    Forward<kGfxCmd_ClearRandomWriteTargets>();
}

bool GfxDeviceClient::HasRandomWriteTargets() const
{
    // The mark is set by either kind of target and stays until ClearRandomWriteTargets, even if
    // the targets set were empty ones.
    return GetGraphicsCapabilities().hasComputeShaders && m_RandomWriteBound;
}

ComputeProgramHandle* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // The cell is the handle the caller gets at once; the device's program is stored in it when it
    // has been made.
    auto* cell = TavroNew<ClientComputeProgram>(kMemGfxThread);
    if (Writes<kGfxCmd_CreateComputeProgram>())
    {
        Begin<kGfxCmd_CreateComputeProgram>();
        WriteUnits<kGfxCmd_CreateComputeProgram>(static_cast<ComputeProgramHandle*>(cell), size);
        WriteChunked(Stream(), code, uint64_t(size));
        Finish<kGfxCmd_CreateComputeProgram>();
    }
    else if (m_Device != nullptr)
        cell->device = m_Device->CreateComputeProgram(code, size);
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle*& program)
{
    if (program == nullptr)
        return;
    auto* cell = static_cast<ClientComputeProgram*>(program);
    // The caller's handle is cleared on both paths right away, so it cannot be used again while
    // the worker still has the cell.
    program = nullptr;
    if (Writes<kGfxCmd_DestroyComputeProgram>())
    {
        // The worker frees the cell once its program is gone.
        Record<kGfxCmd_DestroyComputeProgram>(static_cast<ComputeProgramHandle*>(cell));
        return;
    }
    if (m_Device != nullptr && cell->device != nullptr)
        m_Device->DestroyComputeProgram(cell->device);
    TavroDelete(cell, kMemGfxThread);
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle* program, ComputeKernel& kernel,
                                                     ComputeConstantBufferList& constantBuffers,
                                                     ComputeResourceList& resources, bool preResolved)
{
    if (program == nullptr)
        return;
    Forward<kGfxCmd_ResolveComputeProgramResources>(program, kernel, constantBuffers, resources, preResolved);
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const int* sizes,
                                                   ConstantBufferHandle* outBuffers)
{
    if (count <= 0 || sizes == nullptr || outBuffers == nullptr)
        return;
    if (!Writes<kGfxCmd_CreateComputeConstantBuffers>())
    {
        if (m_Device != nullptr)
            m_Device->CreateComputeConstantBuffers(count, sizes, outBuffers);
        return;
    }
    // The caller's handles are the cells the worker fills; they stay the
    // caller's for as long as the buffers live.
    Begin<kGfxCmd_CreateComputeConstantBuffers>();
    WriteUnits<kGfxCmd_CreateComputeConstantBuffers>(uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        WriteAligned<ConstantBufferHandle*>(Stream(), &outBuffers[i]);
        Write<int32_t>(Stream(), sizes[i]);
    }
    Finish<kGfxCmd_CreateComputeConstantBuffers>();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers)
{
    if (count <= 0 || buffers == nullptr)
        return;
    if (!Writes<kGfxCmd_DestroyComputeConstantBuffers>())
    {
        if (m_Device != nullptr)
            m_Device->DestroyComputeConstantBuffers(count, buffers);
        return;
    }
    Begin<kGfxCmd_DestroyComputeConstantBuffers>();
    WriteUnits<kGfxCmd_DestroyComputeConstantBuffers>(uint32_t(count));
    // The addresses of the handles travel and not their values, because the worker may not have
    // filled them yet when this is written. The array must therefore stay in place until the
    // command has run.
    for (int i = 0; i < count; ++i)
        WriteAligned<ConstantBufferHandle*>(Stream(), &buffers[i]);
    Finish<kGfxCmd_DestroyComputeConstantBuffers>();
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // Buffer 0 stands for none and costs no command.
    if (buffer != 0)
        Forward<kGfxCmd_DestroyComputeBuffer>(buffer);
}

void GfxDeviceClient::UpdateComputeConstantBufferData(int count, ConstantBufferHandle* buffers,
                                                      uint32_t dirtyMask, size_t size, const uint8_t* data,
                                                      const int* sizes, const int* offsets,
                                                      const int* bindPoints)
{
    if (count <= 0 || buffers == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    if (!Writes<kGfxCmd_UpdateComputeConstantBufferData>())
    {
        if (m_Device != nullptr)
            m_Device->UpdateComputeConstantBufferData(count, buffers, dirtyMask, size, data, sizes, offsets,
                                                      bindPoints);
        return;
    }
    Begin<kGfxCmd_UpdateComputeConstantBufferData>();
    WriteUnits<kGfxCmd_UpdateComputeConstantBufferData>(uint32_t(count), dirtyMask);
    // The four values of one buffer lie together, unlike in the parameters, where each kind has an
    // array of its own. The reader takes the handle, size, offset and bind point in this order.
    for (int i = 0; i < count; ++i)
    {
        WriteAligned<ConstantBufferHandle*>(Stream(), &buffers[i]);
        Write<uint32_t>(Stream(), uint32_t(sizes[i]));
        Write<uint32_t>(Stream(), uint32_t(offsets[i]));
        Write<uint32_t>(Stream(), uint32_t(bindPoints[i]));
    }
    // The data is one block shared by all the buffers, with its size as a unit of its own in
    // front.
    WriteAligned<uint64_t>(Stream(), uint64_t(size));
    WriteChunked(Stream(), data, uint64_t(size));
    Finish<kGfxCmd_UpdateComputeConstantBufferData>();
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& resources)
{
    if (!Writes<kGfxCmd_UpdateComputeResources>())
    {
        if (m_Device != nullptr)
            m_Device->UpdateComputeResources(resources);
        return;
    }
    // Every value is a unit of its own. This build's bindings carry four
    // values each (textures with their dimension and sampler, buffers and
    // outputs with their counters); it has no separate samplers.
    Begin<kGfxCmd_UpdateComputeResources>();
    // Each list starts with its count. One texture, two buffers and no outputs make 1 + 4 for the
    // textures, 1 for the samplers, 1 + 8 for the buffers and 1 for the outputs, 16 units in all.
    Write<uint32_t>(Stream(), uint32_t(resources.textureCount));
    for (int i = 0; i < resources.textureCount; ++i)
    {
        const ComputeTextureBinding& texture = resources.textures[i];
        Write<uint32_t>(Stream(), uint32_t(texture.texture));
        Write<int32_t>(Stream(), texture.unit);
        Write<int32_t>(Stream(), texture.dimension);
        Write<int32_t>(Stream(), texture.samplerKind);
    }
    // The number of separate samplers, which the stream's format has a place for and which has to
    // be written even though it is 0.
    Write<uint32_t>(Stream(), 0u);
    const ComputeBufferBinding* lists[2] = {resources.buffers, resources.outputs};
    const int counts[2] = {resources.bufferCount, resources.outputCount};
    // Buffers and outputs have the same form, so one loop writes both, buffers first.
    for (int list = 0; list < 2; ++list)
    {
        Write<uint32_t>(Stream(), uint32_t(counts[list]));
        for (int i = 0; i < counts[list]; ++i)
        {
            const ComputeBufferBinding& binding = lists[list][i];
            Write<int32_t>(Stream(), binding.resource);
            Write<uint32_t>(Stream(), binding.binding);
            Write<int32_t>(Stream(), binding.counterBinding);
            Write<int32_t>(Stream(), binding.counterOffset);
        }
    }
    Finish<kGfxCmd_UpdateComputeResources>();
}

void GfxDeviceClient::ResetComputeProgram(ComputeProgramHandle* program)
{
    if (program != nullptr)
        Forward<kGfxCmd_ResetComputeProgram>(program);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z)
{
    if (program != nullptr)
        Forward<kGfxCmd_DispatchComputeProgram>(program, x, y, z);
}

bool GfxDeviceClient::IsTimerQuerySupported() const
{
    return m_Device != nullptr ? m_Device->IsTimerQuerySupported() : GfxDevice::IsTimerQuerySupported();
}

bool GfxDeviceClient::WaitForAsyncUpload(const AsyncUploadRequest* request, int seenCompletions,
                                         int bufferSizeMB)
{
    if (!Writes<kGfxCmd_WaitForAsyncUpload>())
        return m_Device != nullptr && m_Device->WaitForAsyncUpload(request, seenCompletions, bufferSizeMB);
    if (request == nullptr)
        return false;
    // On this path true means that the wait was queued, and the request has to live until the
    // worker has handled it. The units go in the row's order, not in that of the parameters.
    Record<kGfxCmd_WaitForAsyncUpload>(seenCompletions, request, bufferSizeMB, 0u);
    return true;
}

void GfxDeviceClient::CopyBuiltinParamsFrom(const GfxDevice& other)
{
    GfxDevice::CopyBuiltinParamsFrom(other);
    // The active targets are not taken over from the other device: they are forgotten, so that no
    // usage marks go to surfaces that are not bound here.
    for (RenderSurface*& surface : m_ActiveColor)
        surface = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveCount = 0;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return TavroNew<ThreadedDynamicVBO>(kMemGfxDevice, *this);
}

// ---- recording

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth >= 1)
    {
        // Two level records exist: a nested recording would overwrite the one
        // in progress.
        ErrorString("A display list is already being recorded");
        return false;
    }
    // Taken before m_CurrentLevel is moved, since the new level copies from it.
    RecordingLevel& below = *m_CurrentLevel;
    ++m_RecordingDepth;
    m_IsRecording = true;
    RecordingLevel& level = m_Levels[m_RecordingDepth];
    // The recording starts with the stages active at this moment, so IsShaderStageActive keeps its
    // answer. shadersSet starts as false and thus tells whether the list itself sets shaders.
    std::memcpy(level.stageActive, below.stageActive, sizeof(level.stageActive));
    level.shadersSet = false;
    level.userStencilBits = 0;
    m_CurrentLevel = &level;
    m_CurrentStream = &level.stream;
    // While a list is recorded, Forwarding commands are written even by an unthreaded client or by
    // a thread that owns the device.
    m_Forwarding = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties)
{
    if (m_RecordingDepth == 0)
    {
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    RecordingLevel& level = *m_CurrentLevel;
    // The end mark has to be in the stream before its buffer and length are handed to the list
    // below.
    WriteId(level.stream, kGfxCmd_DisplayListEnd);
    // Read before Reset, which clears the flag.
    const bool notReplayable = level.notReplayable;
    auto* list = TavroNew<ThreadedDisplayList>(kMemGfxDevice, level.stream.GetBuffer(),
                                               level.stream.GetWritePosition(), level);
    level.Reset();
    // The level below is made current before the list is called, so that whatever the call writes
    // goes there and not into the level just emptied.
    --m_RecordingDepth;
    m_IsRecording = m_RecordingDepth > 0;
    // Restores what held before the recording: an unthreaded client and one that owns the device
    // go back to direct calls, while a threaded client without ownership keeps forwarding.
    m_Forwarding = m_RecordingDepth > 0 || (m_Threaded && m_OwnershipDepth == 0);
    m_CurrentLevel = &m_Levels[m_RecordingDepth];
    m_CurrentStream = &m_CurrentLevel->stream;
    // Recording does not execute anything, so the list is called once here for its commands to
    // take effect. This also happens for a list that cannot be replayed.
    list->Call(properties);
    if (notReplayable)
    {
        // A list that must not be replayed has done its work with the one call. The caller gets
        // null and false, and has to issue the commands again next time.
        ThreadSharedObject::Release(list, kMemGfxDevice);
        list = nullptr;
    }
    if (outList != nullptr)
        *outList = list;
    else if (list != nullptr)
        ThreadSharedObject::Release(list, kMemGfxDevice);
    return list != nullptr;
}

// Puts back the stage flags of the current level and nothing else; shadersSet and the stencil bits
// stay as they are.
void GfxDeviceClient::RestoreLevelState(const bool stageActive[kShaderStageCount])
{
    std::memcpy(m_CurrentLevel->stageActive, stageActive, sizeof(m_CurrentLevel->stageActive));
}

GfxDeviceClient* CurrentGfxDeviceClient()
{
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    // The mode is tested first, so that without a client no cast is tried. The result is null when
    // there is no current device or it is not a client.
    return device != nullptr && GetGfxThreadingMode() != 0 ? dynamic_cast<GfxDeviceClient*>(device) : nullptr;
}
