/*
 * Implements simple scene classes and a scripting bridge that lifetime tests can inspect.
 * Constructing the bridge installs it for both component and lifetime scripting, and its answers
 * then come from fields the test set on the script behaviours. Awakes and some bridge calls are
 * recorded in vectors for the test to read.
 */
#include "LifetimeStandIns.h"

#include "SceneTestSupport.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_STAND_IN_CLASS(GUILayerStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(ScriptBehaviourStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(TestTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestTexture)
IMPLEMENT_STAND_IN_CLASS(TestMaterial, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestMaterial)
IMPLEMENT_STAND_IN_CLASS(TestRenderer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestRenderer)
IMPLEMENT_STAND_IN_CLASS(RenderSettingsStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(LightmapSettingsStandIn, nullptr, nullptr, nullptr)

template <class TransferFunction> void TestTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
}

template <class TransferFunction> void TestMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Texture);
    TRANSFER(m_Shininess);
}

template <class TransferFunction> void TestRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Materials);
    TRANSFER(m_Target);
}

void TestRenderer::OnLoaded(int awakeMode)
{
    Component::OnLoaded(awakeMode);
    // Stores the target's ID as it is at this moment, so a later change to the reference does not
    // alter the record.
    awakes.emplace_back(awakeMode, m_Target.GetInstanceID());
}

void ScriptBehaviourStandIn::WillDestroyComponent()
{
    // Set before the hook runs, so a hook that asks the bridge already sees destruction as begun.
    destructionBegun = true;
    if (auto hook = onDestroy)
    {
        // Cleared before the call, so the hook runs once even if it causes this notification
        // again.
        onDestroy = nullptr;
        hook(*this);
    }
}

ScriptingClassPtr AsScriptClass(FakeScriptClass& scriptClass)
{
    // The handle is just the struct's address, which GetClassName and GetClassNamespace cast back,
    // so the struct must outlive its use.
    return reinterpret_cast<ScriptingClassPtr>(&scriptClass);
}

FakeLifetimeScripting::FakeLifetimeScripting()
{
    SetComponentScripting(this);
    SetLifetimeScripting(this);
}

FakeLifetimeScripting::~FakeLifetimeScripting()
{
    // Both slots go back to null, not to an earlier bridge, so two of these must not overlap.
    SetComponentScripting(nullptr);
    SetLifetimeScripting(nullptr);
}

ScriptingClassPtr FakeLifetimeScripting::GetBehaviourScriptClass(Component* behaviour)
{
    // The cast is unchecked: only ScriptBehaviourStandIn components may be passed in.
    return static_cast<ScriptBehaviourStandIn*>(behaviour)->scriptClass;
}

const char* FakeLifetimeScripting::GetClassName(ScriptingClassPtr scriptClass)
{
    return reinterpret_cast<FakeScriptClass*>(scriptClass)->name;
}

const char* FakeLifetimeScripting::GetClassNamespace(ScriptingClassPtr scriptClass)
{
    return reinterpret_cast<FakeScriptClass*>(scriptClass)->ns;
}

bool FakeLifetimeScripting::IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base)
{
    // Only the identical class matches; no inheritance is modelled.
    return scriptClass == base;
}

bool FakeLifetimeScripting::IsBehaviourDestructionBegun(Component* behaviour)
{
    return static_cast<ScriptBehaviourStandIn*>(behaviour)->destructionBegun;
}

void FakeLifetimeScripting::CopyScriptReference(Component* source, Component* copy)
{
    static_cast<ScriptBehaviourStandIn*>(copy)->scriptClass =
        static_cast<ScriptBehaviourStandIn*>(source)->scriptClass;
    calls.push_back("copy script");
}

void FakeLifetimeScripting::RunDisableNotifications(Component* behaviour)
{
    calls.push_back(std::string("disable ") + behaviour->GetName());
}
