#pragma once
// StatusBar: the small bar over a damageable board object (a trap's
// durability). Hidden until its owner pings it after a hit: then it fades in
// on real time, stays for its hold on game time and fades out again. Holding
// the left Alt key shows every bar; an owner may keep its bar always shown.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dBaseSprite;
class px2dUIProgressBar;

class StatusBar : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StatusBar, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kShowAllKey = 308; // left Alt
    static constexpr float kFadeSeconds = 0.1f;
    static constexpr float kHiddenBelow = 0.01f;

    void Ctor();
    void SetValue(float value);
    void Ping();
    void SetAlwaysShown(bool on);
    bool GetAlwaysShown() { return alwaysShown; }
    void HideNow();
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    void FadeOutAfter(float seconds, float delay);
    pravik::Routine FadeOutAfterRoutine(float seconds, float delay);
    void Update();

    px2dUIProgressBar* bar;
    px2dBaseSprite* frameSprite;
    px2dBaseSprite* fillSprite;
    bool requested;
    float fadeElapsed;
    float fadeTime; // -1 once a fade-out has hidden the bar
    float alphaRate;
    bool fadingIn;
    bool fadingOut;
    float holdTime;
    float holdElapsed;
    bool alwaysShown;

private:
    void SetAlpha(float alpha);
    bool BarActive();
    void SetBarActive(bool on);
};

} // namespace game
