// Command buffers, their completion (at commit or on the "GPU" thread) and
// the render and blit encoders that fill them.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/metal/MetalInternal.h"

using namespace metal_standin;

namespace
{
// Gives back the references that Hold took, one for each entry. Complete calls this when the work
// is done, and the destructor calls it for a buffer that was never committed. Clearing the list
// makes a second call do nothing.
void ReleaseResources(MetalCommandBuffer* buffer)
{
    for (const MetalObject* object : buffer->resources)
        MetalRelease(const_cast<MetalObject*>(object));
    buffer->resources.clear();
}

// The "GPU": committed buffers complete in commit order, at commit or on
// its own thread, which lets a test keep frames in flight.
struct Gpu
{
    // Guards the queue, the flags, the serial numbers and the change of a buffer's status to
    // committed or completed. It is not held while completion handlers run, so a handler may
    // commit another buffer without blocking on the same mutex.
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<MetalCommandBuffer*> pending;
    std::thread thread;
    bool threadOn = false;
    bool hold = false;
    bool stop = false;
    // True from the moment the thread takes a buffer off pending until Complete has returned.
    // Without it MetalGpuFinish would see an empty queue and return while the last buffer's
    // handlers were still running.
    bool busy = false;
    // While hold is set, buffers with a serial up to this value may still complete. Serials start
    // at 1, so 0 lets none through. With 1 and 2 committed, setting the hold makes this 2; buffer
    // 3 then stays pending until a wait or a finish raises the value or the hold is cleared.
    uint64_t releaseThrough = 0;
    uint64_t nextSerial = 1;

    // A std::thread destroyed while still joinable terminates the program, so the thread is
    // drained and joined first.
    ~Gpu() { Stop(); }

    // Finishes one committed buffer, on the committing thread or on the GPU thread. The caller
    // must not hold the lock, since it is taken here. Handlers run first and the held resources go
    // next, so a thread that sees the completed status knows that both are over.
    void Complete(MetalCommandBuffer* buffer)
    {
        for (auto& handler : buffer->completedHandlers)
            handler(buffer);
        buffer->completedHandlers.clear();
        ReleaseResources(buffer);
        {
            // A waiter tests the status under this lock. Storing it without the lock could fall
            // between the waiter's test and its sleep, and the wake-up would be lost.
            std::lock_guard<std::mutex> guard(lock);
            buffer->status.store(kMTLCommandBufferStatusCompleted, std::memory_order_release);
        }
        done.notify_all();
        // Drops the reference that MetalCommandBufferCommit took. It may be the last one, so the
        // buffer must not be touched after this.
        MetalRelease(buffer);
    }

    // The thread's loop: sleep until the front buffer may go, take it off the queue, complete it
    // with the lock released, and start again. Testing the front alone is enough because serials
    // rise along the queue.
    void Run()
    {
        std::unique_lock<std::mutex> guard(lock);
        while (true)
        {
            wake.wait(guard,
                      [&] {
                          return stop ||
                                 (!pending.empty() && (!hold || pending.front()->serial <= releaseThrough));
                      });
            // Stopping ends the loop only once the queue is empty, so buffers already queued still
            // complete and their handlers still run.
            if (pending.empty() && stop)
                return;
            if (pending.empty() || (hold && pending.front()->serial > releaseThrough))
            {
                if (stop)
                    hold = false; // stopping drains whatever is left
                continue;
            }
            MetalCommandBuffer* buffer = pending.front();
            pending.pop_front();
            busy = true;
            guard.unlock();
            Complete(buffer);
            guard.lock();
            busy = false;
            // Complete has already notified, but busy was still true at that point. This second
            // notification is what lets MetalGpuFinish see an idle thread.
            done.notify_all();
        }
    }

    // Does nothing when the thread is already on. The new thread needs the lock that is held here,
    // so it cannot look at the flags before they are set.
    void Start()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (threadOn)
            return;
        threadOn = true;
        stop = false;
        thread = std::thread([this] { Run(); });
    }

    // Drains the queue and joins the thread. With no thread on it returns at once, so the
    // destructor may follow an explicit stop.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!threadOn)
                return;
            stop = true;
            hold = false;
        }
        wake.notify_all();
        // Joined with the lock released: Run needs the lock to take the remaining buffers, so
        // holding it here would deadlock.
        thread.join();
        std::lock_guard<std::mutex> guard(lock);
        threadOn = false;
    }
};
Gpu g_Gpu;

// Keeps an object an encoder was given alive with the command buffer.
inline void Hold(MetalCommandBuffer* buffer, const MetalObject* object)
{
    // Draw after draw binds the same constant buffer: it is held once.
    if (object == nullptr || (!buffer->resources.empty() && buffer->resources.back() == object))
        return;
    // Only the latest entry is compared, so binding A, B, A holds A twice. That stays balanced
    // because ReleaseResources gives back one reference for each entry.
    MetalRetain(const_cast<MetalObject*>(object));
    buffer->resources.push_back(object);
}

