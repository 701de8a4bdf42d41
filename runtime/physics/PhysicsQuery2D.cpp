#include "runtime/physics/PhysicsQuery2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/containers/inline_dynamic_array.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/GameObject.h"

namespace
{
constexpr float kInfiniteCastDistance = 100000.0f;
constexpr float kSquaredEpsilon = 1.4210855e-14f; // the float epsilon squared
constexpr float kOverlapDistance = 2.5e-5f;
constexpr float kGridMargin = 1e-3f;

struct DepthRange
{
    float minimum;
    float maximum;
};

DepthRange NormalizeDepthRange(float minDepth, float maxDepth)
{
    if (minDepth == -INFINITY)
        minDepth = -FLT_MAX;
    if (maxDepth == INFINITY)
        maxDepth = FLT_MAX;
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
    return DepthRange{minDepth, maxDepth};
}

// The direction made unit, or kept when it has no length.
Vector2f NormalizeSafe(const Vector2f& v)
{
    float length = Magnitude(v);
    return length > 0 ? v / length : v;
}

b2Vec2 ToBox2D(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

Vector2f FromBox2D(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

bool QueriesHitTriggers()
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetQueriesHitTriggers();
}

bool QueriesStartInColliders(bool force)
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return force || settings == nullptr || settings->GetQueriesStartInColliders();
}

// The filter every query applies first: the collider of a fixture it may
// report, or null.
struct FixtureFilter
{
    uint32_t layerMask;
    DepthRange depth;
    bool hitTriggers = QueriesHitTriggers();

    Collider2D* Accept(const b2Fixture* fixture) const
    {
        float z;
        return Accept(fixture, z);
    }
    // The same, with the collider's depth in `z` when the range needed it
    // (NaN when the range is unbounded and it was not read: reading it walks
    // the collider's transforms).
    Collider2D* Accept(const b2Fixture* fixture, float& z) const
    {
        z = NAN;
        if (fixture->IsSensor() && !hitTriggers)
            return nullptr;
        Collider2D* collider = GetFixtureCollider(fixture);
        GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            return nullptr;
        uint32_t layer = gameObject->GetLayer();
        if (layer > 31 || (layerMask & (1u << layer)) == 0)
            return nullptr;
        if (depth.minimum == -FLT_MAX && depth.maximum == FLT_MAX)
            return collider;
        z = collider->GetDepth();
        if (z < depth.minimum || z > depth.maximum)
            return nullptr;
        return collider;
    }
};

struct ColliderAtDepth
{
    Collider2D* collider;
    float depth;
};

// Depths the filter did not read are read here, and only when there is an
// order to make.
void SortByDepth(dynamic_array<ColliderAtDepth>& found, dynamic_array<Collider2D*>& out)
{
    if (found.size() > 1)
    {
        for (ColliderAtDepth& entry : found)
            if (std::isnan(entry.depth))
                entry.depth = entry.collider->GetDepth();
        std::sort(found.begin(), found.end(),
                  [](const ColliderAtDepth& a, const ColliderAtDepth& b) { return a.depth < b.depth; });
    }
    out.clear();
    out.reserve(found.size());
    for (const ColliderAtDepth& entry : found)
        out.push_back(entry.collider);
}

bool Contains(const dynamic_array<ColliderAtDepth>& found, const Collider2D* collider)
{
    for (const ColliderAtDepth& entry : found)
        if (entry.collider == collider)
            return true;
    return false;
}

// ---- the overlaps' grid

// The broad phase pads every box by a tenth of a unit, and in a crowd a small
// query's box meets the padded boxes of a good part of the tree on its way
// down (a circle of a unit's size visits some forty nodes of three hundred
// units). The overlap queries read the library's own boxes of the children
// instead (each holds its child wherever the body lies), from a grid made at
// the first query after a step or a change of the world's fixtures and kept
// up to date as bodies are set to new poses; the exact tests stay the same.
// Main thread only, as the queries that use it.
uint64_t g_WorldVersion = 1; // fixtures or bodies made or destroyed
uint64_t g_StepVersion = 1;  // bodies moved by a step

class OverlapGrid2D
{
public:
    // Calls report(fixture) for every child whose box meets the box (a
    // fixture comes once per child that does); false where the broad phase
    // answers better (a query over many cells, a world of many wide children)
    // or only it can (the world is stepping).
    template <class Report> bool Visit(const b2World& world, const b2AABB& box, Report report)
    {
        Span span;
        if (world.IsLocked() || !SpanOf(box, span) || Cells(span) > kMostQueryCells)
            return false;
        if (m_World != &world || m_Version != g_WorldVersion)
            Build(world);
        else if (m_StepVersion != g_StepVersion)
            Refresh();
        if (m_Wide.size() > kMostWide)
            return false;
        if (++m_Stamp == 0)
        {
            for (Entry& entry : m_Entries)
                entry.stamp = 0;
            m_Stamp = 1;
        }
        for (int32 y = span.y0; y <= span.y1; ++y)
            for (int32 x = span.x0; x <= span.x1; ++x)
                for (int32 index : m_Buckets[Bucket(x, y)])
                    VisitEntry(index, box, report);
        for (int32 index : m_Wide)
            VisitEntry(index, box, report);
        return true;
    }

