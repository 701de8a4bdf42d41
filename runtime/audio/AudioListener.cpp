/*
 * Reports the listener's position, velocity and axes to the audio manager and puts the script
 * filters of its game object on the manager's FX channel group. Joining the manager registers the
 * listener, attaches the filters and sends a first 3D state. After that either Update or
 * FixedUpdate sends it, depending on the velocity mode. The last position sent is kept from one
 * report to the next, as the velocity is derived from it.
 */
#include "runtime/audio/AudioListener.h"

#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/settings/TimeManager.h"

namespace
{
const char* const kAudioListenerSource = "Runtime/Audio/AudioListener";
#define AUDIO_LISTENER_REPORT(result, text) ReportKitCall((result), kAudioListenerSource, __LINE__, text)

void ListenerOnDidAddComponent(Object* receiver, int, MessageData&)
{
    auto* listener = static_cast<AudioListener*>(receiver);
    // Components added before the listener joins the manager need nothing here, since AddToManager
    // attaches their filters itself.
    if (listener->IsAddedToManager())
        listener->AttachFilters();
}

void AudioListenerClassInitialize()
{
    AddMessageHandler(AudioListener::kClassID, kOnDidAddComponent, &ListenerOnDidAddComponent, 2);
}
} // namespace

IMPLEMENT_OBJECT_CLASS(AudioListener, &AudioListenerClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_ListenerMatrix(Matrix4x4f::identity)
{
}

AudioListener::~AudioListener() = default;

template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
}
INSTANTIATE_OBJECT_TRANSFER(AudioListener)

void AudioListener::AddToManager()
{
    // Sets the starting point for the velocity, so the first Update3D below sees no movement
    // instead of a jump from an old position.
    if (Transform* transform = GetGameObject().FindTransform())
        m_LastPosition = transform->GetPosition();
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr)
        return;
    audio->AddListener(*this);
    AttachFilters();
    Update3D();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->RemoveListener(*this);
}

void AudioListener::ResolveUpdateMode()
{
    // The resolved mode overwrites the automatic one, so the choice is kept and not made again on
    // every update.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
}

void AudioListener::Update()
{
    ResolveUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        Update3D();
}

void AudioListener::FixedUpdate()
{
    ResolveUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        Update3D();
}

void AudioListener::Update3D()
{
    AudioManager* audio = GetAudioManagerPtr();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    if (audio == nullptr || transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_ListenerMatrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    // Distance times the inverse frame time gives units per second: 0.5 units at an inverse of 50
    // is 25. Without a time manager the velocity is zero.
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    const Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    const Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    audio->UpdateListener(position, velocity, forward, up);
    // Stored last, as the velocity above needs the earlier position.
    m_LastPosition = position;
}

void AudioListener::AttachFilters()
{
    AudioManager* audio = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    if (audio == nullptr || gameObject == nullptr || audio->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(gameObject->GetComponentAt(i));
        if (behaviour == nullptr)
            continue;
        // Makes the filter's DSP if it is missing; null means the behaviour has none to attach, so
        // it is skipped.
        FMOD::DSP* dsp = GetOrCreateCustomFilterDSP(*behaviour);
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* filter = nullptr;
        dsp->getUserData(reinterpret_cast<void**>(&filter));
        if (filter != nullptr)
        {
            // A source on the same object that already plays the filter keeps it.
            if (filter->m_PlayingSource != nullptr)
                continue;
            filter->m_Listener = this;
        }
        // This loop runs again for each added component, so the DSP may already be in the group.
        // Taking it out first keeps it from being added twice.
        AUDIO_LISTENER_REPORT(dsp->remove(), "dsp->remove()");
        AUDIO_LISTENER_REPORT(audio->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr),
                              "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

// Looks up existing filters only, so none is created just to be released. Releasing a filter also
// stops a source that is playing it.
void AudioListener::ReleaseFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(gameObject->GetComponentAt(i)))
            if (AudioCustomFilter* filter = GetExistingCustomFilter(*behaviour))
                filter->Release();
}
