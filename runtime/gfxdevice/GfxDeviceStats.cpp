/*
 * Adds up draw figures and timed spans and works out the screen buffers' memory. ResetFrame zeroes
 * the counts, while the screen figures, render texture bytes and accumulated time carry on across
 * frames.
 */
#include "runtime/gfxdevice/GfxDeviceStats.h"

#include <chrono>
#include <cstring>

#include "runtime/foundation/threads/MonotonicClock.h"

void GfxDeviceStats::SetScreenParams(int width, int height, int colorBytes, int frontBytes, int depthBytes,
                                     int samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (colorBytes >= 0)
        m_ColorBytesPerPixel = colorBytes;
    if (frontBytes >= 0)
        m_FrontBytesPerPixel = frontBytes;
    if (depthBytes >= 0)
        m_DepthBytesPerPixel = depthBytes;
    if (samples >= 0)
        m_AntialiasingSamples = samples;
    int64_t sampleCount = m_AntialiasingSamples > 0 ? m_AntialiasingSamples : 1;
    // Only colour and depth are multiplied by the samples; the front buffer counts once. The
    // defaults give 64 * 64 * (4 + 1 * (4 + 4)) = 49152, the initial m_ScreenBytes; 4 samples give
    // 147456. Widening the width first keeps the product out of 32-bit arithmetic.
    m_ScreenBytes = int64_t(m_ScreenWidth) * m_ScreenHeight *
                    (m_FrontBytesPerPixel + sampleCount * (m_ColorBytesPerPixel + m_DepthBytesPerPixel));
}

void GfxDeviceStats::ResetFrame()
{
    m_Counter = 0;
    m_Counters = DrawCounters();
    m_ShadowCasters = 0;
    std::memset(m_ShadowFigures, 0, sizeof(m_ShadowFigures));
    std::memset(m_FurtherCounters, 0, sizeof(m_FurtherCounters));
}

void GfxDeviceStats::BeginTiming()
{
    m_Timing = true;
    m_TimerStart = GetMonotonicTimeSeconds();
}

void GfxDeviceStats::EndTiming()
{
    m_Timing = false;
    // The difference is taken in double and only then narrowed, so a large clock value does not
    // cost precision.
    m_AccumulatedTime += float(GetMonotonicTimeSeconds() - m_TimerStart);
}

// A timing section in progress is not carried over: m_Timing and m_TimerStart stay as they are in
// the target.
void GfxDeviceStats::CopyCountersTo(GfxDeviceStats& saved) const
{
    std::memcpy(saved.m_Reserved, m_Reserved, sizeof(m_Reserved));
    saved.m_Counter = m_Counter;
    saved.m_Counters = m_Counters;
    std::memcpy(saved.m_FurtherCounters, m_FurtherCounters, sizeof(m_FurtherCounters));
    saved.m_CopiedValue = m_CopiedValue;
    saved.m_ShadowCasters = m_ShadowCasters;
    std::memcpy(saved.m_ShadowFigures, m_ShadowFigures, sizeof(m_ShadowFigures));
    saved.m_AccumulatedTime = m_AccumulatedTime;
}

void GfxDeviceStats::AddDrawCallStats(int primitives, int vertices, int batches)
{
    ++m_Counters.batchedDrawCalls;
    m_Counters.batchedDrawMeshes += batches;
    m_Counters.batchedDrawPrimitives += primitives;
    m_Counters.batchedDrawVertices += vertices;
}

void GfxDeviceStats::AddBatchStats(int primitives, int vertices, int batches)
{
    ++m_Counters.batches;
    m_Counters.batchMeshes += batches;
    m_Counters.batchPrimitives += primitives;
    m_Counters.batchVertices += vertices;
}

int64_t GetGfxStatsTicks()
{
    // The steady clock never runs backwards, but its readings make sense only as differences, here
    // in nanoseconds.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