    // A body set to a new pose outside a step: its children's boxes move.
    void BodyMoved(const b2Body& body)
    {
        // After a step the whole grid is read again at the next query.
        if (m_World == nullptr || m_Version != g_WorldVersion || m_StepVersion != g_StepVersion)
            return;
        const BodyEntries* found = FindBody(&body);
        if (found == nullptr)
        {
            ++g_WorldVersion;
            return;
        }
        for (int32 index = found->first; index < found->last; ++index)
            if (!Reread(index))
                return;
    }

    // The world is gone: so is all the grid held.
    void Release()
    {
        m_World = nullptr;
        m_Entries.clear_dealloc();
        m_Buckets.clear_dealloc();
        m_Wide.clear_dealloc();
        m_Bodies.clear_dealloc();
        m_Spans.clear_dealloc();
    }

private:
    static constexpr float kCellScale = 4.0f;      // cells a quarter of a unit wide
    static constexpr float kFarthest = 1.0e8f;     // cell numbers beyond are not made
    static constexpr int64_t kMostCells = 16;      // a child over more cells is asked by every query
    static constexpr int64_t kMostQueryCells = 64; // a query over more goes to the broad phase
    static constexpr size_t kMostWide = 32;        // as every query does past as many wide children
    struct Span
    {
        int32 x0, y0, x1, y1;
    };
    struct Entry
    {
        b2AABB box;
        b2Fixture* fixture;
        int32 child;
        Span span;
        uint32_t stamp;
        bool wide;
    };
    // A body's children are the entries first up to last, in a table of
    // open addresses by the body's address (only ever looked up, never
    // walked: every unit of a crowd looks itself up once a frame).
    struct BodyEntries
    {
        const b2Body* body;
        int32 first, last;
    };
    static size_t Slot(const b2Body* body, size_t mask)
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(body)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    const BodyEntries* FindBody(const b2Body* body) const
    {
        const size_t mask = m_Bodies.size() - 1;
        for (size_t slot = Slot(body, mask);; slot = (slot + 1) & mask)
        {
            const BodyEntries& entry = m_Bodies[slot];
            if (entry.body == body)
                return &entry;
            if (entry.body == nullptr)
                return nullptr;
        }
    }
    void AddBody(const BodyEntries& added)
    {
        const size_t mask = m_Bodies.size() - 1;
        size_t slot = Slot(added.body, mask);
        while (m_Bodies[slot].body != nullptr)
            slot = (slot + 1) & mask;
        m_Bodies[slot] = added;
    }

    // The child's box read again and its cells changed where it moved to
    // others; false where it grew too wide for them (the next query builds
    // anew).
    bool Reread(int32 index)
    {
        Entry& entry = m_Entries[size_t(index)];
        entry.box = entry.fixture->GetAABB(entry.child);
        if (entry.wide || StillSpans(entry.box, entry.span))
            return true;
        Span span;
        if (!SpanOf(entry.box, span) || Cells(span) > kMostCells)
        {
            ++g_WorldVersion;
            return false;
        }
        if (span.x0 == entry.span.x0 && span.x1 == entry.span.x1 && span.y0 == entry.span.y0 &&
            span.y1 == entry.span.y1)
            return true;
        Unlist(index, entry.span);
        entry.span = span;
        List(index, span);
        return true;
    }
    void Refresh()
    {
        m_StepVersion = g_StepVersion;
        for (int32 index = 0; index < int32(m_Entries.size()); ++index)
            if (!Reread(index))
            {
                Build(*m_World);
                return;
            }
    }

    template <class Report> void VisitEntry(int32 index, const b2AABB& box, Report& report)
    {
        Entry& entry = m_Entries[size_t(index)];
        if (entry.stamp == m_Stamp)
            return;
        entry.stamp = m_Stamp;
        if (b2TestOverlap(entry.box, box))
            report(entry.fixture);
    }

