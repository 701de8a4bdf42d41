#pragma once
// HealthBar: the small bar over a structure or unit that shows its hit
// points. The base keeps the last fill and whether it was asked to show; the
// bar's own drawing (a progress bar that fades after a while) is the
// prefab's.
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class HealthBar : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HealthBar, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // 0..1 of the bar.
    virtual void SetFill(float value) { fill = value; }
    // Visible again, its visibility timer restarted.
    virtual void Show() { shown = true; }
    // Pinned, the bar stays visible instead of fading.
    virtual void SetPinned(bool value) { pinned = value; }

    float fill;
    bool shown;
    bool pinned;
};

} // namespace game
