/*
 * Keeps a stack of nested clip areas and expresses the current event's mouse in the innermost one.
 * BeginOnGUI saves the absolute mouse and pushes a root entry; Push, Pop and SetMatrix then change
 * the stack or matrix and finish in Apply. Apply always starts from the saved absolute mouse,
 * never from the converted event, so repeated changes don't accumulate. EndOnGUI removes the top
 * entry and writes the absolute values back. On repaint, Apply also programs the device and
 * publishes the visible rectangle, which is one file-wide value shared by all instances.
 */
#include "runtime/imgui/GUIClipState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/RenderTargetHelpers.h"

namespace
{
constexpr int kGUIClipTextureMatrix = 13; // "_GUIClipTextureMatrix" among the device's matrices
constexpr float kRootOrigin = -10000.0f;
constexpr float kRootSize = 40000.0f;

Rectf g_GUIClipRect;

// The point through the matrix with the perspective divide; (0, 0) when w vanishes.
Vector2f ProjectPoint(const Matrix4x4f& m, float x, float y)
{
    float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
    // Points with w this close to zero have no usable projection, and dividing would give huge or
    // infinite coordinates.
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3);
    float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3);
    return Vector2f(px / w, py / w);
}

// ProjectPoint through the identity, to the bit: a finite coordinate comes
// back plus zero (so -0 turns +0, as 1 * x + 0 * y + 0 turns it); anything
// else takes the full product.
Vector2f ProjectPointThrough(const Matrix4x4f& m, bool identity, float x, float y)
{
    if (identity && std::isfinite(x) && std::isfinite(y))
        return Vector2f(x + 0.0f, y + 0.0f);
    return ProjectPoint(m, x, y);
}

void RestoreAbsoluteMouse(InputEvent& event, const Vector2f& mouse, const Vector2f& previous)
{
    event.mousePosition[0] = mouse.x;
    event.mousePosition[1] = mouse.y;
    // The previous position was saved as position minus delta, so this difference restores the
    // event's original movement.
    event.delta[0] = mouse.x - previous.x;
    event.delta[1] = mouse.y - previous.y;
}
} // namespace

