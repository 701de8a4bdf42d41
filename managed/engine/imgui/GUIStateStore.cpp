/*
 * Keeps one state object per control ID in a static dictionary, so a control can find its state
 * again on a later call. GetStateObject creates what is missing, while QueryStateObject only
 * looks. Both first ensure that the static constructor has run, since it creates the dictionary.
 */
#include "managed/engine/imgui/GUIStateStore.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
void ConstructStore()
{
    GUIStateStore::s_StateCache =
        pravik::New<System::Collections::Generic::Dictionary<int32_t, pravik::Object*>>();
}

pravik::FieldInfo kStoreFields[] = {
    PRAVIK_STATIC_FIELD(GUIStateStore, s_StateCache, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUIStateStore,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "GUIStateStore",
                     .flags = pravik::kTypeNotPublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .fields = kStoreFields,
                     .staticConstructor = &ConstructStore});

System::Collections::Generic::Dictionary<int32_t, pravik::Object*>* GUIStateStore::s_StateCache = nullptr;

pravik::Object* GUIStateStore::GetStateObject(pravik::ClassInfo* klass, int32_t controlID,
                                              pravik::Object* (*make)())
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUIStateStore>());
    pravik::Object* found = nullptr;
    // The class must match exactly; a derived class does not count. If an ID now serves another
    // kind of control, the old state is replaced below.
    if (s_StateCache->TryGetValue(controlID, &found) && found != nullptr && found->GetClass() == klass)
        return found;
    pravik::Object* made = make();
    s_StateCache->set_Item(controlID, made);
    return made;
}

pravik::Object* GUIStateStore::QueryStateObject(int32_t controlID)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUIStateStore>());
    pravik::Object* found = nullptr;
    // An unknown ID leaves found null, and nothing is added.
    s_StateCache->TryGetValue(controlID, &found);
    return found;
}

} // namespace TavroEngine
