// The dispatch cost of the immediate-mode GUI: one repaint of 100 OnGUI
// behaviours that each ask for 10 control IDs (the layout pass, then the
// repaint) against calling the same 100 methods directly for both passes, each
// under its own begun GUI state. The ratio is printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/BenchMain.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/imgui/GUIManager.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/IMGUIModule.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/player/FrameModules.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

// The engine assembly's classes the behaviours and the dispatch need.
namespace TavroEngine
{
// Root of a small managed hierarchy that runs Object, Component, Behaviour, PravikBehaviour. Panel
// derives from its end, so it can be attached to a game object as a script.
class Object : public pravik::Object
{
    PRAVIK_OBJECT(Object, pravik::Object)
public:
    int32_t m_InstanceID;
    // The link from the managed object to its native one; MakeScene follows it from a panel back
    // to its behaviour.
    pravik::IntPtr m_CachedPtr;
};
class Component : public Object
{
    PRAVIK_OBJECT(Component, Object)
};
class Behaviour : public Component
{
    PRAVIK_OBJECT(Behaviour, Component)
};
class PravikBehaviour : public Behaviour
{
    PRAVIK_OBJECT(PravikBehaviour, Behaviour)
};
// The managed GUI pass's brackets, empty here: the dispatch's own cost is measured.
class GUIUtility : public pravik::Object
{
    PRAVIK_OBJECT(GUIUtility, pravik::Object)
public:
    static void BeginGUI(int32_t, int32_t, int32_t) {}
    static void EndGUI(int32_t) {}
    static bool EndGUIFromException(pravik::Object*) { return false; }
};
class Event : public pravik::Object
{
    PRAVIK_OBJECT(Event, pravik::Object)
public:
    static void Internal_MakeMasterEventCurrent(int32_t) {}
};
} // namespace TavroEngine

namespace bench
{
// The script under test. Both benchmarks run this same method on the same instances, so the
// difference between them is the dispatch.
class Panel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Panel, TavroEngine::PravikBehaviour)
public:
    void OnGUI();
    // Gathers the control IDs so that the calls have a visible result and cannot be dropped.
    int32_t m_Sum;
};

// Kept out of line because the direct loop could otherwise inline the body, and would then be
// measured without the call that the dispatch has to make.
__attribute__((noinline)) void Panel::OnGUI()
{
    // The shared current state. The IDs come from whichever object state the enclosing BeginGUI
    // selected, so OnGUI must run between BeginGUI and EndGUI.
    GUIState& state = GetGUIState();
    for (int32_t hint = 0; hint < 10; ++hint)
        m_Sum += GetControlID(state, hint, 0);
}
} // namespace bench

namespace
{
constexpr const char* kEngine = "TavroEngine.dll";
constexpr const char* kGame = "Assembly - Game.dll";
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;
// Registers the fields by name. A field declared in the class but not listed here would be missing
// from its ClassInfo.
pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(TavroEngine::Object, m_InstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(TavroEngine::Object, m_CachedPtr, pravik::kFieldPrivate),
};
pravik::MethodInfo kUtilityMethods[] = {
    PRAVIK_METHOD(TavroEngine::GUIUtility, BeginGUI, kStatic),
    PRAVIK_METHOD(TavroEngine::GUIUtility, EndGUI, kStatic),
    PRAVIK_METHOD(TavroEngine::GUIUtility, EndGUIFromException, kStatic),
};
pravik::MethodInfo kEventMethods[] = {
    PRAVIK_METHOD(TavroEngine::Event, Internal_MakeMasterEventCurrent, kStatic),
};
// OnGUI is an instance method, so it is registered without the static flag that the utility and
// event methods carry.
pravik::MethodInfo kPanelMethods[] = {PRAVIK_METHOD(bench::Panel, OnGUI, pravik::kMethodPublic)};
} // namespace

PRAVIK_DEFINE_CLASS(TavroEngine::Object, {.image = kEngine,
                                          .nameSpace = "TavroEngine",
                                          .name = "Object",
                                          .fields = kObjectFields});
PRAVIK_DEFINE_CLASS(TavroEngine::Component,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "Component"});
PRAVIK_DEFINE_CLASS(TavroEngine::Behaviour,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "Behaviour"});
PRAVIK_DEFINE_CLASS(TavroEngine::PravikBehaviour,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "PravikBehaviour"});
PRAVIK_DEFINE_CLASS(TavroEngine::GUIUtility, {.image = kEngine,
                                              .nameSpace = "TavroEngine",
                                              .name = "GUIUtility",
                                              .methods = kUtilityMethods});
PRAVIK_DEFINE_CLASS(TavroEngine::Event, {.image = kEngine,
                                         .nameSpace = "TavroEngine",
                                         .name = "Event",
                                         .methods = kEventMethods});
