#pragma once

#include <cstdint>

// The vectorised kernels exist twice: a four-lane SSE form (x86-64) and a plain
// per-float form for every other target. Both evaluate every sum in the same
// order, with separate multiplies and adds, so they agree bit for bit; the
// engine calls the best available form, tests and benchmarks pick one.
enum class KernelPath : int32_t
{
    kScalar = 0,
    kSSE = 1,
};

#if defined(__SSE2__)
#define TAVRO_KERNELS_SSE 1
#else
#define TAVRO_KERNELS_SSE 0
#endif

// Whether the SSE form was built into this program.
constexpr bool IsKernelPathAvailable(KernelPath path)
{
    return path == KernelPath::kScalar || TAVRO_KERNELS_SSE != 0;
}
constexpr KernelPath GetDefaultKernelPath()
{
    return TAVRO_KERNELS_SSE ? KernelPath::kSSE : KernelPath::kScalar;
}