GUIClipState::GUIClipState() : m_Entries(kMemEditorGui)
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    // Must be saved before Apply runs at the end, since that overwrites the event's position with
    // local coordinates.
    m_AbsoluteMouse = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    m_AbsolutePreviousMouse =
        Vector2f(event.mousePosition[0] - event.delta[0], event.mousePosition[1] - event.delta[1]);
    // Only SetMatrix leaves the identity: most OnGUI calls find it in place.
    if (!m_InverseIsIdentity)
    {
        m_Matrix.SetIdentity();
        m_InverseMatrix.SetIdentity();
        m_InverseIsIdentity = true;
    }
    m_Entries.clear();
    GUIClipEntry root;
    root.physicalRect = Rectf(kRootOrigin, kRootOrigin, kRootSize, kRootSize);
    root.screenRect = root.physicalRect;
    // Cancels the root's origin, so root coordinates equal GUI coordinates: a mouse at x = 50
    // becomes 50 - 10000 + 10000 = 50.
    root.scrollOffset = Vector2f(-kRootOrigin, -kRootOrigin);
    root.globalScrollOffset = Vector2f(0.0f, 0.0f);
    root.renderOffset = Vector2f(0.0f, 0.0f);
    m_Entries.push_back(root);
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Ignored and used events skip the balance test but still pop and restore below.
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed && m_Entries.size() != 1)
    {
        if (m_Entries.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                        "balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                    "balanced)");
    }
    // Removes just one entry. Extra ones from unbalanced pushes stay until the next BeginOnGUI
    // clears the stack.
    if (!m_Entries.empty())
        m_Entries.pop_back();
    RestoreAbsoluteMouse(event, m_AbsoluteMouse, m_AbsolutePreviousMouse);
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Entries.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = m_Entries.back();
    const Rectf& p = parent.physicalRect;
    // screenRect is relative to the parent's scrolled content; adding the parent's origin and
    // scroll gives unscrolled GUI coordinates.
    float left = screenRect.x + p.x + parent.scrollOffset.x;
    float top = screenRect.y + p.y + parent.scrollOffset.y;
    // What the parent's edge cuts off moves into the scroll offset, so the
    // content keeps its place.
    if (left < p.x)
    {
        // For an unscrolled parent at x = 100, a child at -30 starts at 70. It is moved to 100 and
        // its scroll drops by 30, so the visible left edge reads as local x = 30.
        scrollOffset.x += left - p.x;
        left = p.x;
    }
    if (top < p.y)
    {
        scrollOffset.y += top - p.y;
        top = p.y;
    }
    // Built from the unclipped position, not from left, so the part cut off shortens the area
    // instead of shifting its far edge.
    float right = std::min(parent.scrollOffset.x + p.x + screenRect.x + screenRect.width, p.x + p.width);
    float bottom = std::min(parent.scrollOffset.y + p.y + screenRect.y + screenRect.height, p.y + p.height);
    // An area entirely outside its parent ends up with size 0, not a negative size.
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    float width = right - left;
    float height = bottom - top;

    GUIClipEntry entry;
    entry.screenRect = screenRect;
    if (!resetOffset)
    {
        entry.physicalRect = Rectf(left, top, width, height);
        entry.scrollOffset = scrollOffset;
        entry.globalScrollOffset = parent.globalScrollOffset + scrollOffset;
        entry.renderOffset = parent.renderOffset + renderOffset;
    }
    else
    {
        // Undo the matrix's scale and translation for this area.
        float sx = 1.0f / (m_Matrix.Get(0, 0) + 1e-6f);
        float sy = 1.0f / (m_Matrix.Get(1, 1) + 1e-6f);
        // Replaces the caller's scroll offset, including any cut-off added above.
        scrollOffset = Vector2f(sx * m_Matrix.Get(0, 3), sy * m_Matrix.Get(1, 3));
        // Scales the area about its centre: at matrix scale 2, sx is about 0.5, and a 100-wide
        // area at 0 becomes 50 wide at 25.
        entry.physicalRect = Rectf(left + width * (1.0f - sx) * 0.5f, top + height * (1.0f - sy) * 0.5f,
                                   width * sx, height * sy);
        entry.scrollOffset = scrollOffset;
        entry.globalScrollOffset = parent.globalScrollOffset + scrollOffset;
        // Here the render offset starts afresh from this area's own position; the parent's isn't
        // added.
        entry.renderOffset = Vector2f(entry.physicalRect.x + scrollOffset.x + renderOffset.x,
                                      entry.physicalRect.y + scrollOffset.y + renderOffset.y);
    }
    m_Entries.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root has to stay, because Apply reads the top entry; only EndOnGUI, BeginOnGUI and Empty
    // remove it.
    if (m_Entries.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Entries.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // Inverting into a local first means a failure leaves the previous matrix and its inverse in
    // place as a matching pair.
    if (!InvertMatrixGeneral(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
                    "you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    m_InverseIsIdentity = false;
    // The matrix may be set while the stack is empty; it is stored, but there is no area to
    // convert the mouse into.
    if (!m_Entries.empty())
        Apply(event);
}

Vector2f GUIClipState::AbsoluteToLocal(const Vector2f& point) const
{
    if (m_Entries.empty())
        return Vector2f(0.0f, 0.0f);
    return ToTopArea(ProjectPointThrough(m_InverseMatrix, m_InverseIsIdentity, point.x, point.y));
}

Vector2f GUIClipState::ToTopArea(const Vector2f& unscrolled) const
{
    // Requires at least one entry, which the callers ensure.
    const GUIClipEntry& top = m_Entries.back();
    return Vector2f(unscrolled.x - top.scrollOffset.x - top.physicalRect.x,
                    unscrolled.y - top.scrollOffset.y - top.physicalRect.y);
}

void GUIClipState::Apply(InputEvent& event)
{
    const GUIClipEntry& top = m_Entries.back();
    const Vector2f unscrolled =
        ProjectPointThrough(m_InverseMatrix, m_InverseIsIdentity, m_AbsoluteMouse.x, m_AbsoluteMouse.y);
    const Vector2f local = ToTopArea(unscrolled);
    event.mousePosition[0] = local.x;
    event.mousePosition[1] = local.y;
    // Tested with the unscrolled point because physicalRect lies in that same space; the local
    // point would be off by the area's origin and scroll.
    m_MouseInside = top.physicalRect.Contains(unscrolled) ? ~0 : 0;
    // A scroll wheel's delta carries the scroll amount, not a movement.
    if (event.type != InputEvent::kScrollWheel)
    {
        const Vector2f previous = ToTopArea(ProjectPointThrough(
            m_InverseMatrix, m_InverseIsIdentity, m_AbsolutePreviousMouse.x, m_AbsolutePreviousMouse.y));
        // Converting both ends scales the movement with the matrix while origin and scroll cancel
        // out: at scale 2, a 10-unit movement becomes 5.
        event.delta[0] = local.x - previous.x;
        event.delta[1] = local.y - previous.y;
    }
    // In the area's local coordinates, so a scroll offset of -30 makes the visible part begin at
    // 30.
    m_VisibleRect =
        Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);

    // Mouse state above is updated for every event type; the device work below is for drawing
    // only.
    if (event.type != InputEvent::kRepaint || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    if (RenderTexture* target = RenderTexture::GetActive())
    {
        targetWidth = float(target->GetWidth());
        targetHeight = float(target->GetHeight());
    }
    else if (ScreenManager* screen = GetScreenManager())
    {
        targetWidth = float(screen->GetWidth());
        targetHeight = float(screen->GetHeight());
    }
    Vector3f scale(std::max(top.physicalRect.width, 0.0f) / targetWidth,
                   std::max(top.physicalRect.height, 0.0f) / targetHeight, 1.0f);
    Vector2f origin = ProjectPoint(m_Matrix, top.physicalRect.x - top.renderOffset.x,
                                   top.physicalRect.y - top.renderOffset.y);
    Matrix4x4f placement;
    placement.SetTRS(Vector3f(scale.x * origin.x, scale.y * origin.y, 0.0f), Quaternionf::identity, scale);
    device.SetViewport(RectInt{0, 0, int32_t(targetWidth), int32_t(targetHeight)});

    Vector2f scrolled = ProjectPoint(m_Matrix, -top.scrollOffset.x, -top.scrollOffset.y);
    float left = scale.x * scrolled.x;
    float upper = scale.y * scrolled.y;
    float pixelsPerPoint = GetGUIState().pixelsPerPoint;
    Matrix4x4f projection;
    // The larger y is passed as the bottom edge, which makes y grow downwards as GUI coordinates
    // do.
    projection.SetOrtho(left, left + top.physicalRect.width / pixelsPerPoint,
                        upper + top.physicalRect.height / pixelsPerPoint, upper, -1.0f, 100.0f);
    // The GUI matrix acts on a point first, then the placement, then the projection; the order
    // can't be swapped.
    projection = projection * (placement * m_Matrix);
    RenderSurface* color = device.GetActiveRenderColorSurface(0);
    // No colour surface is treated like the back buffer.
    ApplyHalfTexelOffset(projection, color == nullptr || color->backBuffer);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    SetGUIClipRect(m_VisibleRect);
}

Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect)
{
    // Inside the rectangle maps onto [0.0625, 0.9375): the opaque interior
    // texels of the 16 x 16 clip texture.
    const float infinity = std::numeric_limits<float>::infinity();
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    matrix.Get(1, 1) = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    // For x = 100 and width 200 the scale is 0.004375 and this offset is -0.375, so 100 maps to
    // 0.0625 and 300 to 0.9375.
    matrix.Get(0, 3) = 0.0625f - rect.x * matrix.Get(0, 0);
    matrix.Get(1, 3) = 0.0625f - rect.y * matrix.Get(1, 1);
    matrix.Get(2, 2) = 0.0f;
    matrix.Get(2, 3) = 1.0f;
    matrix.Get(3, 3) = 1.0f;
    return matrix;
}

void SetGUIClipRect(const Rectf& rect)
{
    // Remembered even without a device, so GetGUIClipRect still returns the latest rectangle.
    g_GUIClipRect = rect;
    if (GfxDeviceExists())
        GetGfxDevice().GetBuiltinParamValues().GetMatrix(kGUIClipTextureMatrix) =
            MakeGUIClipTextureMatrix(rect);
}

const Rectf& GetGUIClipRect()
{
    return g_GUIClipRect;
}
