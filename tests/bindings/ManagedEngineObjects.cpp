/*
 * Registers the managed Object and ScriptList classes for the binding tests, each with a table of
 * its fields and with the engine's assembly and namespace as its identity.
 */
#include "tests/bindings/ManagedEngineObjects.h"

namespace TavroEngine
{
namespace
{
// The entries name members of the class in the header, so renaming a member there means changing
// its entry here.
pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(Object, m_InstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(Object, m_CachedPtr, pravik::kFieldPrivate),
};
pravik::FieldInfo kListFields[] = {
    PRAVIK_FIELD(ScriptList, m_Items, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScriptList, m_Size, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScriptList, m_Version, pravik::kFieldPrivate),
};
} // namespace
} // namespace TavroEngine

// The class is registered under kEngine, the engine's assembly name, not under a test assembly.
PRAVIK_DEFINE_CLASS(TavroEngine::Object, {.image = TavroEngine::kEngine,
                                          .nameSpace = "TavroEngine",
                                          .name = "Object",
                                          .fields = TavroEngine::kObjectFields});
PRAVIK_DEFINE_CLASS(TavroEngine::ScriptList, {.image = TavroEngine::kEngine,
                                              .nameSpace = "TavroEngine",
                                              .name = "ScriptList",
                                              .fields = TavroEngine::kListFields});