    // Whether a box still covers just the cells it did: most children move
    // within their cells from one step to the next. The same cells as SpanOf
    // finds (scaling by a power of two is exact, and so are the cell numbers
    // as floats this near), without its floors.
    static bool StillSpans(const b2AABB& box, const Span& span)
    {
        constexpr int32 kExact = 1 << 23;
        if (!(span.x0 > -kExact && span.y0 > -kExact && span.x1 < kExact && span.y1 < kExact))
            return false;
        const float x0 = box.lowerBound.x * kCellScale, y0 = box.lowerBound.y * kCellScale;
        const float x1 = box.upperBound.x * kCellScale, y1 = box.upperBound.y * kCellScale;
        return float(span.x0) <= x0 && x0 < float(span.x0 + 1) && float(span.y0) <= y0 &&
               y0 < float(span.y0 + 1) && float(span.x1) <= x1 && x1 < float(span.x1 + 1) &&
               float(span.y1) <= y1 && y1 < float(span.y1 + 1);
    }
    // The cells a box covers; false for a box off the number line or too far.
    static bool SpanOf(const b2AABB& box, Span& span)
    {
        const float x0 = box.lowerBound.x * kCellScale, y0 = box.lowerBound.y * kCellScale;
        const float x1 = box.upperBound.x * kCellScale, y1 = box.upperBound.y * kCellScale;
        if (!(std::fabs(x0) <= kFarthest && std::fabs(y0) <= kFarthest && std::fabs(x1) <= kFarthest &&
              std::fabs(y1) <= kFarthest && x0 <= x1 && y0 <= y1))
            return false;
        span = Span{Floor(x0), Floor(y0), Floor(x1), Floor(y1)};
        return true;
    }
    static int32 Floor(float value)
    {
        const int32 truncated = int32(value);
        return float(truncated) > value ? truncated - 1 : truncated;
    }
    static int64_t Cells(const Span& span)
    {
        return int64_t(span.x1 - span.x0 + 1) * int64_t(span.y1 - span.y0 + 1);
    }
    // The cells share a table of buckets; children of cells that fall into
    // one bucket are all read, and their boxes tell them apart.
    size_t Bucket(int32 x, int32 y) const
    {
        return size_t((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) & (m_Buckets.size() - 1);
    }
    void List(int32 index, const Span& span)
    {
        for (int32 y = span.y0; y <= span.y1; ++y)
            for (int32 x = span.x0; x <= span.x1; ++x)
            {
                dynamic_array<int32>& bucket = m_Buckets[Bucket(x, y)];
                // Two cells of one child may share a bucket: listed once.
                if (std::find(bucket.begin(), bucket.end(), index) == bucket.end())
                    bucket.push_back(index);
            }
    }
    void Unlist(int32 index, const Span& span)
    {
        for (int32 y = span.y0; y <= span.y1; ++y)
            for (int32 x = span.x0; x <= span.x1; ++x)
            {
                // The others keep their order, and a moved child comes last
                // in its new buckets: the order follows the world's history.
                dynamic_array<int32>& bucket = m_Buckets[Bucket(x, y)];
                const auto at = std::find(bucket.begin(), bucket.end(), index);
                if (at != bucket.end())
                    bucket.erase(at);
            }
    }

    void Build(const b2World& world)
    {
        m_World = &world;
        m_Version = g_WorldVersion;
        m_StepVersion = g_StepVersion;
        m_Entries.clear();
        m_Wide.clear();
        m_Spans.clear();
        for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        {
            if (!body->IsEnabled())
                continue;
            const int32 first = int32(m_Entries.size());
            for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
                 fixture = fixture->GetNext())
                for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
                    m_Entries.push_back(Entry{fixture->GetAABB(child), const_cast<b2Fixture*>(fixture), child,
                                              Span{0, 0, 0, 0}, 0, false});
            m_Spans.push_back(BodyEntries{body, first, int32(m_Entries.size())});
        }
        // At most half the slots taken, so that a search ends soon at an
        // empty one.
        size_t slots = 64;
        while (slots < 2 * m_Spans.size())
            slots *= 2;
        m_Bodies.resize_initialized(slots, BodyEntries{nullptr, 0, 0});
        std::fill(m_Bodies.begin(), m_Bodies.end(), BodyEntries{nullptr, 0, 0});
        for (const BodyEntries& added : m_Spans)
            AddBody(added);
        // Twice as many buckets as children at least; kept (and their room)
        // from one build to the next.
        size_t buckets = 256;
        while (buckets < 2 * m_Entries.size())
            buckets *= 2;
        if (m_Buckets.size() < buckets)
            m_Buckets.resize_initialized(buckets, dynamic_array<int32>(kMemPhysics2D), true);
        for (dynamic_array<int32>& bucket : m_Buckets)
            bucket.clear();
        for (int32 index = 0; index < int32(m_Entries.size()); ++index)
        {
            Entry& entry = m_Entries[size_t(index)];
            entry.wide = !SpanOf(entry.box, entry.span) || Cells(entry.span) > kMostCells;
            if (entry.wide)
                m_Wide.push_back(index);
            else
                List(index, entry.span);
        }
    }

