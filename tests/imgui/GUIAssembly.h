#pragma once
// The managed side the GUI's native dispatch calls by name, as a fixture: the
// six engine methods, each noting its call in ManagedEvents(), and game
// scripts whose OnGUI runs native controls.
#include <functional>

#include "platform/pravik/Type.h"
#include "tests/scripting/BehaviourAssembly.h"

namespace TavroEngine
{

class Event : public pravik::Object
{
    PRAVIK_OBJECT(Event, pravik::Object)
public:
    pravik::IntPtr m_Ptr; // the native event
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
};

class GUI : public pravik::Object
{
    PRAVIK_OBJECT(GUI, pravik::Object)
public:
    static void CallWindowDelegate(pravik::Object* function, int32_t id, pravik::Object* skin,
                                   int32_t forceRect, float width, float height, pravik::Object* style);
};

// Leaves the GUI early: the dispatch logs nothing for it.
class ExitGUIException : public System::Exception
{
    PRAVIK_OBJECT(ExitGUIException, System::Exception)
};

class GUIUtility : public pravik::Object
{
    PRAVIK_OBJECT(GUIUtility, pravik::Object)
public:
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(pravik::Object* exception);
};

class GUITargetAttribute : public pravik::Object
{
    PRAVIK_OBJECT(GUITargetAttribute, pravik::Object)
public:
    // The mask the test put in DisplayMasks() for the class, else -1.
    static int32_t GetGUITargetAttrValue(System::Type* type, System::String* method);
};

} // namespace TavroEngine

namespace game
{

// OnGUI runs the test's hook for the behaviour.
class GuiPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GuiPanel, TavroEngine::PravikBehaviour)
public:
    void OnGUI();
    static std::function<void(GuiPanel*)>& Hook();
};

// A second class of the same kind, for the display-mask attribute.
class SecondPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SecondPanel, TavroEngine::PravikBehaviour)
public:
    void OnGUI();
    static std::function<void(SecondPanel*)>& Hook();
    static int32_t s_DisplayMask; // -1: no attribute
};

// Throws from OnGUI: the exit exception when s_Exit is set, else another one.
class FaultyPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FaultyPanel, TavroEngine::PravikBehaviour)
public:
    void OnGUI();
    static bool s_Exit;
};

} // namespace game
