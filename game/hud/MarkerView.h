#pragma once
// MarkerView: a marker's sprite at the edge of the view, turned toward the
// marked place. It fades in over 0.3 s when shown, then blinks (out over
// 0.5 s, in over 0.1 s) on game time, so it stands still in a pause.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dBaseSprite;

class MarkerView : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MarkerView, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kUnitSprite = "marker_unit";
    static constexpr float kShowSeconds = 0.3f, kBlinkOutSeconds = 0.5f, kBlinkInSeconds = 0.1f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Setup(int32_t type);
    // At the offset (x, y) from the camera, the arrow turned toward
    // (towardX, towardY): the place's own offset, so that a place beyond a
    // corner is pointed at and not the corner.
    void Place(float x, float y, float towardX, float towardY);
    void Place(float x, float y) { Place(x, y, x, y); }
    void Show();
    void Hide();
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    void Update();

    TavroEngine::Transform* root; // the view's own when empty
    px2dBaseSprite* sprite;
    float elapsed;
    float fadeTime;
    float alphaRate;

private:
    float Alpha();
    void SetAlpha(float alpha);
};

} // namespace game