    const b2World* m_World = nullptr;
    uint64_t m_Version = 0;
    uint64_t m_StepVersion = 0;
    uint32_t m_Stamp = 0;
    dynamic_array<Entry> m_Entries{kMemPhysics2D};
    dynamic_array<dynamic_array<int32>> m_Buckets{kMemPhysics2D};
    dynamic_array<int32> m_Wide{kMemPhysics2D};
    dynamic_array<BodyEntries> m_Bodies{kMemPhysics2D}; // the table
    dynamic_array<BodyEntries> m_Spans{kMemPhysics2D};  // what the last build found, in the world's order
};

// Made at its first use; every moved body and every query after reads it
// through a plain pointer rather than the guard of a local static.
OverlapGrid2D* g_OverlapGrid = nullptr;

[[gnu::noinline]] OverlapGrid2D& MakeOverlapGrid()
{
    static OverlapGrid2D grid;
    g_OverlapGrid = &grid;
    return grid;
}

inline OverlapGrid2D& TheOverlapGrid()
{
    return g_OverlapGrid != nullptr ? *g_OverlapGrid : MakeOverlapGrid();
}

// ---- overlaps

// What the overlap queries share: the children whose boxes meet the query's
// (from the grid, or the broad phase while the world steps), one entry per
// collider that passes the filter and the exact test, and the result by
// ascending depth.
class OverlapQuery2D : public b2QueryCallback
{
public:
    explicit OverlapQuery2D(const FixtureFilter& filter) : m_Filter(filter), m_Found(kMemTempAlloc) {}
    int Run(b2World& world, dynamic_array<Collider2D*>& out)
    {
        // Widened a little: the exact tests take what lies within the
        // overlap distance of the query, and a box that only touches it.
        b2AABB box = GetBounds();
        const b2Vec2 margin(kGridMargin, kGridMargin);
        box.lowerBound -= margin;
        box.upperBound += margin;
        // The grid's boxes are the children's own, not the broad phase's
        // padded ones, so what meets them mostly lies within reach: the
        // bounds test before the filter would only read the shape and the
        // body a second time.
        if (!TheOverlapGrid().Visit(world, box, [this](b2Fixture* fixture) { Report(fixture); }))
            world.QueryAABB(this, GetBounds());
        SortByDepth(m_Found, out);
        return int(out.size());
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        // The library's own bounds first: the filter reads the collider and
        // its game object, far off in memory, for what is mostly out of reach.
        if (MayOverlap(*fixture))
            Report(fixture);
        return true;
    }

protected:
    virtual b2AABB GetBounds() const = 0;
    // False only where the exact test is sure to fail.
    virtual bool MayOverlap(const b2Fixture&) const { return true; }
    virtual bool Overlaps(const b2Fixture& fixture) const = 0;

private:
    void Report(b2Fixture* fixture)
    {
        float depth;
        Collider2D* collider = m_Filter.Accept(fixture, depth);
        if (collider != nullptr && !Contains(m_Found, collider) && Overlaps(*fixture))
            m_Found.push_back(ColliderAtDepth{collider, depth});
    }

    FixtureFilter m_Filter;
    // A query mostly finds a handful: room for them without an allocation.
    inline_dynamic_array<ColliderAtDepth, 16> m_Found;
};

class OverlapPointQuery2D final : public OverlapQuery2D
{
public:
    OverlapPointQuery2D(const Vector2f& point, const FixtureFilter& filter)
        : OverlapQuery2D(filter), m_Point(ToBox2D(point))
    {
    }

protected:
    b2AABB GetBounds() const override
    {
        b2AABB box;
        box.lowerBound = m_Point;
        box.upperBound = m_Point;
        return box;
    }
    bool Overlaps(const b2Fixture& fixture) const override { return fixture.TestPoint(m_Point); }

private:
    b2Vec2 m_Point;
};

// Circle and area overlaps: the shape at the identity transform against each
// fixture's children, through the distance between them.
class OverlapShapeQuery2D final : public OverlapQuery2D
{
public:
    OverlapShapeQuery2D(const b2Shape& shape, const FixtureFilter& filter)
        : OverlapQuery2D(filter), m_Shape(shape)
    {
        m_Identity.SetIdentity();
        shape.ComputeAABB(&m_Bounds, m_Identity, 0);
    }
    // With the shape's bounds known to the caller.
    OverlapShapeQuery2D(const b2Shape& shape, const b2AABB& bounds, const FixtureFilter& filter)
        : OverlapQuery2D(filter), m_Shape(shape), m_Bounds(bounds)
    {
        m_Identity.SetIdentity();
    }

protected:
    b2AABB GetBounds() const override { return m_Bounds; }
    bool MayOverlap(const b2Fixture& fixture) const override
    {
        const b2Shape* shape = fixture.GetShape();
        return shape->GetType() == b2Shape::e_chain ||
               !ClearlyApart(*shape, fixture.GetBody()->GetTransform(), 0);
    }
    bool Overlaps(const b2Fixture& fixture) const override
    {
        const b2Shape* shape = fixture.GetShape();
        int children = shape->GetType() == b2Shape::e_chain ? shape->GetChildCount() : 1;
        for (int child = 0; child < children; ++child)
        {
            if (children > 1 && ClearlyApart(*shape, fixture.GetBody()->GetTransform(), child))
                continue;
            switch (CirclesClearly(*shape, fixture.GetBody()->GetTransform()))
            {
            case kClearlyApart:
                return false;
            case kClearlyOverlapping:
                return true;
            default:
                break;
            }
            b2DistanceInput input;
            input.proxyA.Set(&m_Shape, 0);
            input.proxyB.Set(shape, child);
            input.transformA = m_Identity;
            input.transformB = fixture.GetBody()->GetTransform();
            input.useRadii = true;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            if (output.distance <= kOverlapDistance)
                return true;
        }
        return false;
    }

private:
    // The overlap distance with room for rounding at the query's coordinates.
    float Reach() const
    {
        if (m_Reach < 0)
            m_Reach =
                kOverlapDistance +
                1e-5f *
                    (1.0f + std::max({std::fabs(m_Bounds.lowerBound.x), std::fabs(m_Bounds.lowerBound.y),
                                      std::fabs(m_Bounds.upperBound.x), std::fabs(m_Bounds.upperBound.y)}));
        return m_Reach;
    }