// Tells MetalBlitEncoderGenerateMipmaps which formats keep one channel in each byte, so that
// texels can be averaged byte by byte. With wider or packed channels a carry between bytes would
// be lost, so the other formats are not averaged.
bool ByteChannels(uint32_t format)
{
    switch (format)
    {
    case kMTLPixelFormatA8Unorm:
    case kMTLPixelFormatR8Unorm:
    case kMTLPixelFormatR8Unorm_sRGB:
    case kMTLPixelFormatRGBA8Unorm:
    case kMTLPixelFormatRGBA8Unorm_sRGB:
    case kMTLPixelFormatBGRA8Unorm:
    case kMTLPixelFormatBGRA8Unorm_sRGB:
        return true;
    default:
        return false;
    }
}

// The gate of the render encoder calls: on a null or ended encoder it logs the name of the refused
// call and returns false, and the caller leaves without changing any state.
bool RenderEncoderUsable(const MetalRenderCommandEncoder* encoder, const char* call)
{
    if (encoder != nullptr && !encoder->ended)
        return true;
    METAL_LOG("%s refused: no open encoder", call);
    return false;
}

// A pass attachment's texture at its level and slice, and its size there.
bool AttachmentSize(const MetalRenderPassAttachmentDescriptor& a, uint32_t& width, uint32_t& height)
{
    // A null image means the attachment names a level or slice that cannot be used, so the size is
    // asked for only after this test.
    if (Image(a.texture, a.level, a.slice) == nullptr)
        return false;
    width = LevelWidth(a.texture, a.level);
    height = LevelHeight(a.texture, a.level);
    return true;
}
} // namespace

// Matters for a buffer dropped before its commit, which still holds what its encoders were given.
// After completion the list is already empty.
MetalCommandBuffer::~MetalCommandBuffer()
{
    ReleaseResources(this);
}

MetalCommandBuffer* MetalCommandQueueCommandBuffer(MetalCommandQueue* queue)
{
    if (queue == nullptr)
        return nullptr;
    METAL_LOG("command buffer");
    MetalCommandBuffer* buffer = Make<MetalCommandBuffer>();
    buffer->queue = queue;
    return buffer;
}

void MetalCommandBufferPresentDrawable(MetalCommandBuffer* buffer, MetalDrawable* drawable)
{
    if (buffer == nullptr || drawable == nullptr)
        return;
    // Presenting only counts here; the commit log line reports the total.
    ++buffer->presents;
    MetalTexture* texture = MetalDrawableGetTexture(drawable);
    METAL_LOG("present drawable %ux%u", texture->descriptor.width, texture->descriptor.height);
}

void MetalCommandBufferAddCompletedHandler(MetalCommandBuffer* buffer,
                                           std::function<void(MetalCommandBuffer*)> handler)
{
    // Handlers are taken only before the commit. After it, Complete may be walking the list on the
    // GPU thread without a lock, and a handler added behind it would never run.
    if (buffer == nullptr || buffer->status.load() != kMTLCommandBufferStatusNotEnqueued)
    {
        METAL_LOG("addCompletedHandler refused: buffer already committed");
        return;
    }
    buffer->completedHandlers.push_back(std::move(handler));
}

// A buffer is committed once and with no encoder open. From then on new encoders and handlers are
// refused as well, because those calls test for the same not-enqueued status.
void MetalCommandBufferCommit(MetalCommandBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->status.load() != kMTLCommandBufferStatusNotEnqueued || buffer->encoderOpen)
    {
        METAL_LOG("commit refused: %s", buffer->encoderOpen ? "an encoder is open" : "already committed");
        return;
    }
    METAL_LOG("commit (%d presents)", buffer->presents);
    MetalRetain(buffer); // the GPU's, until completion
    bool inline_ = false;
    {
        std::lock_guard<std::mutex> guard(g_Gpu.lock);
        // Numbering and queueing under one lock keeps the serials in queue order, which Run and
        // the hold rely on.
        buffer->serial = g_Gpu.nextSerial++;
        buffer->status.store(kMTLCommandBufferStatusCommitted);
        if (g_Gpu.threadOn)
            g_Gpu.pending.push_back(buffer);
        else
            inline_ = true;
    }
    // Without the thread the buffer completes before commit returns, even under a hold. The lock
    // is already released at this point because Complete takes it, and a std::mutex cannot be
    // locked twice by one thread.
    if (inline_)
        g_Gpu.Complete(buffer);
    else
        g_Gpu.wake.notify_all();
}

