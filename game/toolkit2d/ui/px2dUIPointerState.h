#pragma once
// px2dUIPointerState: one pointer sample as the UI manager hands it to items
// (a touch, or the mouse as finger 9999). The two deltas are the mouse's
// only: the press position minus the current one, and the UI clock's frame
// time when it was sampled; touches carry zero in both.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/imgui/Touch.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

struct px2dUIPointerState
{
    static constexpr int32_t kMouseFingerId = 9999;

    int32_t phase;    // engine touch phase: 0 began ... 4 cancelled
    int32_t fingerId; // 9999 for the mouse
    TavroEngine::Vector2 position;
    TavroEngine::Vector2 deltaPosition;
    float deltaTime;

    px2dUIPointerState() = default;
    px2dUIPointerState(int32_t phaseValue, int32_t finger, TavroEngine::Vector2 at,
                       TavroEngine::Vector2 delta, float time)
        : phase(phaseValue), fingerId(finger), position(at), deltaPosition(delta), deltaTime(time)
    {
    }
    // Phase, finger and position from the touch; both deltas zero.
    static px2dUIPointerState FromTouch(const TavroEngine::Touch& touch);

    int32_t get_phase() const { return phase; }
    void set_phase(int32_t value) { phase = value; }
    int32_t get_fingerId() const { return fingerId; }
    void set_fingerId(int32_t value) { fingerId = value; }
    TavroEngine::Vector2 get_position() const { return position; }
    void set_position(TavroEngine::Vector2 value) { position = value; }
    TavroEngine::Vector2 get_deltaPosition() const { return deltaPosition; }
    void set_deltaPosition(TavroEngine::Vector2 value) { deltaPosition = value; }
    float get_deltaTime() const { return deltaTime; }
    void set_deltaTime(float value) { deltaTime = value; }

    // The five values in field order, joined by kSeparator.
    System::String* ToString() const;
    static constexpr const char* kSeparator = " | ";
};
PRAVIK_VALUE_TYPE(px2dUIPointerState);

static_assert(sizeof(px2dUIPointerState) == 28);

} // namespace game
