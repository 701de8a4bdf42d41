#pragma once
// The sound manager's scene: the game's scene fixture with a time manager on
// a clock the test moves, an audio manager on the kit's manual output, a
// listener, and clips of a known length. Frame() moves game and real time
// by the step, runs the fixed-step waits, the manager's Update, the frame's
// coroutine steps and destroys, then mixes the step's audio, so that source
// positions advance with the clocks.
#include <cstdint>
#include <string>
#include <vector>

#include "game/plugins/sound/SoundManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/game/support/TestAudioOutput.h"
#include "tests/support/TemporaryFolder.h"

class AudioManager;
class TimeManager;

class SoundSceneTest : public GameSceneTest
{
public:
    // The clock the time manager reads, in seconds.
    static double s_Now;

protected:
    static constexpr int kRate = 8000;

    void SetUp() override;
    void TearDown() override;

    // The manager made the way the game first reaches it.
    SoundDeck::SoundManager* Manager();
    // A clip of that many seconds of a steady tone, named as given.
    TavroEngine::AudioClip* Clip(const char* name, float seconds);

    // One frame of that many seconds of game and real time.
    void Frame(double seconds = 0.02);
    void Frames(int count, double seconds = 0.02)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }
    // Real time alone moves on (a pause of the game clock is not one of
    // real time); the audio mixes it.
    void SetTimeScale(float scale);
    double RealTime() const { return s_Now; }

    TestAudioOutput m_Output;
    AudioManager* m_Audio = nullptr;
    TimeManager* m_Clock = nullptr;
    TemporaryFolder m_Banks;
    int m_BankCount = 0;
};
