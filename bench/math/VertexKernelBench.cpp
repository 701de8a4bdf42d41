// The vertex kernels' SSE form against the scalar form over 100,000 vertices.
#include "bench/support/BenchMain.h"

#include <cstring>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/foundation/math/VertexTransform.h"

namespace
{
constexpr int kVertexCount = 100000;

// Reads the benchmark's first argument; any value but 0 selects SSE. Both forms thus run through
// the same body with the same input.
KernelPath PathOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? KernelPath::kScalar : KernelPath::kSSE;
}

// Combines translation, rotation and an uneven scale with a negative axis, so the matrix is far
// from identity. The quaternion's components are not of unit length as written, hence the
// Normalize.
Matrix4x4f BenchMatrix()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.5f, -2, 3.25f), Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f)),
             Vector3f(2, 0.5f, -3));
    return m;
}

// Repeats 97 values from -6 to 6 in steps of 0.125. They are all finite and none is denormal, so
// no slow floating-point special case skews the timing, and each run sees the same input.
std::vector<float> Data(size_t floats)
{
    std::vector<float> data(floats);
    for (size_t i = 0; i < floats; ++i)
        data[i] = float(i % 97) * 0.125f - 6.0f;
    return data;
}

// Position, normal, tangent and 8 bytes of colour and texture data per vertex.
void BM_TransformVerticesXYZNT(benchmark::State& state)
{
    // 12 bytes of position, 12 of normal and 16 of tangent make 40, and the 8 copied bytes bring
    // the vertex to 48.
    const int stride = 48;
    std::vector<float> src = Data(size_t(kVertexCount) * stride / 4);
    std::vector<uint8_t> dst(size_t(kVertexCount) * 48);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src.data());
    Matrix4x4f m = BenchMatrix();
    for (auto _ : state)
    {
        // The normal starts at byte 12 and the tangent at byte 24. The other 8 bytes come from the
        // same interleaved buffer, as a second stream that starts at byte 40 with the same stride.
        TransformVerticesStrided(dst.data(), m, kVertexCount, bytes, 12, 24, stride, bytes + 40, stride, 8, 0,
                                 PathOf(state));
        benchmark::DoNotOptimize(dst.data());
        // Makes the compiler treat the output as read on each pass, so it can't drop the kernel's
        // writes as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void BM_TransformVerticesXYZN(benchmark::State& state)
{
    // Without a tangent the vertex is 12 + 12 + 8 = 32 bytes. The offset -1 below stands for the
    // absent tangent, and the extra stream moves up to byte 24.
    const int stride = 32;
    std::vector<float> src = Data(size_t(kVertexCount) * stride / 4);
    std::vector<uint8_t> dst(size_t(kVertexCount) * 32);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src.data());
    Matrix4x4f m = BenchMatrix();
    for (auto _ : state)
    {
        TransformVerticesStrided(dst.data(), m, kVertexCount, bytes, 12, -1, stride, bytes + 24, stride, 8, 0,
                                 PathOf(state));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void BM_TransformSpriteVerticesNT(benchmark::State& state)
{
    // Five floats are 20 bytes per input vertex, while 52 are written. kSpriteInputVertexSize sets
    // the end of the input below, so it must agree with these 20 bytes or the kernel's range won't
    // match the buffer.
    std::vector<float> src = Data(size_t(kVertexCount) * 5);
    std::vector<uint8_t> dst(size_t(kVertexCount) * 52);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src.data());
    Matrix4x4f m = BenchMatrix();
    // Chosen once, outside the loop, so the selection is not timed.
    TransformSpriteVerticesFunc kernel = SelectSpriteVertexKernel(true, true, PathOf(state));
    for (auto _ : state)
    {
        kernel(bytes, bytes + size_t(kVertexCount) * kSpriteInputVertexSize, m, dst.data(), 0xFFFFFFFFu);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

// kBones is the number of influences per vertex, 2 or 4 as registered below; kBoneCount is the
// size of the bone palette they index.
template <int kBones> void BM_SkinVerticesPNT(benchmark::State& state)
{
    constexpr int kBoneCount = 32;
    Matrix4x4f bones[kBoneCount];
    for (int i = 0; i < kBoneCount; ++i)
    {
        bones[i].SetTRS(Vector3f(float(i), 1, -float(i)), Normalize(Quaternionf(0.1f * i, 0.7f, -0.3f, 0.6f)),
                        Vector3f(1, 1, 1));
    }
    // Ten floats, 40 bytes, per vertex: position, normal and a four-float tangent, with the output
    // the same size.
    std::vector<float> src = Data(size_t(kVertexCount) * 10);
    std::vector<uint8_t> dst(size_t(kVertexCount) * 40);
    std::vector<BoneInfluence4> influences(kVertexCount);
    // Weights add up to 1. The offsets 0, 5, 11 and 17 stay distinct modulo 32, so a vertex never
    // names a bone twice: vertex 30 uses bones 30, 3, 9 and 15.
    for (int i = 0; i < kVertexCount; ++i)
        influences[i] = BoneInfluence4{
            {0.4f, 0.3f, 0.2f, 0.1f},
            {i % kBoneCount, (i + 5) % kBoneCount, (i + 11) % kBoneCount, (i + 17) % kBoneCount}};
    std::vector<BoneInfluence2> influences2(kVertexCount);
    for (int i = 0; i < kVertexCount; ++i)
        influences2[i] = BoneInfluence2{{0.6f, 0.4f}, {i % kBoneCount, (i + 5) % kBoneCount}};
    // The pointer loses its type here, so the record type must agree with the kBones passed to
    // SkinVertices. Both tables are built in either instantiation, before timing starts.
    const void* records = kBones == 4 ? static_cast<const void*>(influences.data())
                                      : static_cast<const void*>(influences2.data());
    for (auto _ : state)
    {
        SkinVertices(bones, kBones, records, reinterpret_cast<const uint8_t*>(src.data()), dst.data(),
                     kVertexCount, true, true, PathOf(state));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void BM_MultiplyMatrixArrayWithBase(benchmark::State& state)
{
    // Items are counted in matrices here, 1,024 per pass, not in vertices.
    constexpr int kCount = 1024;
    std::vector<Matrix4x4f> b(kCount, BenchMatrix()), c(kCount, BenchMatrix()), out(kCount);
    Matrix4x4f base = BenchMatrix();
    const MatrixMultiplyKernels& kernels = GetMatrixMultiplyKernels(PathOf(state));
    for (auto _ : state)
    {
        kernels.multiplyArrayWithBase(&base, b.data(), c.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Each row names the SSE run first and the scalar run second, by the "/1" and "/0" that Arg
// appends to the benchmark's name. A renamed benchmark or changed argument must be changed here
// too.
const BenchRatio kRatios[] = {
    {"TransformVerticesXYZN, SSE vs scalar", "BM_TransformVerticesXYZN/1", "BM_TransformVerticesXYZN/0", 2.0,
     BenchGoal::kAtLeastFaster},
    {"TransformVerticesXYZNT, SSE vs scalar", "BM_TransformVerticesXYZNT/1", "BM_TransformVerticesXYZNT/0",
     2.0, BenchGoal::kAtLeastFaster},
    {"TransformSpriteVerticesNT, SSE vs scalar", "BM_TransformSpriteVerticesNT/1",
     "BM_TransformSpriteVerticesNT/0", 2.0, BenchGoal::kAtLeastFaster},
    {"SkinVerticesPNT, 2 bones, SSE vs scalar", "BM_SkinVerticesPNT<2>/1", "BM_SkinVerticesPNT<2>/0", 2.0,
     BenchGoal::kAtLeastFaster},
    {"SkinVerticesPNT, 4 bones, SSE vs scalar", "BM_SkinVerticesPNT<4>/1", "BM_SkinVerticesPNT<4>/0", 2.0,
     BenchGoal::kAtLeastFaster},
    {"MultiplyMatrixArrayWithBase, SSE vs scalar", "BM_MultiplyMatrixArrayWithBase/1",
     "BM_MultiplyMatrixArrayWithBase/0", 2.0, BenchGoal::kAtLeastFaster},
};
} // namespace

// Argument 0: scalar form, 1: SSE form.
BENCHMARK(BM_TransformVerticesXYZN)->Arg(0)->Arg(1);
BENCHMARK(BM_TransformVerticesXYZNT)->Arg(0)->Arg(1);
BENCHMARK(BM_TransformSpriteVerticesNT)->Arg(0)->Arg(1);
// The template argument becomes part of the name, as in "BM_SkinVerticesPNT<2>/1", which the
// ratios rely on.
BENCHMARK_TEMPLATE(BM_SkinVerticesPNT, 2)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_SkinVerticesPNT, 4)->Arg(0)->Arg(1);
BENCHMARK(BM_MultiplyMatrixArrayWithBase)->Arg(0)->Arg(1);

// Nothing to set up or tear down: each benchmark builds its own buffers and shares no state with
// the others.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
