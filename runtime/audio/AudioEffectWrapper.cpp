/*
 * Turns a native effect definition into a kit DSP description and forwards the kit's callbacks to
 * the definition's functions. Instantiate gives each DSP its own state, passed as the DSP's user
 * data, and takes a reference on the wrapper for it. The callbacks find the state through that
 * user data, and the release callback frees it and gives the reference back. Create and read first
 * refresh the state from the shared DSP clock, so the effect sees current ticks and flags.
 */
#include "runtime/audio/AudioEffectWrapper.h"

#include <cstring>

#include "runtime/audio/AudioManager.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
IAudioPluginDefinitions g_NoPluginDefinitions;
// Never null: it falls back to the empty implementation, so the getter can return a reference.
IAudioPluginDefinitions* g_PluginDefinitions = &g_NoPluginDefinitions;

// The effect state behind a kit DSP, or an error for the kit.
FMOD_RESULT EffectStateOf(FMOD_DSP_STATE* dspState, AudioEffectState*& state)
{
    void* user = nullptr;
    FMOD_RESULT result = dspState->instance->getUserData(&user);
    if (result != FMOD_OK)
        return result;
    state = static_cast<AudioEffectState*>(user);
    return state != nullptr ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

// Any answer other than 0 becomes the same kit error, so the effect's own code does not reach the
// kit.
FMOD_RESULT EffectAnswer(int answer)
{
    return answer != 0 ? FMOD_ERR_UNSUPPORTED : FMOD_OK;
}

void RefreshEffectState(AudioEffectState& state)
{
    AudioDSPClockState& clock = *state.clock;
    // Relaxed loads read each field whole but set no order between them, so the values may come
    // from two different updates of the clock.
    uint32_t flags = __atomic_load_n(&clock.flags, __ATOMIC_RELAXED);
    // Bits 0 and 1 come from the clock and the rest are kept: state flags 8 with clock flags 1
    // give 9.
    state.flags = (state.flags & ~3u) | (flags & 3u);
    state.currentDSPTick = __atomic_load_n(&clock.dspTick, __ATOMIC_RELAXED);
    state.sampleRate = __atomic_load_n(&clock.sampleRate, __ATOMIC_RELAXED);
    state.dspBufferSize = __atomic_load_n(&clock.dspBufferLength, __ATOMIC_RELAXED);
}

// The kit calls this while createDSP runs, so state->dsp is not set yet when the effect's create
// function sees the state.
FMOD_RESULT WrapperCreate(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    RefreshEffectState(*state);
    const NativeAudioEffectDefinition& definition = state->wrapper->GetDefinition();
    if (state->wrapper->IsSpatializer() && state->spatializerData == nullptr)
    {
        auto* data = static_cast<AudioSpatializerData*>(
            LabelledAlloc(kMemAudio, sizeof(AudioSpatializerData), kDefaultMemAlignment, 0, "", __LINE__));
        std::memset(data, 0, sizeof(*data));
        // Elements 0, 5, 10 and 15 are the diagonal, so both matrices start as the identity.
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        state->spatializerData = data;
    }
    FMOD_RESULT answer = definition.create != nullptr ? EffectAnswer(definition.create(state)) : FMOD_OK;
    dspState->plugindata = state;
    return answer;
}

FMOD_RESULT WrapperRelease(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    // Cleared first, so that a later callback on this DSP gets an invalid handle error instead of
    // a freed state.
    dspState->instance->setUserData(nullptr);
    // The definition lives inside the wrapper, so the effect's release function has to run before
    // the wrapper's reference is dropped.
    const NativeAudioEffectDefinition& definition = state->wrapper->GetDefinition();
    FMOD_RESULT answer = definition.release != nullptr ? EffectAnswer(definition.release(state)) : FMOD_OK;
    if (state->spatializerData != nullptr)
        LabelledFree(kMemAudio, state->spatializerData);
    // The wrapper is reached through the state, so the state is freed after this.
    state->wrapper->Release();
    LabelledFree(kMemAudio, state);
    return answer;
}

FMOD_RESULT WrapperReset(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    AudioEffectCallback reset = state->wrapper->GetDefinition().reset;
    return reset != nullptr ? EffectAnswer(reset(state)) : FMOD_OK;
}

FMOD_RESULT WrapperRead(FMOD_DSP_STATE* dspState, float* in, float* out, unsigned length, int inChannels,
                        int outChannels)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    RefreshEffectState(*state);
    bool sideChainValid = false;
    // The side-chain samples count as fresh only if the clock moved by exactly one block since the
    // last read. With a length of 1024 and a previous tick of 4096, tick 5120 keeps them and tick
    // 6144 clears them.
    if (state->sideChainBuffer != nullptr && (state->flags & 8))
    {
        // A producer that skipped a block left stale samples: clear them.
        sideChainValid = state->currentDSPTick - state->previousDSPTick == length;
        if (!sideChainValid)
            std::memset(state->sideChainBuffer, 0, sizeof(float) * length * unsigned(inChannels));
    }
    AudioEffectProcessCallback process = state->wrapper->GetDefinition().process;
    FMOD_RESULT answer =
        process != nullptr ? EffectAnswer(process(state, in, out, length, inChannels, outChannels)) : FMOD_OK;
    // Stored after the process call, so the effect can still compare the two ticks.
    state->previousDSPTick = state->currentDSPTick;
    // The samples have been used, so the next block starts from silence.
    if (sideChainValid)
        std::memset(state->sideChainBuffer, 0, sizeof(float) * length * unsigned(inChannels));
    return answer;
}