// Blocks until the buffer's handlers have run and its status is completed. A buffer that was not
// committed has nothing to complete it, so it is refused instead of waited for.
void MetalCommandBufferWaitUntilCompleted(MetalCommandBuffer* buffer)
{
    if (buffer == nullptr || buffer->status.load() == kMTLCommandBufferStatusNotEnqueued)
    {
        METAL_LOG("waitUntilCompleted refused: not committed");
        return;
    }
    METAL_LOG("waitUntilCompleted");
    std::unique_lock<std::mutex> guard(g_Gpu.lock);
    // A wait gets through a hold: it lets this buffer and those before it go, since they complete
    // in order. Taking the larger value keeps a wait on an old buffer from pulling the limit back,
    // as when 5 is allowed and buffer 3 is waited for.
    g_Gpu.releaseThrough = std::max(g_Gpu.releaseThrough, buffer->serial);
    g_Gpu.wake.notify_all();
    g_Gpu.done.wait(guard, [&] { return buffer->status.load() == kMTLCommandBufferStatusCompleted; });
}

// Switching the thread off returns once the queue is drained; later commits then complete inline
// on the caller's thread.
void MetalSetGpuThread(bool on)
{
    if (on)
        g_Gpu.Start();
    else
        g_Gpu.Stop();
}

// Setting the hold stops buffers committed from now on, and clearing it frees the whole queue. It
// acts only on buffers queued for the thread.
void MetalGpuHold(bool hold)
{
    {
        std::lock_guard<std::mutex> guard(g_Gpu.lock);
        g_Gpu.hold = hold;
        if (hold)
            g_Gpu.releaseThrough = g_Gpu.nextSerial - 1; // what is committed already may go
    }
    g_Gpu.wake.notify_all();
}

// Waits for the GPU thread to run dry and go idle, passing through a hold for what is committed so
// far. Without the thread nothing is queued, so it returns at once.
void MetalGpuFinish()
{
    std::unique_lock<std::mutex> guard(g_Gpu.lock);
    // What is committed now; a buffer committed after the finish stays held,
    // however long the GPU thread takes to wake.
    g_Gpu.releaseThrough = std::max(g_Gpu.releaseThrough, g_Gpu.nextSerial - 1);
    g_Gpu.wake.notify_all();
    g_Gpu.done.wait(guard, [&] { return g_Gpu.pending.empty() && !g_Gpu.busy; });
}

// Gives back the texture references taken when the encoder was made, through the encoder's own
// copy of the pass.
MetalRenderCommandEncoder::~MetalRenderCommandEncoder()
{
    for (MetalRenderPassAttachmentDescriptor& a : pass.colorAttachments)
    {
        MetalRelease(a.texture);
        MetalRelease(a.resolveTexture);
    }
    MetalRelease(pass.depthAttachment.texture);
    MetalRelease(pass.stencilAttachment.texture);
}

