#pragma once
// Easing: the curves the panels' show and hide animations follow. Each maps
// a time t of a run of duration d onto a value from `from` to `to`; the back
// curves overshoot by s (the panels always pass 1).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Object.h"

namespace game
{

enum class EaseType : int32_t
{
    Linear = 0,
    ElasticOut = 1,
    BackIn = 2,
    BackOut = 3,
    CubicIn = 4,
    CubicOut = 5,
};
PRAVIK_ENUM(EaseType);

class Easing final : public pravik::Object
{
    PRAVIK_OBJECT(Easing, pravik::Object)
public:
    // A type outside 0 to 5 eases linearly.
    static float Evaluate(EaseType type, float t, float duration, float from, float to, float overshoot);

    static float Linear(float t, float duration, float from, float to, float overshoot);
    static float ElasticOut(float t, float duration, float from, float to, float overshoot);
    static float BackIn(float t, float duration, float from, float to, float overshoot);
    static float BackOut(float t, float duration, float from, float to, float overshoot);
    static float CubicIn(float t, float duration, float from, float to, float overshoot);
    static float CubicOut(float t, float duration, float from, float to, float overshoot);
};

} // namespace game
