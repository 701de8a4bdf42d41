#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"

struct InputEvent;

// One nested clip area (14 floats).
struct GUIClipEntry
{
    Rectf physicalRect; // absolute GUI coordinates, clipped to the parent
    Rectf screenRect;   // as pushed, relative to the parent
    Vector2f scrollOffset;
    Vector2f globalScrollOffset; // this entry's scroll plus every one below
    Vector2f renderOffset;       // this entry's render offset plus every one below
};
static_assert(sizeof(GUIClipEntry) == 14 * sizeof(float), "fourteen floats");

// A display's stack of clip areas and its GUI matrix. Every change of the top
// entry or the matrix rewrites the current event's mouse into the top area's
// coordinates; on repaint events it also programs the device's projection
// and the clip-texture matrix the GUI shaders discard outside pixels with.
class GUIClipState
{
public:
    GUIClipState();

    // Reset for one OnGUI call: identity matrix, only the root entry.
    void BeginOnGUI(InputEvent& event);
    // Balance check (not for types 11 and 12), then the event's absolute
    // mouse position and delta come back.
    void EndOnGUI(InputEvent& event);
    // scrollOffset may be adjusted (what the parent cuts off moves into it).
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    // Removes every entry without a check (after an exception in OnGUI).
    void Empty() { m_Entries.clear(); }
    Vector2f AbsoluteToLocal(const Vector2f& point) const;

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool GetMouseInside() const { return m_MouseInside != 0; }
    int GetCount() const { return int(m_Entries.size()); }
    const GUIClipEntry* GetTop() const { return m_Entries.empty() ? nullptr : &m_Entries.back(); }
    Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMouse; }

private:
    void Apply(InputEvent& event);
    // A point of the unscrolled GUI space into the top entry's coordinates.
    Vector2f ToTopArea(const Vector2f& unscrolled) const;

    dynamic_array<GUIClipEntry> m_Entries;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    bool m_InverseIsIdentity = true; // both matrices are the identity: none set since BeginOnGUI
    Vector2f m_AbsoluteMouse{0.0f, 0.0f};
    Vector2f m_AbsolutePreviousMouse{0.0f, 0.0f};
    Rectf m_VisibleRect;
    int32_t m_MouseInside = 0; // 0 or all bits set
};

// Programs the clip-texture matrix for a rectangle of GUI coordinates (and
// remembers the rectangle as the current clip rectangle).
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The matrix SetGUIClipRect writes for a rectangle.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect);