// Checks everything before it changes anything, so a refusal returns null with no texture cleared
// and the buffer as it was.
MetalRenderCommandEncoder* MetalCommandBufferRenderCommandEncoder(MetalCommandBuffer* buffer,
                                                                  const MetalRenderPassDescriptor& pass)
{
    if (buffer == nullptr || buffer->encoderOpen ||
        buffer->status.load() != kMTLCommandBufferStatusNotEnqueued)
    {
        METAL_LOG("render encoder refused: %s", buffer == nullptr     ? "no buffer"
                                                : buffer->encoderOpen ? "an encoder is open"
                                                                      : "buffer committed");
        return nullptr;
    }
    // Every attachment must exist at its level and slice and share one size.
    uint32_t width = 0, height = 0;
    bool any = false, agree = true;
    // Folds one attachment into the common size, skipping unused ones. The first sets width and
    // height and the later ones must match: a 1280 x 720 colour texture with a 640 x 360 depth
    // texture clears agree, and the pass is refused. Resolve textures are not looked at until
    // endEncoding.
    auto check = [&](const MetalRenderPassAttachmentDescriptor& a)
    {
        if (a.texture == nullptr)
            return;
        uint32_t w = 0, h = 0;
        if (!AttachmentSize(a, w, h))
        {
            agree = false;
            return;
        }
        if (any && (w != width || h != height))
            agree = false;
        width = w;
        height = h;
        any = true;
    };
    for (const MetalRenderPassAttachmentDescriptor& a : pass.colorAttachments)
        check(a);
    check(pass.depthAttachment);
    check(pass.stencilAttachment);
    if (!any || !agree)
    {
        METAL_LOG("render encoder refused: %s", any ? "attachments disagree" : "no attachments");
        return nullptr;
    }

    MetalRenderCommandEncoder* encoder = Make<MetalRenderCommandEncoder>();
    // A plain pointer with no retain, so the caller must keep the command buffer alive for as long
    // as it uses the encoder.
    encoder->commandBuffer = buffer;
    // The copy lets the caller reuse its descriptor. The code below retains the textures of this
    // copy, so the destructor releases exactly the same ones.
    encoder->pass = pass;
    encoder->targetWidth = width;
    encoder->targetHeight = height;
    // Viewport and scissor cover the whole target until the caller sets something else.
    encoder->state.viewport = MetalViewport{0, 0, double(width), double(height), 0, 1};
    encoder->state.scissor = MetalScissorRect{0, 0, width, height};
    // Blocks the commit and any further encoder on this buffer until endEncoding clears it.
    buffer->encoderOpen = true;
    for (int i = 0; i < MetalRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        MetalRenderPassAttachmentDescriptor& a = encoder->pass.colorAttachments[i];
        MetalRetain(a.texture);
        MetalRetain(a.resolveTexture);
        // Clears are applied when the encoder is made and not when the buffer completes. With
        // another load action nothing here touches the texture's contents.
        if (a.texture != nullptr && a.loadAction == kMTLLoadActionClear)
            FillClear(a.texture, a.level, a.slice, a.clearColor, 1.0, 0);
    }
    MetalRenderPassAttachmentDescriptor& depth = encoder->pass.depthAttachment;
    MetalRenderPassAttachmentDescriptor& stencil = encoder->pass.stencilAttachment;
    MetalRetain(depth.texture);
    MetalRetain(stencil.texture);
    if (depth.texture != nullptr && depth.loadAction == kMTLLoadActionClear)
        FillClear(depth.texture, depth.level, depth.slice, MetalClearColor{}, depth.clearDepth, 0);
    if (stencil.texture != nullptr && stencil.loadAction == kMTLLoadActionClear)
        FillClear(stencil.texture, stencil.level, stencil.slice, MetalClearColor{}, 0.0,
                  stencil.clearStencil);
    const MetalRenderPassAttachmentDescriptor& c0 = pass.colorAttachments[0];
    METAL_LOG("render encoder %ux%u color0 load %u store %u depth load %u store %u", width, height,
              c0.loadAction, c0.storeAction, depth.loadAction, depth.storeAction);
    return encoder;
}

// Like the other state setters, this changes what the encoder will use next. A draw's record is a
// copy of encoder->state, so a later set does not alter draws already recorded.
void MetalRenderEncoderSetViewport(MetalRenderCommandEncoder* encoder, const MetalViewport& v)
{
    if (!RenderEncoderUsable(encoder, "setViewport"))
        return;
    encoder->state.viewport = v;
    METAL_LOG("setViewport {%g, %g, %g, %g, %g, %g}", v.originX, v.originY, v.width, v.height, v.znear,
              v.zfar);
}

void MetalRenderEncoderSetScissorRect(MetalRenderCommandEncoder* encoder, const MetalScissorRect& r)
{
    if (!RenderEncoderUsable(encoder, "setScissorRect"))
        return;
    // The sums are made in 64 bits: x = 4294967295 with width 2 would wrap to 1 in 32 bits and
    // pass. A rectangle that ends exactly on the target's edge is accepted, and a refused one
    // leaves the previous scissor in place.
    if (uint64_t(r.x) + r.width > encoder->targetWidth || uint64_t(r.y) + r.height > encoder->targetHeight)
    {
        METAL_LOG("setScissorRect refused: {%u, %u, %u, %u} outside %ux%u", r.x, r.y, r.width, r.height,
                  encoder->targetWidth, encoder->targetHeight);
        return;
    }
    encoder->state.scissor = r;
    METAL_LOG("setScissorRect {%u, %u, %u, %u}", r.x, r.y, r.width, r.height);
}

void MetalRenderEncoderSetRenderPipelineState(MetalRenderCommandEncoder* encoder,
                                              const MetalRenderPipelineState* state)
{
    if (!RenderEncoderUsable(encoder, "setRenderPipelineState"))
        return;
    encoder->state.pipeline = state;
    // encoder->state has only a bare pointer, so this reference keeps the pipeline alive until the
    // buffer completes. Null is accepted and not held, but draws are then refused until a pipeline
    // is set.
    Hold(encoder->commandBuffer, state);
    METAL_LOG("setRenderPipelineState '%s'", state != nullptr ? state->descriptor.label.c_str() : "(null)");
}

void MetalRenderEncoderSetDepthStencilState(MetalRenderCommandEncoder* encoder,
                                            const MetalDepthStencilState* state)
{
    if (!RenderEncoderUsable(encoder, "setDepthStencilState"))
        return;
    encoder->state.depthStencil = state;
    Hold(encoder->commandBuffer, state);
    METAL_LOG("setDepthStencilState '%s'", state != nullptr ? state->descriptor.label.c_str() : "(null)");
}