// Sits in the game image and has no namespace, unlike the engine classes above. MakeScene
// therefore gives the manager both image names.
PRAVIK_DEFINE_CLASS(bench::Panel, {.image = kGame, .name = "Panel", .methods = kPanelMethods});

namespace
{
constexpr int kBehaviourCount = 100;

// A console hook that drops each message.
int Quiet(int, const char*, va_list)
{
    return 0;
}

std::vector<bench::Panel*> g_Panels;
// Parallel to g_Panels: g_States[i] is the GUI state of g_Panels[i], and the direct loop indexes
// both with the same i.
std::vector<GUIObjectState*> g_States;

// Turns a compile-time class description into the scripting layer's handle. The const_cast is
// needed because FromPravik takes a non-const pointer.
ScriptingClassPtr ClassOf(const pravik::ClassInfo* klass)
{
    return FromPravik(const_cast<pravik::ClassInfo*>(klass));
}

// Brings up scripting and the GUI module, attaches 100 panels and collects their GUI states.
// Returns false as soon as a behaviour, its managed instance or its GUI state is missing.
bool MakeScene()
{
    auto* manager = static_cast<PravikManager*>(CreateObjectOfClass(PravikManager::kClassID));
    manager->GetAssemblyNames().push_back(EngineString(kEngine));
    manager->GetAssemblyNames().push_back(EngineString(kGame));
    // The assembly names and the table entry are both in place before OnLoaded runs, so that
    // loading can use them.
    SetManagerPtrInTable(kManagerPravikManager, manager);
    // The small assembly lacks most engine classes and GUI methods: quiet.
    ConsoleOutputHook previous = GetConsoleOutputHook();
    // The quiet hook covers the loading, the module's creation, the 100 script attachments and the
    // first repaint.
    SetConsoleOutputHook(&Quiet);
    manager->OnLoaded(0);
    // Must come before the first GetGUIFrame call below.
    CreateIMGUIModule();
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        GameObject* gameObject = CreateGameObject("panel", "Transform", nullptr);
        auto* behaviour = static_cast<PravikBehaviour*>(
            AddComponentForScript(gameObject, ClassOf(pravik::ClassOf<bench::Panel>())));
        // The second test matters because a native behaviour can exist without a managed instance,
        // and g_Panels needs the instance.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            return false;
        g_Panels.push_back(reinterpret_cast<bench::Panel*>(behaviour->GetInstance()));
    }
    // One repaint makes every behaviour's object state and the lookups' cache.
    GetGUIFrame().RepaintDisplay(0);
    SetConsoleOutputHook(previous);
    // A second loop, because the object states do not exist until the repaint above has run. It
    // goes from each managed panel to its native behaviour and keeps the order of g_Panels.
    for (bench::Panel* panel : g_Panels)
    {
        auto* native = static_cast<PravikBehaviour*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(panel)));
        if (native == nullptr || native->GetGUIObjectState() == nullptr)
            return false;
        g_States.push_back(native->GetGUIObjectState());
    }
    return true;
}

// Exits with status 1 on failure, so no ratio is printed for a scene that is only partly built.
void SetUpScene()
{
    if (!MakeScene())
    {
        std::fputs("The GUI behaviours could not be made.\n", stderr);
        std::exit(1);
    }
}

// The dispatched side. One RepaintDisplay covers the layout pass and the repaint, which is why the
// direct loop below makes two passes.
void RepaintThroughTheGUI(benchmark::State& state)
{
    IGUIFrame& gui = GetGUIFrame();
    for (auto _ : state)
        gui.RepaintDisplay(0);
    // An item is one behaviour's whole repaint, not one OnGUI call or control ID. The direct loop
    // counts the same way, so the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(RepaintThroughTheGUI)->Unit(benchmark::kMicrosecond);

// The floor: the same calls with no dispatch. An iteration makes 2 passes * 100 panels * 10 hints
// = 2,000 GetControlID calls.
void OnGUIDirectLoop(benchmark::State& state)
{
    GUIState& gui = GetGUIState();
    for (auto _ : state)
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < g_Panels.size(); ++i)
            {
                // Selects the panel's own state before the call, as the GUI needs for its control
                // IDs. This bracket is part of the floor, so its cost is not charged to the
                // dispatch.
                gui.BeginGUI(g_States[i]);
                g_Panels[i]->OnGUI();
                gui.EndGUI();
            }
    // Reading one sum after the loop keeps the results in use.
    benchmark::DoNotOptimize(g_Panels.front()->m_Sum);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(OnGUIDirectLoop)->Unit(benchmark::kMicrosecond);

// The names have no suffix because neither benchmark asks for real or manual time; the ratio
// compares processor time.
const BenchRatio kRatios[] = {
    {"repaint of 100 OnGUI behaviours x 10 control IDs, GUI / direct calls", "RepaintThroughTheGUI",
     "OnGUIDirectLoop", 3.0, BenchGoal::kAtMost, BenchTime::kCpu},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUpScene, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
