#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"

// A surface a particle met: a plane and what it belongs to.
struct ParticleCollisionPlane
{
    Vector3f normal{0, 0, 0};
    float distance = 0.0f;
    int32_t colliderInstanceID = -1;
    int32_t bodyInstanceID = -1;
};

// Surfaces found by world queries, kept by cell and direction of motion so
// that one query serves every particle passing the cell the same way. Open
// addressing over occupancy flags, so that no key is reserved, and cleared
// when it reaches its cap, so that it cannot grow without end.
class ParticleCollisionWorldCache
{
public:
    static constexpr uint32_t kMaxEntries = 1u << 15;

    static uint64_t Key(const Vector3f& position, const Vector3f& direction, float cellSize);
    void Insert(const Vector3f& position, const Vector3f& direction, const ParticleCollisionPlane& plane,
                float cellSize);
    bool Find(const Vector3f& position, const Vector3f& direction, float cellSize,
              ParticleCollisionPlane& out) const;
    uint32_t GetCount() const { return m_Count; }
    void Clear();

private:
    struct Entry
    {
        uint64_t key;
        ParticleCollisionPlane plane;
    };
    uint64_t Slot(uint64_t key, uint64_t probe) const;
    void Grow();

    dynamic_array<Entry> m_Entries{kMemParticles};
    dynamic_array<uint8_t> m_Used{kMemParticles};
    uint32_t m_Count = 0;
};
