#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"

class RenderTexture;

// A camera's shadow maps of one render by light, so that the render loop's
// later calls (transparent objects, deferred leftovers) draw with the maps the
// first call rendered. Made and cleared with the camera's render; the maps
// belong to the temporary pool. Main thread.
class ShadowMapCache
{
public:
    struct Entry
    {
        int32_t lightInstanceID = 0;
        RenderTexture* texture = nullptr;
        Matrix4x4f shadowMatrix = Matrix4x4f::identity;
        // The texture holds collected screen-space shadows.
        bool screenSpace = false;
    };

    ShadowMapCache() = default;
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;
    ~ShadowMapCache() { Clear(); }

    // Null when the light has no map here.
    const Entry* Find(int32_t lightInstanceID) const;
    void Add(const Entry& entry);
    // Returns every texture to the temporary pool.
    void Clear();
    bool IsEmpty() const { return m_Entries.empty(); }

private:
    dynamic_array<Entry> m_Entries = dynamic_array<Entry>(kMemRenderer);
};