void MetalRenderEncoderSetStencilReferenceValue(MetalRenderCommandEncoder* encoder, uint32_t value)
{
    if (!RenderEncoderUsable(encoder, "setStencilReferenceValue"))
        return;
    encoder->state.stencilReference = value;
    METAL_LOG("setStencilReferenceValue %u", value);
}

void MetalRenderEncoderSetCullMode(MetalRenderCommandEncoder* encoder, uint32_t mode)
{
    if (!RenderEncoderUsable(encoder, "setCullMode"))
        return;
    encoder->state.cullMode = mode;
    METAL_LOG("setCullMode %u", mode);
}

void MetalRenderEncoderSetFrontFacingWinding(MetalRenderCommandEncoder* encoder, uint32_t winding)
{
    if (!RenderEncoderUsable(encoder, "setFrontFacingWinding"))
        return;
    encoder->state.winding = winding;
    METAL_LOG("setFrontFacingWinding %u", winding);
}

void MetalRenderEncoderSetDepthBias(MetalRenderCommandEncoder* encoder, float bias, float slope, float clamp)
{
    if (!RenderEncoderUsable(encoder, "setDepthBias"))
        return;
    METAL_LOG("setDepthBias %g slope %g clamp %g", double(bias), double(slope), double(clamp));
}

void MetalRenderEncoderSetTriangleFillMode(MetalRenderCommandEncoder* encoder, uint32_t mode)
{
    if (!RenderEncoderUsable(encoder, "setTriangleFillMode"))
        return;
    encoder->state.fillMode = mode;
    METAL_LOG("setTriangleFillMode %u", mode);
}

namespace
{
// Every draw binds its constants through here, twice.
template <bool Vertex>
inline void SetBuffer(MetalRenderCommandEncoder* encoder, const MetalBuffer* buffer, size_t offset,
                      uint32_t index)
{
    const char* call = Vertex ? "setVertexBuffer" : "setFragmentBuffer";
    // The test is written out so that the usual path makes no call; RenderEncoderUsable is reached
    // only to log the refusal.
    if (encoder == nullptr || encoder->ended)
    {
        RenderEncoderUsable(encoder, call);
        return;
    }
    // A null buffer empties the slot, and its offset is not checked. Otherwise the offset must lie
    // inside the buffer: 256 bytes allow 0 to 255, and an empty buffer cannot be bound at all.
    if (index >= 31 || (buffer != nullptr && offset >= buffer->bytes.size()))
    {
        METAL_LOG("%s refused: offset %zu index %u", call, offset, index);
        return;
    }
    Hold(encoder->commandBuffer, buffer);
    // An index from kBufferSlots up to 30 is accepted and its buffer held, but it does not enter
    // the state and so does not show in a draw's record.
    if (index < uint32_t(MetalDrawRecord::kBufferSlots))
    {
        (Vertex ? encoder->state.vertexBuffers : encoder->state.fragmentBuffers)[index] = buffer;
        (Vertex ? encoder->state.vertexOffsets : encoder->state.fragmentOffsets)[index] = offset;
        (Vertex ? encoder->vertexBufferLengths : encoder->fragmentBufferLengths)[index] =
            buffer != nullptr ? buffer->bytes.size() : 0;
    }
    METAL_LOG("%s offset %zu index %u", call, offset, index);
}

// The bound buffer stays held by the command buffer: only the offset moves.
template <bool Vertex>
inline void SetBufferOffset(MetalRenderCommandEncoder* encoder, size_t offset, uint32_t index)
{
    const char* call = Vertex ? "setVertexBufferOffset" : "setFragmentBufferOffset";
    if (encoder == nullptr || encoder->ended)
    {
        RenderEncoderUsable(encoder, call);
        return;
    }
    // Stays null both for an index past the recorded slots and for a slot with nothing bound. One
    // test then refuses either case, and the write after it has an index known to be in range.
    const MetalBuffer* buffer = nullptr;
    if (index < uint32_t(MetalDrawRecord::kBufferSlots))
        buffer = (Vertex ? encoder->state.vertexBuffers : encoder->state.fragmentBuffers)[index];
    if (buffer == nullptr || offset >= buffer->bytes.size())
    {
        METAL_LOG("%s refused: offset %zu index %u", call, offset, index);
        return;
    }
    (Vertex ? encoder->state.vertexOffsets : encoder->state.fragmentOffsets)[index] = offset;
    METAL_LOG("%s offset %zu index %u", call, offset, index);
}

void SetTexture(MetalRenderCommandEncoder* encoder, const MetalTexture* texture, uint32_t index, bool vertex)
{
    const char* call = vertex ? "setVertexTexture" : "setFragmentTexture";
    if (!RenderEncoderUsable(encoder, call))
        return;
    // The limit is tested before anything is held. An index below 31 but past the recorded slots
    // is held and logged without entering the state; a null texture empties its slot.
    if (index >= 31)
    {
        METAL_LOG("%s refused: index %u", call, index);
        return;
    }
    Hold(encoder->commandBuffer, texture);
    if (index < uint32_t(MetalDrawRecord::kTextureSlots))
        (vertex ? encoder->state.vertexTextures : encoder->state.fragmentTextures)[index] = texture;
    METAL_LOG("%s index %u", call, index);
}
} // namespace

