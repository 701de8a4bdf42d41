/*
 * Turns stored 2-D contours into triangles with GLU and, on request, joins those triangles into
 * larger convex polygons. Contours gather in the tessellator object and are kept after a run, so
 * each run works on all those added so far. Triangulate feeds them to GLU, whose callbacks write
 * vertices and index triples back into the same object; MergeConvex then reads those and fills the
 * polygon list. The getters expose these vectors directly, without copying.
 */
#include "platform/tessellator/PolygonTessellator.h"

#include <GL/glu.h>

#include <deque>
#include <map>
#include <new>
#include <utility>
#include <vector>

// GLU hands out vertices through callbacks: every vertex it is given or makes
// at an intersection lives in one deque (stable addresses) and carries its
// index in the output, so the triangles come back as index triples.
struct PolygonTessellator
{
    struct Vertex
    {
        double coords[3];
        // Position in outputVertices, counted in vertices, or -1 until a triangle first uses this
        // vertex.
        int index;
    };

    std::vector<std::vector<float>> contours;
    std::deque<Vertex> vertices;
    std::vector<float> outputVertices;
    std::vector<int> elements;
    std::vector<int> polygons;
    // Indices per entry in polygons; 0 when the last run made triangles only.
    int polygonSize = 0;
    int pendingCorner = 0;
    int corners[3] = {};
    bool failed = false;
};

namespace
{
using Tess = PolygonTessellator;

// Gives a vertex its output slot on first use and the same slot afterwards, so triangles that
// share a corner share its index, and points that no triangle uses never reach the output. With 6
// floats stored, the next new vertex gets index 3.
int OutputIndexOf(Tess& tess, Tess::Vertex& vertex)
{
    if (vertex.index < 0)
    {
        vertex.index = int(tess.outputVertices.size() / 2);
        tess.outputVertices.push_back(float(vertex.coords[0]));
        tess.outputVertices.push_back(float(vertex.coords[1]));
    }
    return vertex.index;
}

void GLAPIENTRY OnBegin(GLenum, void*) {}
// Drops a half-collected triangle so that its corners cannot mix with those of the next primitive.
void GLAPIENTRY OnEnd(void* data)
{
    static_cast<Tess*>(data)->pendingCorner = 0;
}
// Registering the edge-flag callback keeps GLU to separate triangles (no fans
// or strips).
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

// Groups corners by three, which is right only for separate triangles; in a strip or fan it would
// join the wrong ones.
void GLAPIENTRY OnVertex(void* vertexData, void* data)
{
    Tess& tess = *static_cast<Tess*>(data);
    tess.corners[tess.pendingCorner++] = OutputIndexOf(tess, *static_cast<Tess::Vertex*>(vertexData));
    if (tess.pendingCorner == 3)
    {
        tess.elements.insert(tess.elements.end(), tess.corners, tess.corners + 3);
        tess.pendingCorner = 0;
    }
}

// GLU calls this when it needs a vertex of its own, as where edges cross. The new vertex starts
// without an index, and its address comes back later as the vertexData of OnVertex. The source
// vertices and weights are ignored because a vertex carries nothing but its position.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** outData, void* data)
{
    Tess& tess = *static_cast<Tess*>(data);
    tess.vertices.push_back(Tess::Vertex{{coords[0], coords[1], 0.0}, -1});
    *outData = &tess.vertices.back();
}

void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<Tess*>(data)->failed = true;
}
} // namespace

PolygonTessellator* CreatePolygonTessellator()
{
    return new (std::nothrow) PolygonTessellator();
}

void DestroyPolygonTessellator(PolygonTessellator* tessellator)
{
    delete tessellator;
}

