#pragma once

#include <cstdint>

#include "runtime/scene/IntrusiveList.h"
#include "runtime/scripting/GUIObjectState.h"
#include "runtime/scripting/ScriptingTypes.h"

class Component;
class Object;
class PravikBehaviour;

// What script behaviours ask of the modules that sit beside the scripting
// bridge: the immediate-mode GUI, the cameras' image filters, the audio
// filters and the renderer's list of behaviours with OnRenderObject. Each
// module installs its implementation at start-up; until then the null
// implementations stand in (no GUI, no camera, no audio).

class IIMGUI
{
public:
    virtual ~IIMGUI();
    // The displays whose GUI events a script class's OnGUI takes, one bit
    // each (1 when it cannot tell).
    virtual int32_t GetGUITargetDisplayMask(ScriptingClassPtr scriptClass);
    // Puts the behaviour's node into the list of behaviours it calls.
    virtual void AddGUIBehaviour(ListNode<PravikBehaviour>& node, int32_t displayMask);
    // Runs one OnGUI dispatch of the behaviour; moduleArguments is what the
    // module handed to the behaviour's DoGUI; instance is the behaviour's
    // live managed object. Non-zero: the event was used.
    virtual int RunOnGUI(void* moduleArguments, GUIObjectState& objectState, ScriptingMethodHandle method,
                         ScriptingObjectPtr instance, int32_t instanceID);
    // The managed style class whose fields script fields store as styles
    // (null: no field is a style).
    virtual ScriptingClassPtr GetGUIStyleClass();
};
// The installed GUI module (the interface's own while the module is
// stripped: no GUI, and a behaviour with OnGUI is told so once it enables).
IIMGUI& GetIMGUIModule();
// Installs the module; null restores the interface's own. The caller keeps ownership.
void SetIMGUIModule(IIMGUI* module);

// A camera's image filters: OnRenderImage of the behaviours on its game object.
// The callback is handed back the behaviour it was added with.
using ImageFilterCallback = void (*)(Component& behaviour, Object* source, Object* destination);
class ICameraImageFilters
{
public:
    virtual ~ICameraImageFilters();
    virtual void AddImageFilter(Component& camera, PravikBehaviour& behaviour, ImageFilterCallback callback,
                                bool transformsToLDR, bool opaque);
    virtual void RemoveImageFilter(Component& camera, PravikBehaviour& behaviour);
};
ICameraImageFilters& GetCameraImageFilters();
// Null restores the interface's own. The caller keeps ownership.
void SetCameraImageFilters(ICameraImageFilters* cameraImageFilters);

// The audio module's custom filters, one per behaviour with OnAudioFilterRead.
struct AudioFilterHandle;
class IAudioFilters
{
public:
    virtual ~IAudioFilters();
    virtual AudioFilterHandle* CreateFilter(PravikBehaviour& behaviour);
    virtual void ReleaseFilter(AudioFilterHandle* filter);
    virtual void SetBypass(AudioFilterHandle* filter, bool bypass);
    // The module's view of the filter.
    virtual void* GetFilterView(AudioFilterHandle* filter);
};
IAudioFilters& GetAudioFilters();
void SetAudioFilters(IAudioFilters* audioFilters);

// The managed collision records that the physics modules make for the
// collision messages (null without a physics module).
class IPhysicsMessages
{
public:
    virtual ~IPhysicsMessages();
    virtual ScriptingObjectPtr MakeCollision(void* nativeCollision);
    virtual ScriptingObjectPtr MakeCollision2D(void* nativeCollision);
};
IPhysicsMessages& GetPhysicsMessages();
void SetPhysicsMessages(IPhysicsMessages* physicsMessages);

// The behaviours the renderer gives an OnRenderObject call, newest first.
List<PravikBehaviour>& GetRenderObjectBehaviours();