void MetalRenderEncoderSetVertexBuffer(MetalRenderCommandEncoder* encoder, const MetalBuffer* buffer,
                                       size_t offset, uint32_t index)
{
    SetBuffer<true>(encoder, buffer, offset, index);
}

void MetalRenderEncoderSetFragmentBuffer(MetalRenderCommandEncoder* encoder, const MetalBuffer* buffer,
                                         size_t offset, uint32_t index)
{
    SetBuffer<false>(encoder, buffer, offset, index);
}

void MetalRenderEncoderSetVertexBufferOffsetChecked(MetalRenderCommandEncoder* encoder, size_t offset,
                                                    uint32_t index)
{
    SetBufferOffset<true>(encoder, offset, index);
}

void MetalRenderEncoderSetFragmentBufferOffsetChecked(MetalRenderCommandEncoder* encoder, size_t offset,
                                                      uint32_t index)
{
    SetBufferOffset<false>(encoder, offset, index);
}

void MetalRenderEncoderSetVertexTexture(MetalRenderCommandEncoder* encoder, const MetalTexture* texture,
                                        uint32_t index)
{
    SetTexture(encoder, texture, index, true);
}

void MetalRenderEncoderSetFragmentTexture(MetalRenderCommandEncoder* encoder, const MetalTexture* texture,
                                          uint32_t index)
{
    SetTexture(encoder, texture, index, false);
}

void MetalRenderEncoderSetVertexSamplerState(MetalRenderCommandEncoder* encoder,
                                             const MetalSamplerState* state, uint32_t index)
{
    if (!RenderEncoderUsable(encoder, "setVertexSamplerState"))
        return;
    METAL_LOG("setVertexSamplerState index %u", index);
    (void)state;
}

void MetalRenderEncoderSetFragmentSamplerState(MetalRenderCommandEncoder* encoder,
                                               const MetalSamplerState* state, uint32_t index)
{
    if (!RenderEncoderUsable(encoder, "setFragmentSamplerState"))
        return;
    Hold(encoder->commandBuffer, state);
    // Samplers are kept for as many slots as textures; with a higher index the sampler is held and
    // logged only.
    if (index < uint32_t(MetalDrawRecord::kTextureSlots))
        encoder->state.fragmentSamplers[index] = state;
    METAL_LOG("setFragmentSamplerState '%s' index %u",
              state != nullptr ? state->descriptor.label.c_str() : "(null)", index);
}

namespace
{
// The record and the log line of a draw, apart: with the log off a draw
// counts itself and nothing else, with no record on its stack.
__attribute__((noinline)) void RecordAndLogDraw(const MetalRenderCommandEncoder* encoder, uint32_t primitive,
                                                uint32_t vertexStart, uint32_t vertexCount)
{
    // The draw's own fields go into a copy, so they do not leak into the encoder's state, which
    // the next draw starts from.
    MetalDrawRecord record = encoder->state;
    record.primitive = primitive;
    record.indexed = false;
    record.vertexStart = vertexStart;
    record.count = vertexCount;
    RecordDraw(record);
    // The caller has already tested LoggingOn, so the line is written directly.
    LogLine("drawPrimitives %u start %u count %u", primitive, vertexStart, vertexCount);
}
} // namespace

void MetalRenderEncoderDrawPrimitivesChecked(MetalRenderCommandEncoder* encoder, uint32_t primitive,
                                             uint32_t vertexStart, uint32_t vertexCount)
{
    if (!RenderEncoderUsable(encoder, "drawPrimitives"))
        return;
    // Metal numbers its primitive types without gaps up to the triangle strip, so one comparison
    // rejects unknown values. A refused draw is not counted.
    if (encoder->state.pipeline == nullptr || primitive > kMTLPrimitiveTypeTriangleStrip)
    {
        METAL_LOG("drawPrimitives refused: %s",
                  encoder->state.pipeline == nullptr ? "no pipeline" : "primitive type");
        return;
    }
    // Counted with logging off too, since endEncoding reports the total.
    ++encoder->draws;
    if (LoggingOn())
        RecordAndLogDraw(encoder, primitive, vertexStart, vertexCount);
}

