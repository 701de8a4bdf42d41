/*
 * Runs a script's audio read method as a kit DSP. The scripting bridge reaches a filter through
 * the hooks object, which asks the audio module to create and delete it, and each filter holds one
 * DSP whose user data points back at it. The script's instance, method and ID are copied into the
 * filter under the filter lock, and the read callback takes the same lock before it uses them. An
 * atomic flag decides, block by block, whether the script is called or the input is passed
 * through.
 */
#include "runtime/audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/audio/AudioScriptBuffers.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"

namespace
{
const char* const kCustomFilterSource = "Runtime/Audio/AudioCustomFilter";
#define CUSTOM_FILTER_REPORT(result, text) ReportKitCall((result), kCustomFilterSource, __LINE__, text)

// The input as the output when the script does not write the block: the
// channels both sides have, silence in the rest.
void PassThrough(const float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    // length counts frames, not samples: 512 frames of 2 channels are 1024 floats, copied in one
    // go.
    if (inChannels == outChannels)
    {
        std::memcpy(out, in, sizeof(float) * size_t(length) * size_t(inChannels));
        return;
    }
    // With 2 channels in and 6 out, channels 0 and 1 are copied and 2 to 5 zeroed. With 6 in and 2
    // out, channels 2 to 5 are dropped, not mixed down.
    const int shared = std::min(inChannels, outChannels);
    for (unsigned frame = 0; frame < length; ++frame)
    {
        const float* from = in + size_t(frame) * size_t(inChannels);
        float* to = out + size_t(frame) * size_t(outChannels);
        for (int c = 0; c < shared; ++c)
            to[c] = from[c];
        for (int c = shared; c < outChannels; ++c)
            to[c] = 0.0f;
    }
}

// The cast is unchecked, so the handle must really point at an AudioCustomFilter. Null stays null.
AudioCustomFilter* AsFilter(AudioFilterHandle* handle)
{
    return reinterpret_cast<AudioCustomFilter*>(handle);
}

// The bridge's filter hooks over the audio module's slots 11 to 15.
class AudioModuleFilterHooks final : public IAudioFilters
{
public:
    AudioFilterHandle* CreateFilter(PravikBehaviour& behaviour) override
    {
        IAudioModule* module = GetAudioModule();
        return module != nullptr
                   ? static_cast<AudioFilterHandle*>(module->CreateAudioCustomFilter(&behaviour))
                   : nullptr;
    }
    void ReleaseFilter(AudioFilterHandle* filter) override
    {
        // With no audio module left, the filter is deleted directly under the audio memory label.
        if (IAudioModule* module = GetAudioModule())
            module->DeleteAudioObject(filter);
        else
            TavroDelete(AsFilter(filter), kMemAudio);
    }
    void SetBypass(AudioFilterHandle* filter, bool bypass) override
    {
        if (filter != nullptr)
            AsFilter(filter)->SetBypass(bypass);
    }
    void* GetFilterView(AudioFilterHandle* filter) override
    {
        // The untyped view is the filter's DSP; GetOrCreateCustomFilterDSP casts it back.
        IAudioModule* module = GetAudioModule();
        return module != nullptr ? module->GetOrCreateFilterDSP(filter) : nullptr;
    }
};
AudioModuleFilterHooks g_FilterHooks;

// Attaches a kit thread to the managed runtime for the length of one block.
class MixerThreadAttach
{
public:
    explicit MixerThreadAttach(ScriptingDomainPtr domain)
    {
        // The main thread is left as it is. m_Attached records whether an attach was made here, so
        // that the destructor undoes exactly that one and nothing else.
        if (!CurrentThreadIsMainThread() && domain != nullptr)
            m_Attached = ScriptingAttachThreadCounted(domain) != nullptr;
    }
    ~MixerThreadAttach()
    {
        if (m_Attached)
            ScriptingDetachThreadCounted();
    }
    // A copy would detach a second time for a single attach.
    MixerThreadAttach(const MixerThreadAttach&) = delete;
    MixerThreadAttach& operator=(const MixerThreadAttach&) = delete;

private:
    bool m_Attached = false;
};
} // namespace

void InstallAudioFilterHooks()
{
    SetAudioFilters(&g_FilterHooks);
}

void UninstallAudioFilterHooks()
{
    // Hooks that someone else has installed in the meantime stay in place.
    if (&GetAudioFilters() == &g_FilterHooks)
        SetAudioFilters(nullptr);
}

AudioCustomFilter* GetExistingCustomFilter(PravikBehaviour& behaviour)
{
    return AsFilter(behaviour.GetExistingAudioFilter());
}

FMOD::DSP* GetOrCreateCustomFilterDSP(PravikBehaviour& behaviour)
{
    return static_cast<FMOD::DSP*>(behaviour.GetAudioFilter());
}

// The DSP is made at once if the kit system exists. If not, m_DSP stays null and GetOrCreateDSP
// tries again later.
AudioCustomFilter::AudioCustomFilter(PravikBehaviour* behaviour) : m_Behaviour(behaviour)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Release();
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_DSP == nullptr)
    {
        // The kit keeps this filter's address as user data, so the DSP must not outlive the
        // filter; the destructor releases it for that reason.
        FMOD_DSP_DESCRIPTION description{};
        description.read = &AudioCustomFilter::ReadCallback;
        description.userdata = this;
        audio->GetScriptBuffers();
        CUSTOM_FILTER_REPORT(system->createDSP(&description, &m_DSP),
                             "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)");
        if (m_DSP != nullptr)
            CUSTOM_FILTER_REPORT(m_DSP->setBypass(true), "m_DSP->setBypass(true)");
    }
    m_Domain = ScriptingGetDomain();
    RefreshScriptTarget();
}