    // Most fixtures the broad phase hands over only have their padded boxes
    // near the query, which in a crowd are several times the shapes' own:
    // a gap between the child's own bounds and the query's wider than the
    // overlap distance (with room for rounding at these coordinates) rules
    // it out without the distance solver.
    bool ClearlyApart(const b2Shape& shape, const b2Transform& transform, int child) const
    {
        b2AABB bounds;
        shape.ComputeAABB(&bounds, transform, child);
        const float reach = Reach();
        return bounds.lowerBound.x - m_Bounds.upperBound.x > reach ||
               m_Bounds.lowerBound.x - bounds.upperBound.x > reach ||
               bounds.lowerBound.y - m_Bounds.upperBound.y > reach ||
               m_Bounds.lowerBound.y - bounds.upperBound.y > reach;
    }

    // Two circles whose centres lie well inside the sum of their radii (a
    // crowd's own member, and whoever it walks into) or well beyond it with
    // the overlap distance (the members beside it, whose boxes meet the
    // query's), without the solver; only a gap within rounding of the
    // overlap distance is left to it.
    enum CircleVerdict
    {
        kNotCircles,
        kClearlyOverlapping,
        kClearlyApart,
        kTooClose,
    };
    CircleVerdict CirclesClearly(const b2Shape& shape, const b2Transform& transform) const
    {
        if (m_Shape.GetType() != b2Shape::e_circle || shape.GetType() != b2Shape::e_circle)
            return kNotCircles;
        const auto& query = static_cast<const b2CircleShape&>(m_Shape);
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        const b2Vec2 apart = b2Mul(transform, circle.m_p) - query.m_p;
        const float room = Reach() - kOverlapDistance;
        const float radii = query.m_radius + circle.m_radius;
        const float inside = radii - room;
        const float squared = apart.LengthSquared();
        if (inside > 0 && squared < inside * inside)
            return kClearlyOverlapping;
        const float beyond = radii + Reach() + room;
        return squared > beyond * beyond ? kClearlyApart : kTooClose;
    }

    const b2Shape& m_Shape;
    b2AABB m_Bounds;
    b2Transform m_Identity;
    mutable float m_Reach = -1; // the widest gap that may still be an overlap, once asked
};

// ---- rays

void KeepNearestPerCollider(dynamic_array<RaycastHit2D>& hits, const RaycastHit2D& hit)
{
    for (RaycastHit2D& held : hits)
        if (held.collider == hit.collider)
        {
            if (held.fraction > hit.fraction)
                held = hit;
            return;
        }
    hits.push_back(hit);
}

class Raycast2DQuery final : public b2RayCastCallback
{
public:
    Raycast2DQuery(const Vector2f& origin, const Vector2f& end, uint32_t layerMask, DepthRange depth)
        : m_Origin(origin), m_End(end), m_Filter{layerMask, depth}
    {
    }
    int Run(b2World& world, bool startInColliders, dynamic_array<RaycastHit2D>& hits)
    {
        m_Hits = &hits;
        float lengthSq = SqrMagnitude(m_End - m_Origin);
        if (startInColliders)
        {
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            OverlapPointQuery2D(m_Origin, m_Filter).Run(world, inside);
            Vector2f normal = lengthSq > kSquaredEpsilon ? NormalizeSafe(m_Origin - m_End) : Vector2f::zero;
            for (Collider2D* collider : inside)
            {
                RaycastHit2D hit;
                hit.centroid = m_Origin;
                hit.point = m_Origin;
                hit.normal = normal;
                hit.collider = collider;
                hits.push_back(hit);
            }
        }
        if (lengthSq > kSquaredEpsilon)
        {
            world.RayCast(this, ToBox2D(m_Origin), ToBox2D(m_End));
            std::sort(hits.begin(), hits.end(),
                      [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
        }
        return int(hits.size());
    }
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr)
            return -1;
        RaycastHit2D hit;
        hit.centroid = FromBox2D(point);
        hit.point = hit.centroid;
        hit.normal = FromBox2D(normal);
        hit.distance = fraction > 0 ? Magnitude(hit.point - m_Origin) : 0;
        hit.fraction = fraction;
        hit.collider = collider;
        KeepNearestPerCollider(*m_Hits, hit);
        // Never clip the ray: every fixture along it is reported.
        return 1;
    }

private:
    Vector2f m_Origin;
    Vector2f m_End;
    FixtureFilter m_Filter;
    dynamic_array<RaycastHit2D>* m_Hits = nullptr;
};

// ---- casts

// One fixture the broad phase reported, and its best hit so far.
struct CastCandidate
{
    b2Fixture* fixture = nullptr;
    int32_t child = -1;
    float fraction = 0;
    float distance = 0;
    Vector2f centroid;
};

class Cast2DQueryBase : public b2QueryCallback
{
public:
    Cast2DQueryBase(const Vector2f& origin, const Vector2f& end, uint32_t layerMask, DepthRange depth)
        : m_Origin(origin), m_End(end), m_Filter{layerMask, depth}, m_Candidates(kMemTempAlloc)
    {
    }
    virtual const b2Shape& GetShape() const = 0;

