// Opens the input as a sound in memory, as a sample and as a stream, and
// plays what opens on the manual output: every reader of the kit (wave,
// Ogg Vorbis, MPEG, sound bank) sees damaged bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/AudioKitControl.h"

namespace
{
FMOD::System* System()
{
    static FMOD::System* system = []
    {
        FMOD::System* s = nullptr;
        FMOD::System_Create(&s);
        s->setOutput(FMOD_OUTPUTTYPE_MANUAL);
        s->setDSPBufferSize(256, 2);
        s->init(8, FMOD_INIT_NORMAL, nullptr);
        return s;
    }();
    return system;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    FMOD::System* system = System();
    std::vector<float> out(512 * 2);
    for (FMOD_MODE mode : {FMOD_MODE(FMOD_CREATESAMPLE), FMOD_MODE(FMOD_CREATESTREAM | FMOD_LOOP_NORMAL)})
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(size);
        FMOD::Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(data), mode | FMOD_OPENMEMORY, &info, &sound) !=
            FMOD_OK)
            continue;
        int count = 0;
        sound->getNumSubSounds(&count);
        FMOD::Sound* playable = sound;
        if (count > 0)
            sound->getSubSound(count - 1, &playable);
        FMOD::Channel* channel = nullptr;
        if (system->playSound(FMOD_CHANNEL_FREE, playable, false, &channel) == FMOD_OK)
        {
            audiokit::RenderManual(system, out.data(), 512);
            system->update();
        }
        sound->release();
    }
    return 0;
}
