// A web clip of each audio type made from the input as a finished download,
// streamed and not: the clip, the kit's readers behind its file hooks and the
// manual mix all see damaged bytes. The first byte picks how much of the
// input has arrived, so that short downloads are read too.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioDownload.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/SceneModule.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Presents the input as a download that has already ended. It borrows both the address and the
// bytes, so they must outlive it, and it must itself outlive the clip made from it.
class FuzzDownload final : public IAudioDownload
{
public:
    FuzzDownload(const char* url, const uint8_t* bytes, uint32_t count)
        : m_URL(url), m_Bytes(bytes), m_Count(count)
    {
    }
    // Counting does nothing because the object lives on the stack of the fuzz loop; a Release that
    // deleted it would free stack memory.
    void Retain() override {}
    void Release() override {}
    const char* GetURL() const override { return m_URL; }
    void LockBytes() override {}
    void UnlockBytes() override {}
    const uint8_t* GetBytes() const override { return m_Bytes; }
    // May be less than the whole input while IsDone still says true, which is how a cut-off file
    // looks to the clip.
    uint32_t GetDownloadedCount() const override { return m_Count; }
    float GetProgress() const override { return 1.0f; }
    bool IsDone() const override { return true; }
    bool IsReadableByScripts() const override { return true; }
    void SetAudioClip(AudioClip*) override {}

private:
    const char* m_URL;
    const uint8_t* m_Bytes;
    uint32_t m_Count;
};

// Returns null if the engine does not start, and the entry point then skips the input. The manager
// is kept for the whole process and serves every later input.
AudioManager* StartAudio()
{
    SetConsoleOutputHook(&Quiet);
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), AudioStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        return nullptr;
    // Output type and buffer size are set before OnLoaded, so that they are already in place when
    // the manager starts up. With manual output, sound is mixed when RenderManual asks for it.
    audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    auto* manager = dynamic_object_cast<AudioManager>(CreateObjectOfClass(AudioManager::kClassID));
    SetManagerPtrInTable(kManagerAudioManager, manager);
    manager->m_DSPBufferSize = 256;
    manager->OnLoaded(0);
    return manager;
}

// The same bytes are offered under each of these addresses, which differ only in their extension.
// Nothing is fetched: the download merely hands the string back.
const char* const kURLs[] = {"http://host/a.wav", "http://host/a.mp3", "http://host/a.ogg",
                             "http://host/a.xm",  "http://host/a.it",  "http://host/a.mod",
                             "http://host/a.s3m", "http://host/a.raw"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AudioManager* audio = StartAudio();
    // One byte picks the arrived length and at least one more must follow as content. The upper
    // limit of 1 MiB also keeps the product below within 32 bits.
    if (audio == nullptr || audio->GetFMODSystem() == nullptr || size < 2 || size > (1u << 20))
        return 0;
    // Scales the content length by the first byte: with 1000 bytes of content, 0 gives 0, 51 gives
    // 200 and 255 gives all 1000. It can never exceed the content.
    const uint32_t arrived = uint32_t((size - 1) * data[0] / 255);
    std::vector<float> out(512 * 2);
    AudioModule module;
    for (const char* url : kURLs)
        for (bool stream : {false, true})
        {
            // The content starts after the selector byte. A fresh download for each of the 16
            // combinations keeps one clip's state from reaching the next.
            FuzzDownload download(url, data + 1, arrived);
            Object* made = module.CreateAudioClipFromDownload(&download, stream, false, 0);
            auto* clip = dynamic_object_cast<AudioClip>(made);
            if (clip == nullptr)
                continue;
            // A clip that is not ready is not played but is still released and destroyed below.
            if (clip->IsReady())
            {
                clip->GetSampleCount();
                SoundChannel channel = clip->CreateChannel(false);
                // 512 matches the buffer, which holds 512 times two floats; a larger count here
                // needs a larger buffer.
                audiokit::RenderManual(audio->GetFMODSystem(), out.data(), 512);
                audio->Update();
                if (SoundManager* sounds = audio->GetSoundManager())
                    sounds->Update();
            }
            // The clip goes before the loop body ends, since the download it was made from is
            // destroyed there.
            clip->ReleaseOnMainThread();
            DestroyObjectWithChecks(clip, true);
        }
    return 0;
}