    int Run(b2World& world, bool startInColliders, dynamic_array<RaycastHit2D>& hits)
    {
        const b2Shape& shape = GetShape();
        b2Transform atOrigin(ToBox2D(m_Origin), b2Rot(0));
        b2Transform atEnd(ToBox2D(m_End), b2Rot(0));
        b2AABB first, last, swept;
        shape.ComputeAABB(&first, atOrigin, 0);
        shape.ComputeAABB(&last, atEnd, 0);
        swept.Combine(first, last);
        hits.clear();
        m_Candidates.clear();
        world.QueryAABB(this, swept);

        b2TOIInput input;
        input.proxyA.Set(&shape, 0);
        input.sweepA.localCenter.SetZero();
        input.sweepA.c0 = ToBox2D(m_Origin);
        input.sweepA.c = ToBox2D(m_End);
        input.sweepA.a0 = input.sweepA.a = 0;
        input.sweepA.alpha0 = 0;
        for (CastCandidate& candidate : m_Candidates)
        {
            const b2Shape* target = candidate.fixture->GetShape();
            const b2Body* body = candidate.fixture->GetBody();
            float limit = 1;
            for (int child = 0; child < target->GetChildCount(); ++child)
            {
                input.proxyB.Set(target, child);
                input.sweepB.localCenter = body->GetLocalCenter();
                input.sweepB.c0 = input.sweepB.c = body->GetWorldCenter();
                input.sweepB.a0 = input.sweepB.a = body->GetAngle();
                input.sweepB.alpha0 = 0;
                input.tMax = limit;
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);
                float t;
                if (output.state == b2TOIOutput::e_touching)
                {
                    t = output.t;
                    if (t <= 1.1920929e-6f && !startInColliders &&
                        b2TestOverlap(&shape, 0, target, child, atOrigin, body->GetTransform()))
                        continue;
                }
                else if (output.state == b2TOIOutput::e_overlapped && startInColliders)
                    t = output.t;
                else
                    continue;
                candidate.centroid = m_Origin + t * (m_End - m_Origin);
                candidate.distance = Magnitude(candidate.centroid - m_Origin);
                candidate.fraction = t;
                candidate.child = child;
                limit = t;
            }
        }
        m_Candidates.erase(std::remove_if(m_Candidates.begin(), m_Candidates.end(),
                                          [](const CastCandidate& c) { return c.child < 0; }),
                           m_Candidates.end());
        std::sort(m_Candidates.begin(), m_Candidates.end(),
                  [](const CastCandidate& a, const CastCandidate& b) { return a.fraction < b.fraction; });
        for (const CastCandidate& candidate : m_Candidates)
        {
            Collider2D* collider = GetFixtureCollider(candidate.fixture);
            bool held = false;
            for (RaycastHit2D& hit : hits)
                if (hit.collider == collider)
                {
                    held = true;
                    if (candidate.fraction < hit.fraction)
                        MakeHit(candidate, collider, hit);
                    break;
                }
            RaycastHit2D hit;
            if (!held && MakeHit(candidate, collider, hit))
                hits.push_back(hit);
        }
        return int(hits.size());
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        if (m_Filter.Accept(fixture) != nullptr)
        {
            CastCandidate& candidate = m_Candidates.emplace_back();
            candidate.fixture = fixture;
        }
        return true;
    }

protected:
    // The contact of the cast shape at the candidate's centroid with the
    // candidate's child; false when they have no point in common.
    virtual bool Collide(const b2Shape& target, int child, const b2Transform& targetTransform,
                         const b2Transform& castTransform, b2Manifold& manifold) const = 0;

private:
    bool MakeHit(const CastCandidate& candidate, Collider2D* collider, RaycastHit2D& hit) const
    {
        const b2Shape* target = candidate.fixture->GetShape();
        const b2Transform& targetTransform = candidate.fixture->GetBody()->GetTransform();
        b2Transform castTransform(ToBox2D(candidate.centroid), b2Rot(0));
        b2Manifold manifold;
        manifold.pointCount = 0;
        if (!Collide(*target, candidate.child, targetTransform, castTransform, manifold) ||
            manifold.pointCount < 1)
            return false;
        // The hit collider is the manifold's first shape: its normal already
        // points from the collider towards the cast shape.
        b2WorldManifold world;
        world.Initialize(&manifold, targetTransform, target->m_radius, castTransform, GetShape().m_radius);
        hit.centroid = candidate.centroid;
        hit.point = FromBox2D(world.points[0]);
        hit.normal = FromBox2D(world.normal);
        hit.distance = candidate.distance;
        hit.fraction = candidate.fraction;
        hit.collider = collider;
        return true;
    }