FMOD_RESULT WrapperSetPosition(FMOD_DSP_STATE* dspState, unsigned position)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    AudioEffectSetPositionCallback call = state->wrapper->GetDefinition().setPosition;
    return call != nullptr ? EffectAnswer(call(state, position)) : FMOD_OK;
}

// The index goes through unchanged, because the constructor builds the kit's parameters in the
// definition's order.
FMOD_RESULT WrapperSetParameter(FMOD_DSP_STATE* dspState, int index, float value)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    AudioEffectSetFloatCallback call = state->wrapper->GetDefinition().setFloatParameter;
    return call != nullptr ? EffectAnswer(call(state, index, value)) : FMOD_OK;
}

FMOD_RESULT WrapperGetParameter(FMOD_DSP_STATE* dspState, int index, float* value, char* valueText)
{
    AudioEffectState* state = nullptr;
    if (FMOD_RESULT result = EffectStateOf(dspState, state))
        return result;
    AudioEffectGetFloatCallback call = state->wrapper->GetDefinition().getFloatParameter;
    return call != nullptr ? EffectAnswer(call(state, index, value, valueText)) : FMOD_OK;
}
} // namespace

void SetAudioPluginDefinitions(IAudioPluginDefinitions* definitions)
{
    g_PluginDefinitions = definitions != nullptr ? definitions : &g_NoPluginDefinitions;
}
IAudioPluginDefinitions& GetAudioPluginDefinitions()
{
    return *g_PluginDefinitions;
}

