/*
 * Checks the vertices that a trail's points expand into, two for each point, first by direct calls
 * and then through geometry jobs. The direct tests fill a job data block, build into a plain
 * vector and compare exact positions, texture coordinates and colours. A separate test samples the
 * packed colour keys at fixed-point positions. The last test hands three trails to a recording
 * device, draws the shared chunk and reads its bytes back, so there the order is schedule, end,
 * draw, read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/graphics/renderers/TrailStripVertices.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
const ColorRGBA kWhite(255, 255, 255, 255);
const ColorRGBA kClear(0, 0, 0, 0);

// A trail's job data with its points, freed with the fixture.
struct TrailFixture
{
    TrailStripJobData* data;
    // Two vertices for each point. The job data keeps a raw pointer into this storage, so the
    // vector must not be resized after construction.
    std::vector<TrailStripVertex> vertices;

    TrailFixture(const std::vector<Vector3f>& points, float startWidth, float endWidth,
                 ColorRGBA color = ColorRGBA(10, 20, 30, 40))
        : data(CreateTrailStripJobData(int(points.size()))), vertices(points.size() * 2)
    {
        // All keys get the same colour, so the expected vertex colour doesn't depend on where
        // along the trail a key is sampled.
        for (ColorRGBA& key : data->colors)
            key = color;
        data->worldToCamera = Matrix4x4f::identity;
        data->cameraToWorld = Matrix4x4f::identity;
        data->startWidth = startWidth;
        data->endWidth = endWidth;
        data->outputVertices = vertices.data();
        std::memcpy(GetTrailStripPoints(data), points.data(), points.size() * sizeof(Vector3f));
    }
    ~TrailFixture() { DestroyTrailStripJobData(data); }
    void Build() { BuildTrailStripVertices(*data, GetTrailStripPoints(data), int(vertices.size() / 2)); }
};

// Runs along x at a constant depth in front of a camera looking along -z, so the ribbon's width
// shows purely in y.
const std::vector<Vector3f> kLine = {Vector3f(0, 0, -10), Vector3f(1, 0, -10), Vector3f(2, 0, -10)};
} // namespace

TEST(TrailStripVertices, IdentityCameraGivesTheRibbonAroundTheLine)
{
    TrailFixture trail(kLine, 1.0f, 1.0f);
    trail.Build();
    // Even indices are the lower edge and odd ones the upper, each half the width of 1 from the
    // line.
    const Vector3f positions[6] = {Vector3f(0, -0.5f, -10), Vector3f(0, 0.5f, -10),  Vector3f(1, -0.5f, -10),
                                   Vector3f(1, 0.5f, -10),  Vector3f(2, -0.5f, -10), Vector3f(2, 0.5f, -10)};
    // u is the point's index over the last index (0, 1/2, 1); v is 1 on the lower edge and 0 on
    // the upper.
    const Vector2f uvs[6] = {Vector2f(0, 1),    Vector2f(0, 0), Vector2f(0.5f, 1),
                             Vector2f(0.5f, 0), Vector2f(1, 1), Vector2f(1, 0)};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(trail.vertices[i].position, positions[i]) << i;
        EXPECT_EQ(trail.vertices[i].uv, uvs[i]) << i;
        EXPECT_EQ(trail.vertices[i].color, ColorRGBA(10, 20, 30, 40)) << i;
    }
}

TEST(TrailStripVertices, WidthRunsFromStartToEnd)
{
    TrailFixture trail(kLine, 2.0f, 0.0f);
    trail.Build();
    // Half of the interpolated width: 2, 1 and 0 at the three points. At the last point -0.0f
    // still compares equal to 0.0f.
    const float halfWidths[3] = {1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(trail.vertices[2 * i].position.y, -halfWidths[i]);
        EXPECT_EQ(trail.vertices[2 * i + 1].position.y, halfWidths[i]);
    }
}

TEST(TrailStripVertices, NoDirectionMeansNoOffset)
{
    // Equal points, and a segment along the line of sight.
    const std::vector<Vector3f> cases[] = {
        {Vector3f(1, 1, -5), Vector3f(1, 1, -5), Vector3f(3, 1, -5)},
        {Vector3f(0, 0, -5), Vector3f(0, 0, -8), Vector3f(1, 0, -8)},
    };
    for (const std::vector<Vector3f>& points : cases)
    {
        TrailFixture trail(points, 1.0f, 1.0f);
        trail.Build();
        // Both edges must collapse onto the point itself; a normalised zero-length vector would
        // give NaN, which fails any equality.
        EXPECT_EQ(trail.vertices[0].position, points[0]);
        EXPECT_EQ(trail.vertices[1].position, points[0]);
    }
}

TEST(TrailStripVertices, FewerThanTwoPointsWriteNothing)
{
    TrailFixture trail({Vector3f(4, 5, 6)}, 1.0f, 1.0f);
    TrailStripVertex sentinel{Vector3f(7, 7, 7), kWhite, Vector2f(7, 7)};
    // A single point still has room for two vertices, so a stray write would land on these values.
    trail.vertices[0] = trail.vertices[1] = sentinel;
    trail.Build();
    EXPECT_EQ(trail.vertices[0].position, Vector3f(7, 7, 7));
    EXPECT_EQ(trail.vertices[1].uv, Vector2f(7, 7));
}

TEST(TrailStripVertices, CameraSpaceOffsetKeepsTheDepth)
{
    TrailFixture trail(kLine, 1.0f, 1.0f);
    // A camera 3 units along x: world x - 3 in camera space, and back.
    trail.data->worldToCamera = Matrix4x4f::identity;
    // Element 12 is the x translation. Point 1 goes to x = -2 in camera space and returns to x =
    // 1, so the results match those of the identity camera.
    trail.data->worldToCamera[12] = -3.0f;
    trail.data->cameraToWorld = Matrix4x4f::identity;
    trail.data->cameraToWorld[12] = 3.0f;
    trail.Build();
    EXPECT_EQ(trail.vertices[2].position, Vector3f(1, -0.5f, -10));
    EXPECT_EQ(trail.vertices[5].position, Vector3f(2, 0.5f, -10));
}

TEST(SamplePackedColorKeys, SamplesBetweenKeys)
{
    // Positions are 16.16 fixed point: the high bits pick the interval between keys and the low 16
    // bits are the fraction. Results truncate: 0x8000 is halfway, so 255 gives 127, and 262143 is
    // 3 + 65535/65536, so 255 gives 254.
    const ColorRGBA toWhite[5] = {kClear, kClear, kClear, kClear, kWhite};
    const ColorRGBA fromWhite[5] = {kWhite, kClear, kClear, kClear, kClear};
    const ColorRGBA steps[5] = {ColorRGBA(0, 0, 0, 0), ColorRGBA(100, 200, 40, 255), kClear, kClear, kClear};
    struct Case
    {
        const ColorRGBA* keys;
        uint32_t position;
        ColorRGBA expected;
    } cases[] = {
        {steps, 0, ColorRGBA(0, 0, 0, 0)},              // t = 0 is key 0
        {steps, 0x10000, ColorRGBA(100, 200, 40, 255)}, // exactly key 1
        {steps, 0x8000, ColorRGBA(50, 100, 20, 127)},
        {toWhite, 262143, ColorRGBA(254, 254, 254, 254)}, // key 4 is approached, never reached
        {fromWhite, 0x8000, ColorRGBA(0x7F, 0x7F, 0x7F, 0x7F)},
        {toWhite, 4 << 16, kWhite}, // past the last interval: the last key, nothing read beyond
        {toWhite, 0xFFFFFFFFu, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplePackedColorKeys(c.keys, c.position), c.expected) << c.position;

    const ColorRGBA same[5] = {ColorRGBA(9, 8, 7, 6), ColorRGBA(9, 8, 7, 6), ColorRGBA(9, 8, 7, 6),
                               ColorRGBA(9, 8, 7, 6), ColorRGBA(9, 8, 7, 6)};
    // Blending equal keys must not lose a unit to truncation. The odd step varies the fraction
    // across all four intervals, which end at 4 * 65536 = 262144.
    for (uint32_t p = 0; p < 262144; p += 4099)
        EXPECT_EQ(SamplePackedColorKeys(same, p), ColorRGBA(9, 8, 7, 6)) << p;
}

TEST(TrailStripVertices, TrailJobsFillOneDynamicVBOChunk)
{
    RecordingGfxDevice device;
    constexpr int kTrails = 3;
    TrailStripJob records[kTrails];
    GeometryJobData jobs[kTrails];
    for (int t = 0; t < kTrails; ++t)
    {
        // Allocated directly, not through TrailFixture, because the job frees its data and the
        // fixture's destructor would free it again.
        TrailStripJobData* data = CreateTrailStripJobData(3);
        for (ColorRGBA& key : data->colors)
            key = ColorRGBA(uint8_t(t), 0, 0, 255);
        data->worldToCamera = Matrix4x4f::identity;
        data->cameraToWorld = Matrix4x4f::identity;
        data->startWidth = data->endWidth = 1.0f;
        Vector3f* points = GetTrailStripPoints(data);
        // Each trail is shifted 10 units further up in y, so a vertex in the shared chunk shows
        // which trail wrote it.
        for (int i = 0; i < 3; ++i)
            points[i] = Vector3f(kLine[i].x, kLine[i].y + float(10 * t), kLine[i].z);
        records[t] = TrailStripJob{GeometryJobOutput(), data};
        jobs[t].handle = device.AllocateGeometryJobHandle();
        // The jobs reach their records through these pointers, so the array must outlive them.
        jobs[t].output = &records[t].output;
        jobs[t].dynamicVBO = GeometryJobData::DynamicVBOPart{sizeof(TrailStripVertex), 6, 0};
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&TrailStripGeometryJob, jobs, kTrails, kPrimitiveTriangleStrip,
                                          &chunk);
    // Must come before the draw and the checks, which read what the jobs wrote.
    device.EndGeometryJob(jobs[0].handle);
    VertexChannelBindings channels;
    device.GetDynamicVBO().DrawChunk(chunk, channels, 0x0D, nullptr, nullptr, 0);

    for (const TrailStripJob& record : records)
        EXPECT_EQ(record.data, nullptr); // each job freed its data
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = device.Draws()[0];
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangleStrip);
    // 12 bytes of position, 4 of colour and 8 of texture coordinates.
    EXPECT_EQ(draw.streams[0].stride, 24u);
    std::vector<uint8_t> bytes = draw.RangeVertexBytes(0);
    // 3 * 6 * 24 = 432 bytes, so no extra vertices join the strips. It is an assertion because the
    // copy below would overrun its vector if there were more.
    ASSERT_EQ(bytes.size(), size_t(kTrails) * 6 * sizeof(TrailStripVertex));
    std::vector<TrailStripVertex> drawn(kTrails * 6);
    std::memcpy(drawn.data(), bytes.data(), bytes.size());
    for (int t = 0; t < kTrails; ++t)
    {
        float y = float(10 * t);
        // Trails lie in job order, 6 vertices apart: trail 2 starts at vertex 12, with its edges
        // at y = 19.5 and 20.5.
        const TrailStripVertex* v = &drawn[t * 6];
        EXPECT_EQ(v[0].position, Vector3f(0, y - 0.5f, -10));
        EXPECT_EQ(v[1].position, Vector3f(0, y + 0.5f, -10));
        EXPECT_EQ(v[4].position, Vector3f(2, y - 0.5f, -10));
        EXPECT_EQ(v[5].position, Vector3f(2, y + 0.5f, -10));
        EXPECT_EQ(v[3].uv, Vector2f(0.5f, 0));
        EXPECT_EQ(v[2].color, ColorRGBA(uint8_t(t), 0, 0, 255));
    }
}
