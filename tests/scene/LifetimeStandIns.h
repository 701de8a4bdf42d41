#pragma once

#include <string>
#include <vector>

#include "StandIns.h"

#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/scene/ComponentScripting.h"
#include "runtime/scene/LifetimeScripting.h"

// Stand-ins for the classes the destroy rules, cloning and the unused-asset
// collection meet, taking the class table's IDs.

SCENE_STAND_IN(GUILayerStandIn, PassiveBehaviour, 92)

// A script behaviour: its "script class" is a plain pointer the fake bridge reads.
class ScriptBehaviourStandIn : public PassiveBehaviour
{
    DECLARE_OBJECT_CLASS(ScriptBehaviourStandIn, PassiveBehaviour, 114)
public:
    ScriptBehaviourStandIn(MemLabelId label, ObjectCreationMode mode) : PassiveBehaviour(label, mode) {}
    void WillDestroyComponent() override;

    ScriptingClassPtr scriptClass = nullptr;
    bool destructionBegun = false;
    // Runs from the destroy notification.
    void (*onDestroy)(ScriptBehaviourStandIn&) = nullptr;
};

// A leaf asset (Texture2D's ID).
class TestTexture : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestTexture, NamedObject, 28)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestTexture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t m_Width = 0;
};

// An asset that references another (Material's ID).
class TestMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestMaterial, NamedObject, 21)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    PPtr<Object> m_Texture;
    float m_Shininess = 0;
};

// A component that references assets and other objects (MeshRenderer's ID).
class TestRenderer : public Component
{
    DECLARE_OBJECT_CLASS(TestRenderer, Component, 23)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestRenderer(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void OnLoaded(int awakeMode) override;
    std::vector<PPtr<Object>> m_Materials;
    PPtr<Object> m_Target;
    // The awake modes seen, with the target's instance ID at that time.
    std::vector<std::pair<int, int32_t>> awakes;
};

// Level managers (RenderSettings' and LightmapSettings' IDs).
class RenderSettingsStandIn : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettingsStandIn, LevelGameManager, 104)
public:
    RenderSettingsStandIn(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    void Reset() override { resetCount++; }
    int resetCount = 0;
};
class LightmapSettingsStandIn : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettingsStandIn, LevelGameManager, 157)
public:
    LightmapSettingsStandIn(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};

// A bridge that knows the stand-in script behaviours' classes and records
// what the lifetime code asks of it.
struct FakeScriptClass
{
    const char* ns;
    const char* name;
};
class FakeLifetimeScripting : public IComponentScripting, public ILifetimeScripting
{
public:
    FakeLifetimeScripting();
    ~FakeLifetimeScripting() override;

    ScriptingClassPtr GetBehaviourScriptClass(Component* behaviour) override;
    const char* GetClassName(ScriptingClassPtr scriptClass) override;
    const char* GetClassNamespace(ScriptingClassPtr scriptClass) override;
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base) override;

    bool IsBehaviourDestructionBegun(Component* behaviour) override;
    void CopyScriptReference(Component* source, Component* copy) override;
    void RunDisableNotifications(Component* behaviour) override;

    std::vector<std::string> calls;
};

ScriptingClassPtr AsScriptClass(FakeScriptClass& scriptClass);