void AddPolygonTessellatorContour(PolygonTessellator* tessellator, const float* points, size_t stride,
                                  size_t count)
{
    if (tessellator == nullptr || points == nullptr || count == 0)
        return;
    std::vector<float>& contour = tessellator->contours.emplace_back();
    contour.reserve(count * 2);
    // The stride counts bytes, hence the byte pointer: with stride 12, points stored as three
    // floats give their first two and the third is skipped.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(points);
    for (size_t i = 0; i < count; ++i, at += stride)
    {
        const float* point = reinterpret_cast<const float*>(at);
        contour.push_back(point[0]);
        contour.push_back(point[1]);
    }
}

namespace
{
bool Triangulate(Tess& tess, GLdouble windingRule)
{
    tess.vertices.clear();
    tess.outputVertices.clear();
    tess.elements.clear();
    tess.pendingCorner = 0;
    tess.failed = false;

    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return false;
    // The _DATA variants hand each callback the pointer given to gluTessBeginPolygon, which is how
    // they reach tess without a global.
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, windingRule);
    // A fixed normal makes the winding of the output independent of how the
    // contours run.
    gluTessNormal(glu, 0.0, 0.0, 1.0);

    gluTessBeginPolygon(glu, &tess);
    for (const std::vector<float>& contour : tess.contours)
    {
        gluTessBeginContour(glu);
        for (size_t i = 0; i + 1 < contour.size(); i += 2)
        {
            // GLU keeps these pointers and may read the vertex data as late as gluTessEndPolygon,
            // so the elements must stay put while later points and combined vertices are appended.
            // A vector would move them when it grows.
            tess.vertices.push_back(Tess::Vertex{{double(contour[i]), double(contour[i + 1]), 0.0}, -1});
            gluTessVertex(glu, tess.vertices.back().coords, &tess.vertices.back());
        }
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    gluDeleteTess(glu);

    // GLU may have emitted triangles before the error; dropping them keeps a failed run from
    // showing a partial result.
    if (tess.failed)
    {
        tess.outputVertices.clear();
        tess.elements.clear();
    }
    return !tess.failed;
}

// Twice the signed area of the turn a -> b -> c (positive to the left).
double Turn(const std::vector<float>& v, int a, int b, int c)
{
    double ax = v[2 * size_t(a)], ay = v[2 * size_t(a) + 1];
    double bx = v[2 * size_t(b)], by = v[2 * size_t(b) + 1];
    double cx = v[2 * size_t(c)], cy = v[2 * size_t(c) + 1];
    return (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
}

// Joins polygon q into p across the edge p[i] -> p[i + 1] (which q runs the
// other way from q[j]); false when the result would be too large or lose its
// convexity at either end of the edge. Two convex polygons joined across a
// shared edge with both ends convex give a convex polygon.
bool TryMerge(const std::vector<float>& v, std::vector<int>& p, size_t i, const std::vector<int>& q, size_t j,
              size_t maxVertices)
{
    // The two shared vertices occur in both polygons but count once: two triangles give 3 + 3 - 2
    // = 4.
    size_t np = p.size(), nq = q.size();
    if (np + nq - 2 > maxVertices)
        return false;
    std::vector<int> merged;
    merged.reserve(np + nq - 2);
    // Walks p from the far end of the shared edge round to its start, then adds q without the two
    // shared vertices. With p = {0, 1, 2}, i = 1, q = {2, 1, 3} and j = 0, this gives 2, 0, 1 and
    // then 3.
    for (size_t k = 1; k <= np; ++k)
        merged.push_back(p[(i + k) % np]);
    for (size_t k = 2; k < nq; ++k)
        merged.push_back(q[(j + k) % nq]);
    size_t n = merged.size();
    // The ends of the shared edge now sit at 0 and np - 1, the only corners the join changes. A
    // turn of 0 passes, so collinear corners are kept.
    for (size_t at : {size_t(0), np - 1})
        if (Turn(v, merged[(at + n - 1) % n], merged[at], merged[(at + 1) % n]) < 0)
            return false;
    p = std::move(merged);
    return true;
}

// Greedy: starts with one polygon per triangle and joins the first pair that fits until a full
// pass finds none. The result depends on the triangle order and need not have the fewest polygons.
void MergeConvex(Tess& tess, size_t maxVertices)
{
    std::vector<std::vector<int>> polygons;
    for (size_t t = 0; t + 2 < tess.elements.size(); t += 3)
        polygons.push_back({tess.elements[t], tess.elements[t + 1], tess.elements[t + 2]});
    std::vector<bool> alive(polygons.size(), true);
    // Each merge removes a polygon; the edge index is made again after each.
    for (bool merged = true; merged;)
    {
        merged = false;
        // Maps each directed edge to its polygon and position. Neighbours with the same winding
        // run along a shared edge in opposite directions, so the polygon across a -> b is found
        // under b -> a.
        std::map<std::pair<int, int>, std::pair<size_t, size_t>> edges;
        for (size_t p = 0; p < polygons.size(); ++p)
            if (alive[p])
                for (size_t i = 0; i < polygons[p].size(); ++i)
                    edges[{polygons[p][i], polygons[p][(i + 1) % polygons[p].size()]}] = {p, i};
        for (size_t p = 0; p < polygons.size() && !merged; ++p)
        {
            for (size_t i = 0; alive[p] && i < polygons[p].size() && !merged; ++i)
            {
                int a = polygons[p][i], b = polygons[p][(i + 1) % polygons[p].size()];
                auto found = edges.find({b, a});
                if (found == edges.end() || found->second.first == p || !alive[found->second.first])
                    continue;
                size_t q = found->second.first;
                if (TryMerge(tess.outputVertices, polygons[p], i, polygons[q], found->second.second,
                             maxVertices))
                {
                    // The slot of q stays, so the other polygons keep their numbers. The search
                    // stops here because edges still describes the polygons before the join.
                    alive[q] = false;
                    merged = true;
                }
            }
        }
    }
    tess.polygons.clear();
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        if (!alive[p])
            continue;
        // No live polygon exceeds maxVertices, so nothing is cut off: with maxVertices 6, a quad
        // becomes four indices and two of -1.
        for (size_t k = 0; k < maxVertices; ++k)
            tess.polygons.push_back(k < polygons[p].size() ? polygons[p][k] : -1);
    }
}
} // namespace

