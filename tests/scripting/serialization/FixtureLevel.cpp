/*
 * Builds a live game object with two script behaviours, fills their managed fields and serializes
 * the set into a byte vector. Write makes the objects first, names each one in LevelReferences and
 * only then transfers them, so that a reference such as m_Target is stored as an identifier within
 * the level. AddBehaviour supplies the native component and its script, and AddBehaviourValue
 * turns a filled behaviour into bytes with a matching type tree.
 */
#include "tests/scripting/serialization/FixtureLevel.h"

#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/support/LevelReferences.h"

namespace FixtureLevel
{
namespace
{
using namespace FieldShapes;

// Hands the script back through the reference because the level stores it as an object of its own.
// The script is set before the caller asks GetInstance for the managed fields of T.
template <class T> PravikBehaviour* AddBehaviour(GameObject& gameObject, PravikScript*& script)
{
    script = CreatePravikScriptForClass(FromPravik(pravik::ClassOf<T>()));
    auto* behaviour = static_cast<PravikBehaviour*>(
        CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    gameObject.AttachComponentNoNotify(behaviour);
    return behaviour;
}

// Each script's behaviours get a type of their own, as their layouts differ.
void AddBehaviourValue(SerializedFileWriter& writer, int64_t local, PravikBehaviour& behaviour,
                       int16_t scriptTypeIndex)
{
    TypeTree tree;
    SerializedFileWriter::BuildValueTypeTree(behaviour, "PravikBehaviour", tree);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetupWrite(cache);
    behaviour.Transfer(transfer);
    transfer.EndWriting();
    // The last argument keeps the behaviours' types apart although they share a class ID: script
    // index 0 gives -1, index 1 gives -2.
    writer.AddObject(local, PravikBehaviour::kClassID, tree, bytes, scriptTypeIndex,
                     -1 - int32_t(scriptTypeIndex));
}
} // namespace

bool Write(const SerializedFileWriter::Settings& settings, std::vector<uint8_t>& out, const Layout& layout)
{
    GameObject* hero = CreateGameObject("hero", "Transform", nullptr);
    PravikScript* nestedScript = nullptr;
    PravikScript* arraysScript = nullptr;
    PravikBehaviour* nested = AddBehaviour<Nested>(*hero, nestedScript);
    PravikBehaviour* arrays = AddBehaviour<Arrays>(*hero, arraysScript);
    auto* heroWrapper = reinterpret_cast<TavroEngine::GameObject*>(ScriptingWrapperForObject(hero));
    auto* nestedFields = reinterpret_cast<Nested*>(nested->GetInstance());
    nestedFields->m_Point = {5, 2.5f};
    nestedFields->m_Target = heroWrapper;
    auto* arrayFields = reinterpret_cast<Arrays*>(arrays->GetInstance());
    arrayFields->m_Ints = pravik::Array<int32_t>::New({4, 5, 6});
    // The second element is null when written, yet the level tests expect an object there after
    // the load.
    arrayFields->m_Inners = pravik::Array<Inner*>::New({pravik::New<Inner>(), nullptr});
    arrayFields->m_Inners->Data()[0]->m_Label = System::String::New("first");
    arrayFields->m_Targets = pravik::New<System::Collections::Generic::List<TavroEngine::GameObject*>>();
    arrayFields->m_Targets->Add(heroWrapper);

    SerializedFileWriter writer(settings);
    LevelReferences locals;
    locals.Name(*nestedScript, kNestedScript);
    locals.Name(*arraysScript, kArraysScript);
    locals.Name(*hero, layout.hero);
    locals.Name(*hero->FindTransform(), layout.heroTransform);
    locals.Name(*nested, layout.nested);
    locals.Name(*arrays, layout.arrays);
    // The order of these two calls fixes the script type indices 0 and 1 passed to
    // AddBehaviourValue below.
    writer.AddScriptType(LocalSerializedObjectIdentifier{0, kNestedScript});
    writer.AddScriptType(LocalSerializedObjectIdentifier{0, kArraysScript});
    writer.AddValue(kNestedScript, PravikScript::kClassID, "PravikScript", *nestedScript);
    writer.AddValue(kArraysScript, PravikScript::kClassID, "PravikScript", *arraysScript);
    auto addHero = [&]
    {
        writer.AddValue(layout.hero, GameObject::kClassID, "GameObject", *hero);
        writer.AddValue(layout.heroTransform, Transform::kClassID, "Transform", *hero->FindTransform());
    };
    // Keeps the additions in identifier order: kTargetsFirst has hero 3 and nested 5, so the hero
    // goes in here; kTargetsLast has 5 and 3, so it follows both behaviours.
    if (layout.hero < layout.nested)
        addHero();
    AddBehaviourValue(writer, layout.nested, *nested, 0);
    AddBehaviourValue(writer, layout.arrays, *arrays, 1);
    if (layout.hero > layout.nested)
        addHero();
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!writer.Write(bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace FixtureLevel
