#pragma once
// TavroEngine.RectOffset: a managed handle to the engine's record of four
// integer edge offsets (left, right, top, bottom) that GUI styles use for
// borders, margins, padding and overflow. Its fields and its two rectangle
// operations live natively, behind bindings.
//
// An owning RectOffset (the parameterless constructor) makes its record and
// frees it in its finaliser. One made over a style's record (the style's
// native side owns it) never frees it; m_SourceStyle keeps the style alive
// while the RectOffset lives.
#include <cstdint>

#include "managed/engine/math/Rect.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

// The four edges of an offset taken at once, for code that reads them many
// times over; the sums wrap as the engine's do.
struct RectOffsetEdges
{
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;

    int32_t horizontal() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(right));
    }
    int32_t vertical() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(top) + static_cast<uint32_t>(bottom));
    }
};

class RectOffset : public pravik::Object
{
    PRAVIK_OBJECT(RectOffset, pravik::Object)
public:
    void Ctor();
    // Over a record that belongs to sourceStyle (the GUIStyle whose record it is).
    void Ctor(pravik::Object* sourceStyle, pravik::IntPtr source);

    // Bindings; each raises NullReferenceException "GetRef" when m_Ptr is null.
    void Init();
    void Cleanup();
    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal(); // left + right
    int32_t get_vertical();   // top + bottom
    RectOffsetEdges GetEdges();

    // Counts the writes through offsets over records that belong to a
    // style, so a style's copy of its offsets knows when it is stale.
    static uint32_t s_SourcedWrites;

    // (x - left, y - top, width + left + right, height + top + bottom).
    Rect Add(Rect rect);
    // (x + left, y + top, width - left - right, height - top - bottom).
    Rect Remove(Rect rect);
    static void INTERNAL_CALL_Add(RectOffset* self, Rect& rect, Rect& result);
    static void INTERNAL_CALL_Remove(RectOffset* self, Rect& rect, Rect& result);

    // Cleanup when the record is our own; the base finaliser in every case.
    void Finalize() override;
    System::String* ToString() override;

    pravik::IntPtr m_Ptr;          // the native record; the engine reads it as the first field
    pravik::Object* m_SourceStyle; // the owning style, or null when the record is our own
};

} // namespace TavroEngine
