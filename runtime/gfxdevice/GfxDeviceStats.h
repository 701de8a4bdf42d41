#pragma once

#include <cstdint>

// What the device did this frame, timed sections, and the memory figures of the
// screen buffers and render textures. Each device holds the frame's record and
// a saved copy (SaveStats / RestoreStats) that keeps nested work out of the
// frame's figures. Written by the thread that drives the device; no locking.
class GfxDeviceStats
{
public:
    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() = default;

    // Width and height always; each byte count and the sample count only when
    // not negative. Recomputes the screen memory (samples <= 0 count as 1).
    virtual void SetScreenParams(int width, int height, int colorBytes, int frontBytes, int depthBytes,
                                 int samples);

    // The per-frame counters, from the draw calls on.
    struct DrawCounters
    {
        int32_t drawCalls = 0;
        int32_t drawRanges = 0;
        int32_t primitives = 0;
        int32_t primitivesAgain = 0; // the same figure, kept apart
        int32_t vertices = 0;
        int32_t batchedDrawCalls = 0;
        int32_t batchedDrawMeshes = 0;
        int32_t batchedDrawPrimitives = 0;
        int32_t batchedDrawVertices = 0;
        int32_t batches = 0;
        int32_t batchMeshes = 0;
        int32_t batchPrimitives = 0;
        int32_t batchVertices = 0;
        int32_t setPassCalls = 0;
        int64_t dynamicBatchingTicks = 0; // system-clock ticks in dynamic batching
        int32_t renderTargetChanges = 0;  // counted by the devices
        int32_t further[4] = {};          // owned by the rendering code
    };

    // Device operations of the same names.
    void ResetFrame();
    void BeginTiming();
    void EndTiming();
    // Counters and time figures only; the screen figures stay.
    void CopyCountersTo(GfxDeviceStats& saved) const;
    void CopyCountersFrom(const GfxDeviceStats& saved) { saved.CopyCountersTo(*this); }

    // One draw of DrawBuffers, a procedural draw or a GPU skin: one draw call,
    // ranges, primitives (into both primitive counters) and vertices.
    // Inline: every draw of every device comes through here.
    void AddDraw(int ranges, int primitives, int vertices)
    {
        ++m_Counters.drawCalls;
        m_Counters.drawRanges += ranges;
        m_Counters.primitives += primitives;
        m_Counters.primitivesAgain += primitives;
        m_Counters.vertices += vertices;
    }
    void AddDrawCallStats(int primitives, int vertices, int batches);
    void AddBatchStats(int primitives, int vertices, int batches);
    void AddSetPassCall() { ++m_Counters.setPassCalls; }
    void AddDynamicBatchingTicks(int64_t ticks) { m_Counters.dynamicBatchingTicks += ticks; }
    void AddShadowCasters(int count) { m_ShadowCasters += count; }
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }

    const DrawCounters& GetCounters() const { return m_Counters; }
    DrawCounters& GetCounters() { return m_Counters; }
    int32_t GetCounterWord() const { return m_Counter; }
    int32_t GetShadowCasters() const { return m_ShadowCasters; }
    int32_t GetScreenWidth() const { return m_ScreenWidth; }
    int32_t GetScreenHeight() const { return m_ScreenHeight; }
    int64_t GetScreenBytes() const { return m_ScreenBytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    float GetAccumulatedTime() const { return m_AccumulatedTime; }
    bool IsTiming() const { return m_Timing; }

private:
    uint8_t m_Reserved[16] = {};
    int32_t m_Counter = 0;
    DrawCounters m_Counters;
    int32_t m_ShadowCasters = 0;
    uint8_t m_ShadowFigures[20] = {};
    int32_t m_ScreenWidth = 64;
    int32_t m_ScreenHeight = 64;
    int32_t m_FrontBytesPerPixel = 4;
    int32_t m_ColorBytesPerPixel = 4;
    int32_t m_DepthBytesPerPixel = 4;
    int32_t m_AntialiasingSamples = 0;
    int64_t m_ScreenBytes = 49152;
    int64_t m_RenderTextureBytes = 0;
    uint8_t m_FurtherCounters[64] = {};
    double m_TimerStart = 0.0;
    float m_AccumulatedTime = 0.0f;
    int32_t m_CopiedValue = 0;
    bool m_Timing = false;
};

// Ticks of the system clock, as the statistics time dynamic batching.
int64_t GetGfxStatsTicks();
