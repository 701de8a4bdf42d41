/*
 * Ties the lifetime of the engine's gradient to a managed object. Construction runs Init,
 * finalisation runs Cleanup, and each forwards the object itself to an engine binding.
 */
#include "managed/engine/math/Gradient.h"

#include "managed/engine/core/Binding.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
Binding<void(Gradient*)> s_Init("TavroEngine.Gradient::Init()");
Binding<void(Gradient*)> s_Cleanup("TavroEngine.Gradient::Cleanup()");

pravik::FieldInfo kGradientFields[] = {
    PRAVIK_FIELD(Gradient, m_Ptr, pravik::kFieldAssembly),
};
pravik::MethodInfo kGradientMethods[] = {
    PRAVIK_CTOR(Gradient, pravik::kMethodPublic),
    PRAVIK_METHOD(Gradient, Init, pravik::kMethodPrivate),
    PRAVIK_METHOD(Gradient, Cleanup, pravik::kMethodPrivate),
    PRAVIK_METHOD(Gradient, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};
} // namespace

// needsFinalizer goes with the Finalize override: within this class that override is the sole
// caller of Cleanup, so an object that is never finalised keeps its native gradient.
PRAVIK_DEFINE_CLASS(Gradient, {.image = "TavroEngine.dll",
                               .nameSpace = "TavroEngine",
                               .name = "Gradient",
                               .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                               .fields = kGradientFields,
                               .methods = kGradientMethods,
                               .needsFinalizer = true});

void Gradient::Ctor()
{
    // The base part is constructed first, so the engine receives an already constructed object in
    // Init.
    pravik::Object::Ctor();
    Init();
}

void Gradient::Init()
{
    s_Init(this);
}

void Gradient::Cleanup()
{
    s_Cleanup(this);
}

void Gradient::Finalize()
{
    pravik::TryFinally([this] { Cleanup(); }, [this] { pravik::Object::Finalize(); });
}

} // namespace TavroEngine
