#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector2f.h"

// The process-wide default cursor that the player settings hand over when
// they are loaded: the requested cursor and the current one, with a flag that
// the cursor changed. Nothing in the engine reads it further yet.
struct CursorState
{
    int32_t mode = 0;
    int32_t textureInstanceID = 0;
    Vector2f hotspot{0.0f, 0.0f};
    int32_t currentMode = 0;
    int32_t currentTextureInstanceID = 0;
    Vector2f currentHotspot{0.0f, 0.0f};
    bool changed = false;
};

// Made on first use.
CursorState& GetCursorState();
// Sets the default cursor (mode 0) as both the requested and the current one
// and marks the state changed.
void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot);
// Frees the state (engine cleanup).
void CleanupCursorState();
