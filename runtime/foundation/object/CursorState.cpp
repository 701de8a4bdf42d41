/*
 * Keeps one cursor record behind a file-local pointer: the first access allocates it, setting the
 * default writes the requested and current fields alike, and cleanup nulls the pointer so that a
 * later access starts with a fresh record.
 */
#include "runtime/foundation/object/CursorState.h"

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
CursorState* g_CursorState = nullptr;
} // namespace

CursorState& GetCursorState()
{
    if (g_CursorState == nullptr)
        g_CursorState = TavroNew<CursorState>(kMemDefault);
    return *g_CursorState;
}

void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot)
{
    CursorState& state = GetCursorState();
    state.mode = 0;
    state.textureInstanceID = textureInstanceID;
    state.hotspot = hotspot;
    state.currentMode = 0;
    state.currentTextureInstanceID = textureInstanceID;
    state.currentHotspot = hotspot;
    state.changed = true;
}

void CleanupCursorState()
{
    TavroDelete(g_CursorState, kMemDefault);
    g_CursorState = nullptr;
}
