/*
 * Measures what the skinning job adds on top of the kernel that does the arithmetic. One benchmark
 * builds a random mesh and skeleton once, then hands RunAgainstPeer two closures that skin the
 * same vertices with the same bones and influences into separate buffers. The first goes through a
 * freshly allocated SkinningJobInfo, the second calls the kernel directly. The ratio table then
 * picks the result up by the benchmark's reported name.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/graphics/skinning/SkinningJob.h"

namespace
{
constexpr int kVertexCount = 65535;
constexpr int kBoneCount = 32;
// In bytes: 12 for the position, 12 for the normal and 16 for the tangent. The offsets 12 and 24
// set on the job below follow from this layout.
constexpr int kStride = 40; // position, normal, tangent

// 4-bone skinning of a full 16-bit mesh: the job (record allocation, the
// job body's variant choice, release) against the bare 4-wide kernel.
void FourBoneSkinningJobAgainstBareKernel(benchmark::State& state)
{
    // The fixed seed gives the same mesh, bones and influences in each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // 65,535 * 40 / 4 = 655,350 floats of vertices, plus four spare floats at the end.
    std::vector<float> source(size_t(kVertexCount) * kStride / 4 + 4);
    for (float& value : source)
        value = unit(random);
    std::vector<BoneInfluence4> influences(kVertexCount);
    for (BoneInfluence4& influence : influences)
        for (int k = 0; k < 4; ++k)
            influence.weight[k] = 0.25f, influence.boneIndex[k] = int32_t(random() % kBoneCount);
    std::vector<Matrix4x4f> bones(kBoneCount);
    for (Matrix4x4f& bone : bones)
    {
        bone.SetIdentity();
        bone.Get(0, 3) = unit(random);
    }
    std::vector<uint8_t> jobOutput(size_t(kVertexCount) * kStride), kernelOutput(jobOutput.size());
    const uint8_t* src = reinterpret_cast<const uint8_t*>(source.data());

    RunAgainstPeer(
        state,
        [&]
        {
            // Allocated inside the closure because the allocation is part of the measured cost.
            // The job releases the record, so info must not be used after DeformSkinnedMeshJob.
            SkinningJobInfo* info = SkinningJobInfo::Allocate(kBoneCount, 0);
            // The matrices are copied into the record, while influences, source and destination
            // are passed as pointers to buffers that outlive the call.
            memcpy(info->boneMatrices, bones.data(), sizeof(Matrix4x4f) * kBoneCount);
            info->boneCount = kBoneCount;
            info->bonesPerVertex = 4;
            info->boneInfluences = influences.data();
            info->source = src;
            info->destination = jobOutput.data();
            info->sourceStride = info->destinationStride = kStride;
            info->normalOffset = 12;
            info->tangentOffset = 24;
            info->skinNormals = info->skinTangents = true;
            info->vertexCount = kVertexCount;
            DeformSkinnedMeshJob(info);
            benchmark::DoNotOptimize(jobOutput.data());
        },
        [&]
        {
            SkinVertices4PNT(bones.data(), src, src + size_t(kVertexCount) * kStride, influences.data(),
                             kernelOutput.data());
            benchmark::DoNotOptimize(kernelOutput.data());
        });
}
} // namespace

BENCHMARK(FourBoneSkinningJobAgainstBareKernel)->UseManualTime()->Unit(benchmark::kMillisecond);

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("four-bone skinning job vs the bare kernel", "FourBoneSkinningJobAgainstBareKernel/manual_time",
              0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
