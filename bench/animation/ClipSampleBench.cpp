// Sampling a clip's curves through the streamed key cache against a flat
// loop that walks each curve's own Hermite segments with a cursor.
#include "bench/support/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "runtime/animation/kinrova/clip/ClipCurves.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace
{
using namespace kinrova;
using animation_test::TestClipCurves;

// The three counts add up to the 1,000 curves in the ratio's label. Values lie streamed first,
// then dense, then constant, so dense curve j is at 333 + j and constant k at 666 + k in the flat
// output.
constexpr uint32_t kStreamed = 333, kDense = 333, kConstant = 334;
constexpr int kTimes = 60;
// Frames 0 to 30 at 30 per second cover 0 to 1 second with both ends included, so the last sample
// time, 59/60, still has a frame on either side.
constexpr uint32_t kDenseFrames = 31;

// One cubic piece of a streamed curve in both forms.
struct Piece
{
    float start, end;
    float c3, c2, c1, c0;
};

// Horner's form. u is seconds since the piece's start, not a 0 to 1 fraction.
float CubicAt(const Piece& p, float u)
{
    return ((p.c3 * u + p.c2) * u + p.c1) * u + p.c0;
}
// Derivative of CubicAt in u, so a slope per second; the Hermite form has to scale it by the
// segment's length.
float SlopeAt(const Piece& p, float u)
{
    return (3 * p.c3 * u + 2 * p.c2) * u + p.c1;
}

struct ClipData
{
    CountingAllocator allocator;
    std::vector<std::vector<Piece>> pieces; // per streamed curve
    std::unique_ptr<TestClipCurves> clip;
    ClipSampleMemory* memory = nullptr;
    ClipValueBuffer* buffer = nullptr;

    // The flat loop's own copies: Hermite segments (p0, m0, p1, m1 over
    // [t0, t1]) per curve, a cursor each, the dense frames and constants.
    struct Segment
    {
        float t0, t1, p0, m0, p1, m1;
    };
    std::vector<std::vector<Segment>> segments;
    std::vector<uint32_t> cursors;
    std::vector<float> dense, constants, flatOut;

    // The order matters: pieces feed the key stream, the stream and the dense and constant values
    // feed the clip, and the memory and buffer are made from the clip's curves. The Hermite
    // segments come last, from the same pieces.
    ClipData()
    {
        std::vector<TestClipCurves::Frame> frames;
        for (uint32_t i = 0; i < kStreamed; ++i)
        {
            // Curves are keyed every 1/30, 2/30 or 3/30 of a second by i % 3, so a frame of the
            // stream holds keys for some curves and not for others.
            const float step = (1.0f + float(i % 3)) / 30.0f;
            std::vector<Piece> curve;
            // Pieces go on to 1.1 s, past the last sample time of 59/60, so no curve runs out of
            // segments.
            for (float start = 0; start < 1.1f; start += step)
            {
                const float f = float(i) + start;
                curve.push_back(Piece{start, start + step, 0.3f * std::sin(f), -0.2f * std::cos(f),
                                      std::sin(2 * f), std::cos(f)});
            }
            pieces.push_back(curve);
        }
        // The stream: every piece's key at its start, frames grouped by time.
        std::vector<std::pair<float, StreamedKey>> keys;
        for (uint32_t i = 0; i < kStreamed; ++i)
            for (const Piece& p : pieces[i])
                keys.push_back({p.start, StreamedKey{i, p.c3, p.c2, p.c1, p.c0}});
        // Keys were pushed curve by curve, so a stable sort leaves those of equal time in rising
        // curve order within their frame.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& key : keys)
        {
            // Exact float comparison groups the keys. Curves with the same step reach their starts
            // by the same additions and so share frames; a start that rounds differently under
            // another step gets a frame of its own.
            if (frames.empty() || frames.back().time != key.first)
                frames.push_back(TestClipCurves::Frame{key.first, {}});
            frames.back().keys.push_back(key.second);
        }
        // No finite sample time reaches this closing frame, and it carries no keys.
        frames.push_back(TestClipCurves::Frame{std::numeric_limits<float>::infinity(), {}});
        // Stored frame by frame: curve j at frame f is at f * kDense + j, the layout the flat loop
        // indexes.
        for (uint32_t f = 0; f < kDenseFrames; ++f)
            for (uint32_t j = 0; j < kDense; ++j)
                dense.push_back(std::sin(0.1f * float(f) + float(j)));
        for (uint32_t k = 0; k < kConstant; ++k)
            constants.push_back(float(k));
        clip.reset(new TestClipCurves(kStreamed, frames, kDense, 30, 0, dense, constants));
        memory = CreateClipSampleMemory(clip->Curves(), clip->Curves().CurveCount(), allocator);
        buffer = CreateClipValueBuffer(clip->Curves(), allocator);

        for (const std::vector<Piece>& curve : pieces)
        {
            std::vector<Segment> out;
            for (const Piece& p : curve)
            {
                // A cubic is fixed by its values and slopes at two ends, so the segment is the
                // same curve as the piece. Neighbouring pieces need not meet in value, which is
                // why each segment keeps its own end rather than borrowing the next one's start.
                const float length = p.end - p.start;
                out.push_back(Segment{p.start, p.end, CubicAt(p, 0), SlopeAt(p, 0), CubicAt(p, length),
                                      SlopeAt(p, length)});
            }
            segments.push_back(out);
        }
        cursors.assign(kStreamed, 0);
        flatOut.assign(kStreamed + kDense + kConstant, 0);
    }
    // The body runs before any member is destroyed, so the clip and the allocator still exist
    // while the buffer and memory are released.
    ~ClipData()
    {
        DestroyClipValueBuffer(buffer, allocator);
        DestroyClipSampleMemory(memory, allocator);
    }
};

void SampleBesideFlatHermiteLoop(benchmark::State& state)
{
    ClipData data;
    auto sample = [&]
    {
        // Times rise within a pass, but the memory is carried over, so each pass after the first
        // opens with a jump back from 59/60 to 0.
        for (int k = 0; k < kTimes; ++k)
            SampleClipCurves(data.clip->Curves(), float(k) / kTimes, *data.memory, *data.buffer);
        benchmark::DoNotOptimize(data.buffer->values);
        benchmark::ClobberMemory();
    };
    auto flat = [&]
    {
        // The cursors only move forward; without this reset a second pass would evaluate time 0 in
        // a segment near the end.
        std::fill(data.cursors.begin(), data.cursors.end(), 0u);
        float* out = data.flatOut.data();
        for (int k = 0; k < kTimes; ++k)
        {
            const float t = float(k) / kTimes;
            for (uint32_t i = 0; i < kStreamed; ++i)
            {
                const std::vector<ClipData::Segment>& curve = data.segments[i];
                uint32_t& c = data.cursors[i];
                // A time equal to a segment's start belongs to that segment, and the size check
                // holds the cursor on the last one. For curve 0 with keys every 1/30, t = 0.05
                // moves c to 1, and x below becomes 0.5.
                while (c + 1 < curve.size() && curve[c + 1].t0 <= t)
                    ++c;
                const ClipData::Segment& s = curve[c];
                // x runs from 0 to 1 over the segment, so the per-second slopes are multiplied by
                // h in the sum.
                const float h = s.t1 - s.t0, x = (t - s.t0) / h, x2 = x * x, x3 = x2 * x;
                out[i] = (2 * x3 - 3 * x2 + 1) * s.p0 + (x3 - 2 * x2 + x) * h * s.m0 +
                         (-2 * x3 + 3 * x2) * s.p1 + (x3 - x2) * h * s.m1;
            }
            const float x = t * 30;
            // At t = 59/60, x is 29.5: frames 29 and 30 are mixed half and half. The clamps keep
            // both rows inside the dense array.
            const uint32_t f0 = std::min(uint32_t(x), kDenseFrames - 1),
                           f1 = std::min(f0 + 1, kDenseFrames - 1);
            const float fraction = x - float(uint32_t(x));
            const float* a = data.dense.data() + size_t(f0) * kDense;
            const float* b = data.dense.data() + size_t(f1) * kDense;
            for (uint32_t j = 0; j < kDense; ++j)
                out[kStreamed + j] = a[j] + fraction * (b[j] - a[j]);
            std::copy(data.constants.begin(), data.constants.end(), out + kStreamed + kDense);
            // Done for each time, or the compiler could drop values that the next time overwrites.
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
    };
    RunBeside(state, 4, 1, "flat_ns", sample, flat);
}

// The first two strings must match the registered function's name, with the /manual_time that
// Google Benchmark appends for manual timing, and the counter name passed to RunBeside.
const BenchRatio kRatios[] = {
    {"sampling 1,000 curves at 60 rising times vs a flat Hermite loop",
     "SampleBesideFlatHermiteLoop/manual_time", "flat_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(SampleBesideFlatHermiteLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
