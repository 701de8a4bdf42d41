#include "runtime/scripting/ScriptBehaviourHooks.h"

#include <new>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/scripting/HandleReceiver.h"

namespace
{
constinit IIMGUI g_NoIMGUIModule;
constinit IIMGUI* g_IMGUIModule = &g_NoIMGUIModule;
constinit ICameraImageFilters g_NoCameraImageFilters;
constinit ICameraImageFilters* g_CameraImageFilters = &g_NoCameraImageFilters;
constinit IAudioFilters g_NoAudioFilters;
constinit IAudioFilters* g_AudioFilters = &g_NoAudioFilters;
constinit IPhysicsMessages g_NoPhysicsMessages;
constinit IPhysicsMessages* g_PhysicsMessages = &g_NoPhysicsMessages;
} // namespace

IIMGUI::~IIMGUI() = default;

int32_t IIMGUI::GetGUITargetDisplayMask(ScriptingClassPtr)
{
    return 1;
}

void IIMGUI::AddGUIBehaviour(ListNode<PravikBehaviour>&, int32_t)
{
    ConsolePrintf("OnGUI function detected on PravikBehaviour, but not called, because IMGUI module is "
                  "stripped.\n");
}

int IIMGUI::RunOnGUI(void*, GUIObjectState&, ScriptingMethodHandle, ScriptingObjectPtr, int32_t)
{
    return 0;
}

ScriptingClassPtr IIMGUI::GetGUIStyleClass()
{
    return nullptr;
}

IIMGUI& GetIMGUIModule()
{
    return *g_IMGUIModule;
}

void SetIMGUIModule(IIMGUI* module)
{
    g_IMGUIModule = module != nullptr ? module : &g_NoIMGUIModule;
}

ICameraImageFilters::~ICameraImageFilters() = default;
void ICameraImageFilters::AddImageFilter(Component&, PravikBehaviour&, ImageFilterCallback, bool, bool) {}
void ICameraImageFilters::RemoveImageFilter(Component&, PravikBehaviour&) {}

ICameraImageFilters& GetCameraImageFilters()
{
    return *g_CameraImageFilters;
}

void SetCameraImageFilters(ICameraImageFilters* cameraImageFilters)
{
    g_CameraImageFilters = cameraImageFilters != nullptr ? cameraImageFilters : &g_NoCameraImageFilters;
}

IAudioFilters::~IAudioFilters() = default;

AudioFilterHandle* IAudioFilters::CreateFilter(PravikBehaviour&)
{
    return nullptr;
}

void IAudioFilters::ReleaseFilter(AudioFilterHandle*) {}
void IAudioFilters::SetBypass(AudioFilterHandle*, bool) {}

void* IAudioFilters::GetFilterView(AudioFilterHandle*)
{
    return nullptr;
}

IAudioFilters& GetAudioFilters()
{
    return *g_AudioFilters;
}

void SetAudioFilters(IAudioFilters* audioFilters)
{
    g_AudioFilters = audioFilters != nullptr ? audioFilters : &g_NoAudioFilters;
}

IPhysicsMessages::~IPhysicsMessages() = default;

ScriptingObjectPtr IPhysicsMessages::MakeCollision(void*)
{
    return nullptr;
}

ScriptingObjectPtr IPhysicsMessages::MakeCollision2D(void*)
{
    return nullptr;
}

IPhysicsMessages& GetPhysicsMessages()
{
    return *g_PhysicsMessages;
}

void SetPhysicsMessages(IPhysicsMessages* physicsMessages)
{
    g_PhysicsMessages = physicsMessages != nullptr ? physicsMessages : &g_NoPhysicsMessages;
}

List<PravikBehaviour>& GetRenderObjectBehaviours()
{
    // Never destroyed: behaviours may still be linked when the process ends.
    alignas(List<PravikBehaviour>) static unsigned char storage[sizeof(List<PravikBehaviour>)];
    static List<PravikBehaviour>* list = ::new (storage) List<PravikBehaviour>();
    return *list;
}
