/*
 * Puts a system's particles in draw order. SortParticles builds one small pair per particle, sorts
 * the pairs and not the particles, turns the result into a destination for each particle, and only
 * then swaps the storage's channels. The key field changes meaning between SortPairs and
 * ApplyPermutation, so the steps can't be reordered.
 */
#include "runtime/particles/ParticleSorting.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/particles/ParticleGeometry.h"

namespace
{
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Pairs of this many particles or fewer live on the stack.
constexpr uint64_t kStackPairs = (1999 - 15) / sizeof(ParticleSortPair);
} // namespace

void ComputeSortKeys(ParticleSortPair* pairs, const Vector3f& planeNormal, float planeDistance,
                     const ParticleStorage& particles, uint16_t mode)
{
    uint64_t n = particles.GetCount();
    for (uint64_t i = 0; i < n; ++i)
    {
        float key;
        // A more negative depth has greater bits, so -5 (0xC0A00000) sorts before -2 (0xC0000000).
        // The clamp gives all particles at zero depth or above one equal key, which sorts last.
        if (mode == kParticleSortByDistance)
            key = std::min(Dot(planeNormal, particles.position[i]) + planeDistance, -1.1920929e-7f);
        else if (mode == kParticleSortOldestOnTop)
            key = 100.0f - particles.agePercent[i];
        else if (mode == kParticleSortYoungestOnTop)
            key = particles.agePercent[i];
        else
            continue;
        pairs[i] = ParticleSortPair{uint32_t(i), Bits(key)};
    }
}

void SortPairs(ParticleSortPair* pairs, uint64_t count)
{
    std::sort(pairs, pairs + count,
              [](const ParticleSortPair& a, const ParticleSortPair& b) { return a.key > b.key; });
}

// The keys must be a permutation of 0 to n - 1. Each swap puts one particle in its final slot t,
// so keys 2, 0, 1 become 1, 0, 2 and then 0, 1, 2.
void ApplyPermutation(ParticleSortPair* pairs, ParticleStorage& particles)
{
    uint64_t n = particles.GetCount();
    for (uint64_t i = 0; i < n; ++i)
        while (pairs[i].key != i)
        {
            uint32_t t = pairs[i].key;
            std::swap(pairs[i], pairs[t]);
            particles.SwapParticles(i, t);
        }
}

void SortParticles(const Matrix4x4f& particleToCamera, const Matrix4x4f& cameraToParticle,
                   ParticleStorage& particles, uint16_t mode)
{
    uint64_t n = particles.GetCount();
    if (n < 2 || mode == kParticleSortNone || mode > kParticleSortYoungestOnTop)
        return;
    Vector3f normal(particleToCamera.Get(2, 0), particleToCamera.Get(2, 1), particleToCamera.Get(2, 2));
    float length = Magnitude(normal);
    normal = length > 0.0f ? normal / length : Vector3f(0, 0, -1);
    Vector3f camera = cameraToParticle.GetPosition();
    float distance = -Dot(normal, camera);
    // A pair takes 8 bytes, so 1984 / 8 = 248 pairs fit here and the heap buffer is used from 249
    // particles on.
    ParticleSortPair local[kStackPairs];
    dynamic_array<ParticleSortPair> heap(kMemTempAlloc);
    ParticleSortPair* pairs = local;
    if (n > kStackPairs)
    {
        heap.resize_uninitialized(n);
        pairs = heap.data();
    }
    ComputeSortKeys(pairs, normal, distance, particles, mode);
    SortPairs(pairs, n);
    // The key of the pair at k becomes where the particle now at k goes.
    for (uint64_t j = 0; j < n; ++j)
        pairs[pairs[j].index].key = uint32_t(j);
    // After this the index fields are stale; the permutation reads keys only.
    ApplyPermutation(pairs, particles);
}
