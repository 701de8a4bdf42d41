#pragma once
// GemCounter: the gem count of the menu screens with its sliding holder.
// While the player has gems it pulses its flash and throws a few particles
// every `interval` seconds of unscaled time.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class ParticleSystem;
}

namespace game
{

class px2dBaseSprite;
class px2dTextMesh;

class GemCounter : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GemCounter, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPulseRoutine = "Pulse";
    static constexpr const char* kOpenRoutine = "OpenRoutine";
    static constexpr const char* kCloseRoutine = "CloseRoutine";
    static constexpr float kSlideDrop = -0.21f;
    static constexpr float kSlideTime = 0.3f;

    void Ctor();

    void Start();
    void Update();
    void Refresh();
    void SetCount(int32_t n);
    void Open();
    void Close();
    pravik::Routine Pulse();
    pravik::Routine OpenRoutine();
    pravik::Routine CloseRoutine();

    px2dTextMesh* countText;
    px2dBaseSprite* flashSprite;
    TavroEngine::ParticleSystem* particles;
    float interval;
    bool busy;
    bool open;
    TavroEngine::Vector3 home;
    bool hasGems;
    float timer;

private:
    void SetFlashAlpha(float alpha);
    pravik::Routine SlideTo(TavroEngine::Vector3 from, TavroEngine::Vector3 to);
};

} // namespace game