void MetalRenderEncoderDrawIndexedPrimitives(MetalRenderCommandEncoder* encoder, uint32_t primitive,
                                             uint32_t indexCount, uint32_t indexType,
                                             const MetalBuffer* indexBuffer, size_t indexOffset)
{
    if (!RenderEncoderUsable(encoder, "drawIndexedPrimitives"))
        return;
    // Every type but the 32-bit one is sized as 2 bytes here; the chain below rejects an unknown
    // type before this size is used.
    const size_t indexBytes = indexType == kMTLIndexTypeUInt32 ? 4 : 2;
    // The first failing test names the refusal. The last one wants an offset aligned to the index
    // size and all indices inside the buffer: six 16-bit indices at offset 4 need 4 + 12 = 16
    // bytes.
    const char* problem = nullptr;
    if (encoder->state.pipeline == nullptr)
        problem = "no pipeline";
    else if (primitive > kMTLPrimitiveTypeTriangleStrip || indexType > kMTLIndexTypeUInt32)
        problem = "primitive or index type";
    else if (indexBuffer == nullptr || indexOffset % indexBytes != 0 ||
             indexOffset + size_t(indexCount) * indexBytes > indexBuffer->bytes.size())
        problem = "indices outside the index buffer";
    if (problem != nullptr)
    {
        METAL_LOG("drawIndexedPrimitives refused: %s", problem);
        return;
    }
    // The caller may release the index buffer before the GPU thread completes this command buffer.
    // Holding it after the checks means a refused draw holds nothing.
    Hold(encoder->commandBuffer, indexBuffer);
    ++encoder->draws;
    if (LoggingOn())
    {
        MetalDrawRecord record = encoder->state;
        record.primitive = primitive;
        record.indexed = true;
        record.count = indexCount;
        record.indexType = indexType;
        record.indexBuffer = indexBuffer;
        record.indexOffset = indexOffset;
        RecordDraw(record);
    }
    METAL_LOG("drawIndexedPrimitives %u count %u offset %zu", primitive, indexCount, indexOffset);
}

void MetalRenderEncoderEndEncoding(MetalRenderCommandEncoder* encoder)
{
    if (!RenderEncoderUsable(encoder, "endEncoding"))
        return;
    for (const MetalRenderPassAttachmentDescriptor& a : encoder->pass.colorAttachments)
    {
        if (a.texture == nullptr || a.storeAction != kMTLStoreActionMultisampleResolve)
            continue;
        std::vector<uint8_t>* source = Image(a.texture, a.level, a.slice);
        std::vector<uint8_t>* target =
            a.resolveTexture != nullptr ? Image(a.resolveTexture, a.level, a.slice) : nullptr;
        // The resolve is a byte copy of the whole image, so both images must have the same size;
        // the target is looked up at the level and slice of the source attachment. A resolve that
        // cannot be done is logged, and the encoding still ends.
        if (source != nullptr && target != nullptr && source->size() == target->size())
            *target = *source;
        else
            METAL_LOG("resolve refused: no resolve texture of the same size");
    }
    // From here RenderEncoderUsable turns further calls away, and the buffer can take another
    // encoder or be committed. The encoder object itself is not released here.
    encoder->ended = true;
    encoder->commandBuffer->encoderOpen = false;
    METAL_LOG("endEncoding (%d draws)", encoder->draws);
}

MetalBlitCommandEncoder* MetalCommandBufferBlitCommandEncoder(MetalCommandBuffer* buffer)
{
    // The encoderOpen flag is shared with the render encoders, so a buffer has at most one open
    // encoder of either kind.
    if (buffer == nullptr || buffer->encoderOpen ||
        buffer->status.load() != kMTLCommandBufferStatusNotEnqueued)
    {
        METAL_LOG("blit encoder refused");
        return nullptr;
    }
    METAL_LOG("blit encoder");
    MetalBlitCommandEncoder* encoder = Make<MetalBlitCommandEncoder>();
    encoder->commandBuffer = buffer;
    buffer->encoderOpen = true;
    return encoder;
}