bool TessellatePolygon(PolygonTessellator* tessellator)
{
    if (tessellator == nullptr)
        return false;
    tessellator->polygons.clear();
    tessellator->polygonSize = 0;
    return Triangulate(*tessellator, GLU_TESS_WINDING_NONZERO);
}

bool TessellateConvexPolygons(PolygonTessellator* tessellator, int windingRule, int maxVertices)
{
    if (tessellator == nullptr || maxVertices < 3)
        return false;
    tessellator->polygons.clear();
    tessellator->polygonSize = maxVertices;
    // Any rule other than kPolygonWindingOdd is treated as non-zero.
    if (!Triangulate(*tessellator,
                     windingRule == kPolygonWindingOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO))
        return false;
    MergeConvex(*tessellator, size_t(maxVertices));
    return true;
}

const int* GetPolygonTessellatorPolygons(const PolygonTessellator* tessellator)
{
    return tessellator->polygons.data();
}

size_t GetPolygonTessellatorPolygonCount(const PolygonTessellator* tessellator)
{
    return tessellator->polygonSize > 0 ? tessellator->polygons.size() / size_t(tessellator->polygonSize) : 0;
}

const float* GetPolygonTessellatorVertices(const PolygonTessellator* tessellator)
{
    return tessellator->outputVertices.data();
}

size_t GetPolygonTessellatorVertexCount(const PolygonTessellator* tessellator)
{
    return tessellator->outputVertices.size() / 2;
}

const int* GetPolygonTessellatorElements(const PolygonTessellator* tessellator)
{
    return tessellator->elements.data();
}

size_t GetPolygonTessellatorElementCount(const PolygonTessellator* tessellator)
{
    return tessellator->elements.size() / 3;
}
