#include "runtime/scripting/ScriptBehaviourHooks.h"

#include <new>

#include "runtime/scripting/bindings/HandleReceiver.h"

namespace
{
IIMGUI* g_IMGUIModule = nullptr;
CameraFilterHooks g_NullCameraHooks;
CameraFilterHooks* g_CameraHooks = &g_NullCameraHooks;
AudioFilterHooks g_NullAudioHooks;
AudioFilterHooks* g_AudioHooks = &g_NullAudioHooks;
PhysicsMessageHooks g_NullPhysicsHooks;
PhysicsMessageHooks* g_PhysicsHooks = &g_NullPhysicsHooks;
} // namespace

IIMGUI::~IIMGUI() = default;

int32_t IIMGUI::GetGUITargetDisplayMask(ScriptingClassPtr)
{
    return 1;
}

void IIMGUI::AddGUIBehaviour(ListNode<PravikBehaviour>&, int32_t) {}

int IIMGUI::RunOnGUI(void*, GUIObjectState&, ScriptingMethodHandle, ScriptingObjectPtr, int32_t)
{
    return 0;
}

ScriptingClassPtr IIMGUI::GetGUIStyleClass()
{
    return nullptr;
}

GUIStyle* IIMGUI::GetNativeStyle(ScriptingObjectPtr style)
{
    return style != nullptr ? static_cast<GUIStyle*>(*ScriptingHandleFieldAddress(style)) : nullptr;
}

IIMGUI* GetIMGUIModule()
{
    return g_IMGUIModule;
}

void SetIMGUIModule(IIMGUI* module)
{
    g_IMGUIModule = module;
}

CameraFilterHooks::~CameraFilterHooks() = default;
void CameraFilterHooks::AddImageFilter(Component&, PravikBehaviour&, ImageFilterCallback, bool, bool) {}
void CameraFilterHooks::RemoveImageFilter(Component&, PravikBehaviour&) {}

CameraFilterHooks& GetCameraFilterHooks()
{
    return *g_CameraHooks;
}

void SetCameraFilterHooks(CameraFilterHooks* hooks)
{
    g_CameraHooks = hooks != nullptr ? hooks : &g_NullCameraHooks;
}

AudioFilterHooks::~AudioFilterHooks() = default;

AudioFilterHandle* AudioFilterHooks::CreateFilter(PravikBehaviour&)
{
    return nullptr;
}

void AudioFilterHooks::ReleaseFilter(AudioFilterHandle*) {}
void AudioFilterHooks::SetBypass(AudioFilterHandle*, bool) {}

void* AudioFilterHooks::GetFilterView(AudioFilterHandle*)
{
    return nullptr;
}

AudioFilterHooks& GetAudioFilterHooks()
{
    return *g_AudioHooks;
}

void SetAudioFilterHooks(AudioFilterHooks* hooks)
{
    g_AudioHooks = hooks != nullptr ? hooks : &g_NullAudioHooks;
}

PhysicsMessageHooks::~PhysicsMessageHooks() = default;

ScriptingObjectPtr PhysicsMessageHooks::MakeCollision(void*)
{
    return nullptr;
}

ScriptingObjectPtr PhysicsMessageHooks::MakeCollision2D(void*)
{
    return nullptr;
}

PhysicsMessageHooks& GetPhysicsMessageHooks()
{
    return *g_PhysicsHooks;
}

void SetPhysicsMessageHooks(PhysicsMessageHooks* hooks)
{
    g_PhysicsHooks = hooks != nullptr ? hooks : &g_NullPhysicsHooks;
}

List<PravikBehaviour>& GetRenderObjectBehaviours()
{
    // Never destroyed: behaviours may still be linked when the process ends.
    alignas(List<PravikBehaviour>) static unsigned char storage[sizeof(List<PravikBehaviour>)];
    static List<PravikBehaviour>* list = ::new (storage) List<PravikBehaviour>();
    return *list;
}