void AudioCustomFilter::RefreshScriptTarget()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr)
        return;
    // The read callback holds this lock throughout the script call, so the target cannot change in
    // the middle of a block, and a refresh waits until a running block is done. Without a
    // behaviour the instance and method become null, which makes the callback pass its input
    // through.
    AutoLock lock(audio->GetScriptBuffers().GetFilterLock());
    m_Instance = m_Behaviour != nullptr ? m_Behaviour->GetInstance() : nullptr;
    m_Method = m_Behaviour != nullptr ? m_Behaviour->GetAudioFilterReadMethod().method : nullptr;
    m_InstanceID = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::SetBypass(bool bypass)
{
    // The flag and the script target are set before the DSP's bypass changes, so the first block
    // after the bypass is lifted already finds them.
    m_Enabled.store(!bypass);
    RefreshScriptTarget();
    if (m_DSP == nullptr)
        return;
    if (IAudioModule* module = GetAudioModule())
        module->SetFilterBypass(m_DSP, bypass);
    else
        m_DSP->setBypass(bypass);
}

void AudioCustomFilter::Release()
{
    // A second call ends here, as the first one cleared m_DSP. Clearing it also lets
    // GetOrCreateDSP build a new DSP afterwards.
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
    {
        AudioSource* source = m_PlayingSource;
        source->Stop(true);
        m_PlayingSource = nullptr;
    }
    CUSTOM_FILTER_REPORT(m_DSP->release(), "m_DSP->release()");
    m_DSP = nullptr;
}

void AudioCustomFilter::SaveBypassState()
{
    if (m_DSP == nullptr)
        return;
    AudioCustomFilter* customFilter = nullptr;
    CUSTOM_FILTER_REPORT(m_DSP->getUserData(reinterpret_cast<void**>(&customFilter)),
                         "result = dsp->getUserData((void**)&customFilter)");
    // The bypass is read only if the DSP's user data names this filter; otherwise the saved value
    // stays as it was, which is true at first.
    if (customFilter == this)
        CUSTOM_FILTER_REPORT(m_DSP->getBypass(&m_SavedBypassState),
                             "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
}

void AudioCustomFilter::RestoreBypassState()
{
    // A DSP that was released is built anew here. CreateDSP leaves it bypassed, and the code below
    // then replaces that state.
    FMOD::DSP* dsp = GetOrCreateDSP();
    if (dsp == nullptr)
        return;
    AudioCustomFilter* customFilter = nullptr;
    // The saved bypass is used when the DSP is this filter's own; otherwise the behaviour's
    // enabled state decides.
    if (dsp->getUserData(reinterpret_cast<void**>(&customFilter)) == FMOD_OK && customFilter == this)
        CUSTOM_FILTER_REPORT(dsp->setBypass(m_SavedBypassState),
                             "dsp->setBypass(customFilter->m_SavedBypassState)");
    else
        CUSTOM_FILTER_REPORT(dsp->setBypass(m_Behaviour == nullptr || !m_Behaviour->GetEnabled()),
                             "dsp->setBypass(!behaviour->GetEnabled())");
    m_Enabled.store(m_Behaviour != nullptr && m_Behaviour->GetEnabled());
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length,
                                            int inChannels, int outChannels)
{
    void* user = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&user) != FMOD_OK)
        return FMOD_OK;
    auto* filter = static_cast<AudioCustomFilter*>(user);
    // A filter that does not run passes its input on rather than leaving the
    // block as it was.
    if (filter == nullptr || !filter->m_Enabled.load())
    {
        PassThrough(in, out, length, inChannels, outChannels);
        return FMOD_OK;
    }
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr)
    {
        PassThrough(in, out, length, inChannels, outChannels);
        return FMOD_OK;
    }
    filter->m_InCallback.store(true);
    {
        // Declared before the lock, so it is destroyed after it: the thread detaches only once the
        // lock is free.
        MixerThreadAttach attach(filter->m_Domain);
        AudioScriptBuffers& buffers = audio->GetScriptBuffers();
        AutoLock lock(buffers.GetFilterLock());
        // Samples over all channels: 1024 frames of 2 channels give 2048.
        const uint32_t count = length * uint32_t(inChannels);
        ScriptingArrayPtr array = filter->m_Instance != nullptr && filter->m_Method != nullptr
                                      ? buffers.GetFilterArray(count)
                                      : nullptr;
        if (array == nullptr)
            PassThrough(in, out, length, inChannels, outChannels);
        else
        {
            // The script works on the array's own memory, so its output is read back through this
            // same pointer after the call.
            float* samples = static_cast<float*>(ScriptingArrayElementPtr(array, 0, sizeof(float)));
            std::memcpy(samples, in, sizeof(float) * count);
            int32_t channels = inChannels;
            void* arguments[2] = {array, &channels};
            ScriptingExceptionPtr exception = nullptr;
            ScriptingInvokeMethod(filter->m_Method, filter->m_Instance, arguments, &exception);
            // A script that threw may have changed only part of the array, so the block falls back
            // to the untouched input.
            if (exception != nullptr)
            {
                LogScriptingException(exception, filter->m_InstanceID);
                PassThrough(in, out, length, inChannels, outChannels);
            }
            else
                PassThrough(samples, out, length, inChannels, outChannels);
        }
    }
    filter->m_InCallback.store(false);
    return FMOD_OK;
}
