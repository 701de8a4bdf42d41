/*
 * Builds the vertices of one trail from a self-contained record, so the job needs no access to the
 * renderer. The renderer allocates a record with its points behind it and fills it; the job then
 * attaches the output memory, writes two vertices per point and frees the record.
 */
#include "runtime/graphics/renderers/TrailStripVertices.h"

#include <cmath>

#include "runtime/foundation/memory/MemoryManager.h"

// One block holds the record and its points, so a single free releases both. A negative count is
// taken as 0. The points are left for the caller to fill.
TrailStripJobData* CreateTrailStripJobData(int pointCount)
{
    size_t points = pointCount > 0 ? size_t(pointCount) : 0;
    void* memory = TAVRO_MALLOC(kMemTempJobAlloc, sizeof(TrailStripJobData) + points * sizeof(Vector3f));
    return new (memory) TrailStripJobData();
}

void DestroyTrailStripJobData(TrailStripJobData* data)
{
    // No destructor runs here, so the record's members must not own anything. The label has to
    // match the one used for the allocation.
    TAVRO_FREE(kMemTempJobAlloc, data);
}

Vector3f* GetTrailStripPoints(TrailStripJobData* data)
{
    // The points begin right behind the record, so this is valid only for a record from
    // CreateTrailStripJobData.
    return reinterpret_cast<Vector3f*>(data + 1);
}

ColorRGBA SamplePackedColorKeys(const ColorRGBA* keys, uint32_t position)
{
    uint32_t k = position >> 16;
    if (k >= kTrailColorKeyCount - 1)
        return keys[kTrailColorKeyCount - 1]; // past the last interval
    // The top 8 of the 16 fractional bits are used. Position 0x18000 gives k = 1 and f = 128,
    // halfway from key 1 to key 2; a channel going from 0 to 255 becomes 127.
    uint32_t f = (position >> 8) & 0xFFu;
    uint32_t a = keys[k].ToUInt32();
    uint32_t b = keys[k + 1].ToUInt32();
    // Red and blue in the even bytes, green and alpha in the odd ones; each
    // pair moves by f/256 of the way in one multiply (unsigned, wrapping).
    uint32_t even = ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * f) >> 8)) & 0x00FF00FFu;
    // This pair is shifted down before the multiply, so the factor f moves the result back up into
    // the odd bytes and no final shift is needed.
    uint32_t odd =
        ((a & 0xFF00FF00u) + (((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * f) & 0xFF00FF00u;
    return ColorRGBA::FromUInt32(even | odd);
}

void BuildTrailStripVertices(const TrailStripJobData& data, const Vector3f* points, int pointCount)
{
    if (pointCount < 2 || data.outputVertices == nullptr)
        return;
    TrailStripVertex* out = data.outputVertices;
    const float last = float(pointCount - 1);
    Vector3f direction;
    for (int i = 0; i < pointCount; ++i)
    {
        Vector3f c = data.worldToCamera.MultiplyPoint3(points[i]);
        // The last point has no successor and keeps the direction of the segment before it.
        if (i < pointCount - 1)
        {
            Vector3f next = data.worldToCamera.MultiplyPoint3(points[i + 1]);
            direction = Vector3f(c.x - next.x, c.y - next.y, c.z - next.z);
        }
        // The x and y of c x d: the offset stays in the camera's x-y plane.
        float sx = c.y * direction.z - c.z * direction.y;
        float sy = c.z * direction.x - c.x * direction.z;
        float lengthSquared = sx * sx + sy * sy;
        // The length is zero when two points coincide or the segment runs straight along the line
        // of sight. The offset then stays zero and both vertices fall on the path, instead of
        // dividing by zero.
        if (lengthSquared != 0.0f)
        {
            float inverse = 1.0f / std::sqrt(lengthSquared);
            sx = sx * inverse;
            sy = sy * inverse;
        }
        float t = float(i) / last;
        float halfWidth = ((1.0f - t) * data.startWidth + t * data.endWidth) * 0.5f;
        // The factor is just below 4 << 16, so t = 1 gives interval 3 with f = 255 and stays
        // within the keys. At t = 1/3 the position is about 0x15555: interval 1, f = 85.
        ColorRGBA color = SamplePackedColorKeys(data.colors, uint32_t(t * 262143.0f));

        TrailStripVertex& left = out[2 * i];
        left.position =
            data.cameraToWorld.MultiplyPoint3(Vector3f(c.x - halfWidth * sx, c.y - halfWidth * sy, c.z));
        left.color = color;
        left.uv = Vector2f(t, 1.0f);
        TrailStripVertex& right = out[2 * i + 1];
        right.position =
            data.cameraToWorld.MultiplyPoint3(Vector3f(c.x + halfWidth * sx, c.y + halfWidth * sy, c.z));
        right.color = color;
        right.uv = Vector2f(t, 0.0f);
    }
}

void TrailStripGeometryJob(void* job)
{
    TrailStripJob* trail = static_cast<TrailStripJob*>(job);
    TrailStripJobData* data = trail->data;
    if (data == nullptr)
        return;
    // Without vertex memory the strip is skipped, but the record is still freed below.
    if (trail->output.vertices != nullptr)
    {
        data->outputVertices = static_cast<TrailStripVertex*>(trail->output.vertices);
        BuildTrailStripVertices(*data, GetTrailStripPoints(data), int(trail->output.vertexSizeOrCount / 2));
    }
    DestroyTrailStripJobData(data);
    // Cleared so that the job record does not keep a pointer to freed memory; a null here makes
    // the job return at once.
    trail->data = nullptr;
}
