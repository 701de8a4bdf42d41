/*
 * Stops the engine's clock by saving its time scale and setting it to zero, with IsPaused deciding
 * whether a later Resume has anything to put back.
 */
#include "game/plugins/platform/BridgePause.h"

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Time.h"
#include "platform/pravik/String.h"

namespace game
{

namespace
{
pravik::FieldInfo kPauseFields[] = {
    PRAVIK_STATIC_FIELD(BridgePause, IsPaused, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(BridgePause, SavedTimeScale, pravik::kFieldPublic),
};
pravik::MethodInfo kPauseMethods[] = {
    PRAVIK_METHOD(BridgePause, Pause, kStaticMethod),
    PRAVIK_METHOD(BridgePause, Resume, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(BridgePause, {.image = kGameImage,
                                  .name = "BridgePause",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                                  .fields = kPauseFields,
                                  .methods = kPauseMethods});

void BridgePause::Pause()
{
    // A second pass would save the 0 set by the first, and Resume would then leave the clock
    // standing.
    if (IsPaused)
        return;
    TavroEngine::Debug::LogWarning(
        System::String::New("BridgePause: the game is paused under a native view."));
    IsPaused = true;
    // Read before the 0 is written: at scale 0.5, Pause keeps 0.5 and Resume sets 0.5 again.
    SavedTimeScale = TavroEngine::Time::get_timeScale();
    TavroEngine::Time::set_timeScale(0.0f);
}

void BridgePause::Resume()
{
    // A Resume without a Pause must not overwrite the current scale with the initial 1.0.
    if (!IsPaused)
        return;
    TavroEngine::Debug::LogWarning(
        System::String::New("BridgePause: the native view is gone; the game resumes."));
    IsPaused = false;
    TavroEngine::Time::set_timeScale(SavedTimeScale);
}

} // namespace game