// Copies the definition and its parameters, then points both descriptions at the wrapper's own
// vectors. The caller's parameter array need not outlive the call, but the wrapper must outlive
// the DSPs made from it, which is what the reference held by each state ensures.
AudioEffectWrapper::AudioEffectWrapper(const NativeAudioEffectDefinition& definition)
    : m_Definition(definition)
{
    // Copies the whole fixed field, then forces a terminator, so a name keeps at most 31
    // characters.
    std::memcpy(m_Description.name, definition.name, 32);
    m_Description.name[31] = 0;
    m_Definition.name[31] = 0;
    if (definition.parameters != nullptr)
        m_Parameters.assign(definition.parameters, definition.parameters + definition.parameterCount);
    m_Definition.parameters = m_Parameters.empty() ? nullptr : m_Parameters.data();
    for (const NativeAudioEffectParameterDefinition& parameter : m_Parameters)
    {
        FMOD_DSP_PARAMETERDESC kit{};
        kit.min = parameter.minimum;
        kit.max = parameter.maximum;
        kit.defaultval = parameter.defaultValue;
        std::memcpy(kit.name, parameter.name, 16);
        kit.name[15] = 0;
        std::memcpy(kit.label, parameter.unit, 16);
        kit.label[15] = 0;
        // A missing description becomes an empty string; the added 1 copies the terminator too.
        const char* text = parameter.description != nullptr ? parameter.description : "";
        m_Descriptions.emplace_back(text, text + std::strlen(text) + 1);
        m_KitParameters.push_back(kit);
    }
    // The pointers are taken only now that the vectors have stopped growing, since growth can move
    // their elements.
    for (size_t i = 0; i < m_KitParameters.size(); ++i)
        m_KitParameters[i].description = m_Descriptions[i].data();
    m_Description.version = definition.effectVersion;
    m_Description.channels = int(definition.channels);
    m_Description.numparameters = int(m_KitParameters.size());
    m_Description.paramdesc = m_KitParameters.empty() ? nullptr : m_KitParameters.data();
    m_Description.create = WrapperCreate;
    m_Description.release = WrapperRelease;
    m_Description.reset = WrapperReset;
    m_Description.read = WrapperRead;
    m_Description.setposition = WrapperSetPosition;
    m_Description.setparameter = WrapperSetParameter;
    m_Description.getparameter = WrapperGetParameter;
}

AudioEffectWrapper* AudioEffectWrapper::Create(const NativeAudioEffectDefinition& definition)
{
    return TavroNew<AudioEffectWrapper>(kMemAudio, definition);
}

void AudioEffectWrapper::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference.
    if (m_RefCount.fetch_sub(1) == 1)
        TavroDelete(this, kMemAudio);
}

FMOD::DSP* AudioEffectWrapper::Instantiate(FMOD::System* system, void* effectData, float* sideChainBuffer,
                                           AudioSpatializerData** spatializerData)
{
    auto* state = static_cast<AudioEffectState*>(
        LabelledAlloc(kMemAudio, sizeof(AudioEffectState), kDefaultMemAlignment, 0, "", __LINE__));
    // Zeroing leaves spatializerData null, which the create callback tests before it allocates.
    std::memset(state, 0, sizeof(*state));
    // The part the effect may see, which ends where the wrapper field begins.
    state->structSize = 80;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    // This reference belongs to the new state; WrapperRelease or the failure path below gives it
    // back.
    AddRef();
    state->wrapper = this;
    state->clock = &GetAudioDSPClockState();
    state->hostAPIVersion = kAudioEffectHostAPIVersion;
    // Bit 0 of the definition becomes bit 3 of the state, which WrapperRead tests.
    if (m_Definition.flags & 1)
        state->flags |= 8;
    // The description is shared by all instances and carries this state only during createDSP, so
    // two Instantiate calls on one wrapper must not overlap.
    m_Description.userdata = state;
    FMOD::DSP* dsp = nullptr;
    FMOD_RESULT result = system->createDSP(&m_Description, &dsp);
    m_Description.userdata = nullptr;
    if (result != FMOD_OK || dsp == nullptr)
    {
        if (state->spatializerData != nullptr)
            LabelledFree(kMemAudio, state->spatializerData);
        // This may delete the wrapper itself, so only the local state is used after it.
        Release();
        LabelledFree(kMemAudio, state);
        return nullptr;
    }
    state->dsp = dsp;
    // The caller's pointer is left alone when the effect has no spatializer data.
    if (spatializerData != nullptr && state->spatializerData != nullptr)
        *spatializerData = state->spatializerData;
    return dsp;
}
