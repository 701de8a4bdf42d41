/*
 * Converts vertex counts to whole primitives, dropping incomplete ones.
 */
#include "runtime/gfxdevice/GfxDeviceTypes.h"

int GetPrimitiveCount(GfxPrimitiveType type, int count, bool quadsAsTriangles)
{
    int primitives = 0;
    switch (type)
    {
    case kPrimitiveTriangles:
        primitives = count / 3;
        break;
    case kPrimitiveTriangleStrip:
        primitives = count - 2;
        break;
    case kPrimitiveQuads:
        // Dividing first drops a partial quad: 7 vertices give 7 / 4 * 2 = 2 triangles.
        primitives = quadsAsTriangles ? count / 4 * 2 : count / 4;
        break;
    case kPrimitiveLines:
        primitives = count / 2;
        break;
    case kPrimitiveLineStrip:
        primitives = count - 1;
        break;
    case kPrimitivePoints:
        primitives = count;
        break;
    }
    // A strip of one vertex would otherwise give -1.
    return primitives > 0 ? primitives : 0;
}
