#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

#include "runtime/scripting/ScriptBehaviourHooks.h"

// The immediate-mode GUI as the rest of the engine reaches it: the scripting
// bridge dispatches each behaviour's OnGUI through it and asks which
// displays a script class listens to.
class IMGUIModule : public IIMGUI
{
public:
    int32_t GetGUITargetDisplayMask(ScriptingClassPtr scriptClass) override;
    void AddGUIBehaviour(ListNode<PravikBehaviour>& node, int32_t displayMask) override;
    int RunOnGUI(void* moduleArguments, GUIObjectState& objectState, ScriptingMethodHandle method,
                 ScriptingObjectPtr instance, int32_t instanceID) override;
    ScriptingClassPtr GetGUIStyleClass() override;
};

// The GUI's row of the start-up order: the module is made once every class is
// initialized and destroyed at shutdown, so that a second start in the same
// process makes it anew.
EngineLibraryStartUp IMGUIStartUp();

// The module's start-up and shutdown callbacks, registered at static start-up.
void RegisterIMGUIModule();
void CreateIMGUIModule();
void DestroyIMGUIModule();
