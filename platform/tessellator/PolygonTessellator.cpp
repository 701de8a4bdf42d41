#include "platform/tessellator/PolygonTessellator.h"

#include <GL/glu.h>

#include <deque>
#include <new>
#include <vector>

// GLU hands out vertices through callbacks: every vertex it is given or makes
// at an intersection lives in one deque (stable addresses) and carries its
// index in the output, so the triangles come back as index triples.
struct PolygonTessellator
{
    struct Vertex
    {
        double coords[3];
        int index;
    };

    std::vector<std::vector<float>> contours;
    std::deque<Vertex> vertices;
    std::vector<float> outputVertices;
    std::vector<int> elements;
    int pendingCorner = 0;
    int corners[3] = {};
    bool failed = false;
};

namespace
{
using Tess = PolygonTessellator;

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
void GLAPIENTRY OnEnd(void* data)
{
    static_cast<Tess*>(data)->pendingCorner = 0;
}
// Registering the edge-flag callback keeps GLU to separate triangles (no fans
// or strips).
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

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
    const unsigned char* at = reinterpret_cast<const unsigned char*>(points);
    for (size_t i = 0; i < count; ++i, at += stride)
    {
        const float* point = reinterpret_cast<const float*>(at);
        contour.push_back(point[0]);
        contour.push_back(point[1]);
    }
}

bool TessellatePolygon(PolygonTessellator* tessellator)
{
    if (tessellator == nullptr)
        return false;
    Tess& tess = *tessellator;
    tess.vertices.clear();
    tess.outputVertices.clear();
    tess.elements.clear();
    tess.pendingCorner = 0;
    tess.failed = false;

    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return false;
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // A fixed normal makes the winding of the output independent of how the
    // contours run.
    gluTessNormal(glu, 0.0, 0.0, 1.0);

    gluTessBeginPolygon(glu, &tess);
    for (const std::vector<float>& contour : tess.contours)
    {
        gluTessBeginContour(glu);
        for (size_t i = 0; i + 1 < contour.size(); i += 2)
        {
            tess.vertices.push_back(Tess::Vertex{{double(contour[i]), double(contour[i + 1]), 0.0}, -1});
            gluTessVertex(glu, tess.vertices.back().coords, &tess.vertices.back());
        }
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    gluDeleteTess(glu);

    if (tess.failed)
    {
        tess.outputVertices.clear();
        tess.elements.clear();
    }
    return !tess.failed;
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