    Vector2f m_Origin;
    Vector2f m_End;
    FixtureFilter m_Filter;
    dynamic_array<CastCandidate> m_Candidates;
};

class CircleCast2DQuery final : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(const Vector2f& origin, float radius, const Vector2f& end, uint32_t layerMask,
                      DepthRange depth)
        : Cast2DQueryBase(origin, end, layerMask, depth)
    {
        m_Circle.m_radius = radius;
    }
    const b2Shape& GetShape() const override { return m_Circle; }

protected:
    bool Collide(const b2Shape& target, int child, const b2Transform& targetTransform,
                 const b2Transform& castTransform, b2Manifold& manifold) const override
    {
        switch (target.GetType())
        {
        case b2Shape::e_circle:
            b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(&target), targetTransform,
                             &m_Circle, castTransform);
            return true;
        case b2Shape::e_polygon:
            b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&target), targetTransform,
                                      &m_Circle, castTransform);
            return true;
        case b2Shape::e_edge:
            b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(&target), targetTransform,
                                   &m_Circle, castTransform);
            return true;
        case b2Shape::e_chain:
        {
            b2EdgeShape edge;
            static_cast<const b2ChainShape&>(target).GetChildEdge(&edge, child);
            b2CollideEdgeAndCircle(&manifold, &edge, targetTransform, &m_Circle, castTransform);
            return true;
        }
        default:
            return false;
        }
    }

private:
    b2CircleShape m_Circle;
};

int RunCircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                  uint32_t layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr || !(radius > 1e-4f))
        return 0;
    bool infinite = distance == INFINITY;
    Vector2f end = origin + (infinite ? kInfiniteCastDistance : distance) * NormalizeSafe(direction);
    CircleCast2DQuery query(origin, radius, end, layerMask, NormalizeDepthRange(minDepth, maxDepth));
    int count = query.Run(*world, QueriesStartInColliders(false), hits);
    if (infinite)
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kInfiniteCastDistance;
    return count;
}

// The library's distance and time-of-impact routines count their calls in
// globals, so casts from several workers take turns inside the library.
std::mutex g_ParticleCastMutex;
} // namespace

namespace PhysicsQuery2D
{
int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask,
            float minDepth, float maxDepth, bool force, RaycastHit2D* hits, int capacity)
{
    b2World* world = GetBox2DWorld();
    if (capacity <= 0 || hits == nullptr || world == nullptr)
        return 0;
    Vector2f unit = NormalizeSafe(direction);
    bool infinite = distance == INFINITY;
    Vector2f end = origin + (infinite ? kInfiniteCastDistance : distance) * unit;
    float length = Magnitude(end - origin);
    if (!std::isfinite(length))
        end = origin + kInfiniteCastDistance * unit;
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    Raycast2DQuery query(origin, end, layerMask, NormalizeDepthRange(minDepth, maxDepth));
    query.Run(*world, QueriesStartInColliders(force), found);
    int count = std::min(int(found.size()), capacity);
    for (int i = 0; i < count; ++i)
    {
        hits[i] = found[uint64_t(i)];
        if (infinite)
            hits[i].fraction *= kInfiniteCastDistance;
    }
    return count;
}

int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
               uint32_t layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int capacity)
{
    if (capacity <= 0 || hits == nullptr)
        return 0;
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    RunCircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, found);
    int count = std::min(int(found.size()), capacity);
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}

int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                  uint32_t layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits)
{
    return RunCircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hits);
}

int GetRayIntersection(const PhysicsRay& ray, float distance, uint32_t layerMask,
                       dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    float length = Magnitude(ray.direction);
    Vector3f direction = length > 0 ? ray.direction / length : ray.direction;
    bool infinite = distance == INFINITY;
    float travel = infinite ? kInfiniteCastDistance : distance;
    float scale = infinite ? 1.0f : 1.0f / distance;
    float endZ = ray.origin.z + travel * direction.z;
    if (!(std::fabs(ray.origin.z - endZ) > 1e-6f))
        return 0;
    Vector2f origin(ray.origin.x, ray.origin.y);
    Vector2f planar(direction.x, direction.y);
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    Raycast2DQuery query(origin, origin + travel * planar, layerMask,
                         NormalizeDepthRange(ray.origin.z, endZ));
    if (query.Run(*world, true, found) == 0)
        return 0;
    bool forward = ray.origin.z < endZ;
    std::stable_sort(found.begin(), found.end(),
                     [forward](const RaycastHit2D& a, const RaycastHit2D& b)
                     {
                         float za = a.collider->GetDepth(), zb = b.collider->GetDepth();
                         return forward ? za < zb : za > zb;
                     });
    for (RaycastHit2D& hit : found)
    {
        // Where the ray crosses the plane of the collider's depth.
        float along = (hit.collider->GetDepth() - ray.origin.z) / direction.z;
        if (!(along >= 0) || !std::isfinite(along))
            continue;
        Vector2f point = origin + along * planar;
        if (!hit.collider->OverlapPoint(point))
            continue;
        hit.point = point;
        hit.distance = along * scale;
        hit.fraction = along * scale;
        hits.push_back(hit);
    }
    return int(hits.size());
}

