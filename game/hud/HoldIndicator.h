#pragma once
// HoldIndicator: the fill that shows how long a finger has rested on a
// tile: an amount clamped to 0..1, redrawn only when it changes, drawn by a
// filled UI image whose sweep shows the filled share.
#include "managed/engine/core/PravikBehaviour.h"

namespace TavroEngine::UI
{
class UIImage;
}

namespace game
{

class HoldIndicator : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HoldIndicator, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void SetFillAmount(float value);
    float get_fillAmount() { return fillAmount; }
    int32_t get_Redraws() { return redraws; }

    TavroEngine::UI::UIImage* image; // may be null: nothing is drawn
    float fillAmount;
    int32_t redraws;
};

} // namespace game
