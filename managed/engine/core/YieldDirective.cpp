/*
 * Registers the class records of the objects a routine can yield, and ties the life of a coroutine
 * handle to the engine. The wait classes have no behaviour beyond their constructors:
 * WaitForSeconds stores a delay and the other two are told apart by class alone. Coroutine does
 * more, because its finaliser calls ReleaseCoroutine, which passes through a binding into engine
 * code, and then runs the base finaliser.
 */
#include "managed/engine/core/YieldDirective.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
Binding<void(Coroutine*)> s_ReleaseCoroutine("TavroEngine.Coroutine::ReleaseCoroutine()");

pravik::MethodInfo kYieldDirectiveMethods[] = {PRAVIK_CTOR(YieldDirective, kPublicMethod)};
pravik::FieldInfo kWaitForSecondsFields[] = {PRAVIK_FIELD(WaitForSeconds, m_Seconds, pravik::kFieldAssembly)};
pravik::MethodInfo kWaitForSecondsMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &WaitForSeconds::Ctor, kConstructorMethod)};
pravik::MethodInfo kWaitForEndOfFrameMethods[] = {PRAVIK_CTOR(WaitForEndOfFrame, kPublicMethod)};
pravik::MethodInfo kWaitForFixedUpdateMethods[] = {PRAVIK_CTOR(WaitForFixedUpdate, kPublicMethod)};
pravik::FieldInfo kCoroutineFields[] = {PRAVIK_FIELD(Coroutine, m_Ptr, pravik::kFieldAssembly)};
pravik::MethodInfo kCoroutineMethods[] = {
    PRAVIK_CTOR(Coroutine, pravik::kMethodPrivate),
    PRAVIK_METHOD(Coroutine, ReleaseCoroutine, pravik::kMethodPrivate),
    PRAVIK_METHOD(Coroutine, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};

// Sequential layout marks the two classes whose field the engine reads by position, and their
// base. The header asserts that m_Seconds and m_Ptr lie at offset 16; a field placed ahead of
// either would move it and fail that check at compile time. The two waits without fields go
// without the flag.
constexpr uint32_t kSequential = pravik::kTypePublic | pravik::kTypeSequentialLayout;
constexpr uint32_t kSealedSequential = kSequential | pravik::kTypeSealed;
} // namespace

PRAVIK_DEFINE_CLASS(YieldDirective, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "YieldDirective",
                                     .flags = kSequential,
                                     .methods = kYieldDirectiveMethods});
PRAVIK_DEFINE_CLASS(WaitForSeconds, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "WaitForSeconds",
                                     .flags = kSealedSequential,
                                     .fields = kWaitForSecondsFields,
                                     .methods = kWaitForSecondsMethods});
PRAVIK_DEFINE_CLASS(WaitForEndOfFrame, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "WaitForEndOfFrame",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .methods = kWaitForEndOfFrameMethods});
PRAVIK_DEFINE_CLASS(WaitForFixedUpdate, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "WaitForFixedUpdate",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .methods = kWaitForFixedUpdateMethods});
// Of the five classes here only this one asks for a finaliser, since it alone holds an engine
// record that must be given back.
PRAVIK_DEFINE_CLASS(Coroutine, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Coroutine",
                                .flags = kSealedSequential,
                                .fields = kCoroutineFields,
                                .methods = kCoroutineMethods,
                                .needsFinalizer = true});

void Coroutine::ReleaseCoroutine()
{
    // The managed object is passed, not m_Ptr: the engine finds the record through the object's
    // first field.
    s_ReleaseCoroutine(this);
}

void Coroutine::Finalize()
{
    // The release is the guarded body and the base call the part that runs regardless, so the
    // derived class is torn down before its base.
    pravik::TryFinally([this] { ReleaseCoroutine(); }, [this] { YieldDirective::Finalize(); });
}

} // namespace TavroEngine