Collider2D* OverlapPoint(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth)
{
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    return OverlapPointAll(point, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

void WorldChanged()
{
    ++g_WorldVersion;
}

void WorldStepped()
{
    ++g_StepVersion;
}

void WorldDestroyed()
{
    ++g_WorldVersion;
    TheOverlapGrid().Release();
}

void BodyMoved(const b2Body& body)
{
    TheOverlapGrid().BodyMoved(body);
}

int OverlapPointAll(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth,
                    dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    FixtureFilter filter{layerMask, NormalizeDepthRange(minDepth, maxDepth)};
    return OverlapPointQuery2D(point, filter).Run(*world, colliders);
}

Collider2D* OverlapCircle(const Vector2f& centre, float radius, uint32_t layerMask, float minDepth,
                          float maxDepth)
{
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    return OverlapCircleAll(centre, radius, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

int OverlapCircleAll(const Vector2f& centre, float radius, uint32_t layerMask, float minDepth, float maxDepth,
                     dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    if (!(radius >= 1e-5f))
        return OverlapPointAll(centre, layerMask, minDepth, maxDepth, colliders);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius))
        return 0;
    b2CircleShape circle;
    circle.m_p = ToBox2D(centre);
    circle.m_radius = radius;
    FixtureFilter filter{layerMask, NormalizeDepthRange(minDepth, maxDepth)};
    return OverlapShapeQuery2D(circle, filter).Run(*world, colliders);
}

int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, uint32_t layerMask, float minDepth,
                   float maxDepth, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    Vector2f lower = Min(pointA, pointB), upper = Max(pointA, pointB);
    for (float value : {lower.x, lower.y, upper.x, upper.y})
        if (!std::isfinite(value))
            return 0;
    if (!(upper.x - lower.x >= 0) || !(upper.y - lower.y >= 0))
        return 0;
    // Set from the corners directly: the library's hull would turn a box of
    // no height into a 2 x 2 square, where a thin one must stay thin. The
    // vertices, normals and bounds are the upright box's own, as the
    // library's box of angle 0 makes them, without its turn (a trap asks
    // one of these every frame).
    const float halfWidth = 0.5f * (upper.x - lower.x), halfHeight = 0.5f * (upper.y - lower.y);
    const b2Vec2 centre = ToBox2D(0.5f * (lower + upper));
    b2PolygonShape box;
    box.m_count = 4;
    box.m_vertices[0].Set(centre.x - halfWidth, centre.y - halfHeight);
    box.m_vertices[1].Set(centre.x + halfWidth, centre.y - halfHeight);
    box.m_vertices[2].Set(centre.x + halfWidth, centre.y + halfHeight);
    box.m_vertices[3].Set(centre.x - halfWidth, centre.y + halfHeight);
    box.m_normals[0].Set(0.0f, -1.0f);
    box.m_normals[1].Set(1.0f, 0.0f);
    box.m_normals[2].Set(0.0f, 1.0f);
    box.m_normals[3].Set(-1.0f, 0.0f);
    box.m_centroid = centre;
    box.m_radius = GetBox2DTunables().polygonRadius;
    b2AABB bounds;
    bounds.lowerBound.Set(box.m_vertices[0].x - box.m_radius, box.m_vertices[0].y - box.m_radius);
    bounds.upperBound.Set(box.m_vertices[2].x + box.m_radius, box.m_vertices[2].y + box.m_radius);
    FixtureFilter filter{layerMask, NormalizeDepthRange(minDepth, maxDepth)};
    return OverlapShapeQuery2D(box, bounds, filter).Run(*world, colliders);
}

int CastParticleRays(const ParticleCollisionQuery* rays, int rayCount, BatchHit* hits, uint32_t layerMask,
                     int limit)
{
    if (rays == nullptr || hits == nullptr || rayCount <= 0 || limit <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_ParticleCastMutex);
    const float radius = GetBox2DTunables().polygonRadius;
    int written = 0;
    for (int i = 0; i < rayCount && written < limit; ++i)
    {
        const ParticleCollisionQuery& ray = rays[i];
        Vector2f start(ray.start.x, ray.start.y);
        Vector2f delta(ray.end.x - ray.start.x, ray.end.y - ray.start.y);
        RaycastHit2D hit;
        if (CircleCast(start, ray.radius, delta, Magnitude(delta), layerMask, -INFINITY, INFINITY, &hit, 1) !=
            1)
            continue;
        BatchHit& out = hits[written++];
        out.segmentIndex = ray.tag;
        out.point =
            Vector3f(hit.point.x + radius * hit.normal.x, hit.point.y + radius * hit.normal.y, ray.end.z);
        out.normal = Vector3f(hit.normal.x, hit.normal.y, 0);
        out.colliderInstanceID = hit.collider->GetInstanceID();
        Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false);
        out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : hit.collider->GetInstanceID();
    }
    return written;
}
} // namespace PhysicsQuery2D
