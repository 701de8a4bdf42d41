/*
 * Offers static debug drawing calls that take their arguments by value and hand them on by
 * reference.
 */
#pragma once
// TavroEngine.Gizmos: debug drawing. The player's natives accept every call
// and draw nothing.
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

class Gizmos : public pravik::Object
{
    PRAVIK_OBJECT(Gizmos, pravik::Object)
public:
    // The by-value parameters are named objects, so they can bind to the non-const references of
    // the internal method even when the caller passes temporaries.
    static void DrawWireCube(Vector3 center, Vector3 size) { INTERNAL_CALL_DrawWireCube(center, size); }
    static void DrawCube(Vector3 center, Vector3 size) { INTERNAL_CALL_DrawCube(center, size); }
    static void set_color(Color value);
    static void set_matrix(Matrix4x4 value);

    static void INTERNAL_CALL_DrawWireCube(Vector3& center, Vector3& size);
    static void INTERNAL_CALL_DrawCube(Vector3& center, Vector3& size);
};

} // namespace TavroEngine