// Fills the levels below the first during the call and not when the buffer completes, so the
// texture needs no Hold. The first level is only read and must have its contents before this runs.
void MetalBlitEncoderGenerateMipmaps(MetalBlitCommandEncoder* encoder, MetalTexture* texture)
{
    if (encoder == nullptr || encoder->ended || texture == nullptr ||
        texture->descriptor.mipmapLevelCount < 2 ||
        MetalPixelFormatBytes(texture->descriptor.pixelFormat) == 0)
    {
        METAL_LOG("generateMipmaps refused");
        return;
    }
    const MetalTextureDescriptor& d = texture->descriptor;
    const uint32_t bytes = MetalPixelFormatBytes(d.pixelFormat);
    const bool average = ByteChannels(d.pixelFormat);
    const uint32_t slices = d.textureType == kMTLTextureTypeCube ? 6 : 1;
    for (uint32_t slice = 0; slice < slices; ++slice)
        for (uint32_t level = 1; level < d.mipmapLevelCount; ++level)
        {
            // Each level is made from the one just above it, so the levels must be filled in
            // rising order.
            const std::vector<uint8_t>& above = *Image(texture, level - 1, slice);
            std::vector<uint8_t>& below = *Image(texture, level, slice);
            const uint32_t aw = LevelWidth(texture, level - 1), ah = LevelHeight(texture, level - 1);
            const uint32_t w = LevelWidth(texture, level), h = LevelHeight(texture, level);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                {
                    // Clamping serves a side that is already 1 texel: with aw = 1, x = 0 gives x0
                    // = 0 and x1 = min(1, 0) = 0. The same column is then used twice instead of
                    // reading past the row.
                    const uint32_t x0 = std::min(2 * x, aw - 1), x1 = std::min(2 * x + 1, aw - 1);
                    const uint32_t y0 = std::min(2 * y, ah - 1), y1 = std::min(2 * y + 1, ah - 1);
                    uint8_t* out = below.data() + (size_t(y) * w + x) * bytes;
                    const uint8_t* in[4] = {above.data() + (size_t(y0) * aw + x0) * bytes,
                                            above.data() + (size_t(y0) * aw + x1) * bytes,
                                            above.data() + (size_t(y1) * aw + x0) * bytes,
                                            above.data() + (size_t(y1) * aw + x1) * bytes};
                    // Adding 2 rounds to the nearest value: 10, 11, 11 and 11 sum to 43, and 45 /
                    // 4 gives 11 where 43 / 4 would give 10. Formats that ByteChannels rejects
                    // take the bytes of the first of the four texels unchanged.
                    for (uint32_t b = 0; b < bytes; ++b)
                        out[b] =
                            average ? uint8_t((in[0][b] + in[1][b] + in[2][b] + in[3][b] + 2) / 4) : in[0][b];
                }
        }
    METAL_LOG("generateMipmaps %u levels", d.mipmapLevelCount);
}

void MetalBlitEncoderCopyTexture(MetalBlitCommandEncoder* encoder, const MetalTexture* source,
                                 uint32_t sourceSlice, uint32_t sourceLevel, const MetalRegion& r,
                                 MetalTexture* destination, uint32_t destinationSlice,
                                 uint32_t destinationLevel, uint32_t dx, uint32_t dy, uint32_t dz)
{
    const std::vector<uint8_t>* from = source != nullptr ? Image(source, sourceLevel, sourceSlice) : nullptr;
    std::vector<uint8_t>* to =
        destination != nullptr ? Image(destination, destinationLevel, destinationSlice) : nullptr;
    const uint32_t bytes = source != nullptr ? MetalPixelFormatBytes(source->descriptor.pixelFormat) : 0;
    // The order of the tests matters: a non-null from and to prove that source and destination are
    // not null before their descriptors are read. Equal formats give both sides the same texel
    // size, so rows can be copied as plain bytes.
    bool ok = encoder != nullptr && !encoder->ended && from != nullptr && to != nullptr && bytes != 0 &&
              source->descriptor.pixelFormat == destination->descriptor.pixelFormat && r.depth == 1 &&
              r.z == 0 && dz == 0;
    if (ok)
    {
        // The sizes are widened to 64 bits so that a large offset plus a width cannot wrap around
        // and pass the bounds test.
        const uint64_t sw = LevelWidth(source, sourceLevel), sh = LevelHeight(source, sourceLevel);
        const uint64_t dw = LevelWidth(destination, destinationLevel),
                       dh = LevelHeight(destination, destinationLevel);
        ok = uint64_t(r.x) + r.width <= sw && uint64_t(r.y) + r.height <= sh &&
             uint64_t(dx) + r.width <= dw && uint64_t(dy) + r.height <= dh;
        if (ok)
            for (uint32_t row = 0; row < r.height; ++row)
                std::memcpy(to->data() + ((dy + row) * dw + dx) * bytes,
                            from->data() + ((r.y + row) * sw + r.x) * bytes, size_t(r.width) * bytes);
    }
    if (!ok)
    {
        METAL_LOG("copyFromTexture refused: {%u, %u; %u, %u} to (%u, %u)", r.x, r.y, r.width, r.height, dx,
                  dy);
        return;
    }
    METAL_LOG("copyFromTexture {%u, %u; %u, %u} to (%u, %u)", r.x, r.y, r.width, r.height, dx, dy);
}

void MetalBlitEncoderEndEncoding(MetalBlitCommandEncoder* encoder)
{
    if (encoder == nullptr || encoder->ended)
    {
        METAL_LOG("endEncoding refused: no open encoder");
        return;
    }
    // The copies and mipmaps were already made by their own calls, so ending only closes the
    // encoder and lets the buffer take another one or be committed.
    encoder->ended = true;
    encoder->commandBuffer->encoderOpen = false;
    METAL_LOG("endEncoding (blit)");
}
