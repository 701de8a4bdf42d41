#pragma once

#include <cstdint>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/particles/ParticleStorage.h"

// A particle and its sort key; after the sort the key holds where the
// particle goes.
struct ParticleSortPair
{
    uint32_t index;
    uint32_t key;
};

// Keys by sort mode: depth (clamped below zero), 100 - age, age.
void ComputeSortKeys(ParticleSortPair* pairs, const Vector3f& planeNormal, float planeDistance,
                     const ParticleStorage& particles, uint16_t mode);
// Orders the pairs greatest key bits first.
void SortPairs(ParticleSortPair* pairs, uint64_t count);
// Moves every particle to its place by swaps along the permutation's cycles.
void ApplyPermutation(ParticleSortPair* pairs, ParticleStorage& particles);
// Sorts the storage for one draw; Q is particle-to-camera.
void SortParticles(const Matrix4x4f& particleToCamera, const Matrix4x4f& cameraToParticle,
                   ParticleStorage& particles, uint16_t mode);
