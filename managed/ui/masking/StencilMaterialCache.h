#pragma once
// Copies of materials with their stencil state set for a depth in the mask
// hierarchy, shared by reference count: the same base and settings give the
// same copy, and the last release destroys it.
#include <cstdint>

#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Material;
}

namespace TavroEngine::UI
{

class StencilMaterialEntry final : public pravik::Object
{
    PRAVIK_OBJECT(StencilMaterialEntry, pravik::Object)
public:
    void Ctor()
    {
        pravik::Object::Ctor();
        comparison = 8;
    }

    Material* baseMaterial;
    Material* stencilMaterial;
    int32_t count; // outstanding acquisitions
    int32_t stencilId;
    int32_t operation;  // 0 keep, 1 zero, 2 replace
    int32_t comparison; // 3 equal, 8 always
    int32_t readMask;
    int32_t writeMask;
    bool alphaClip;
    int32_t colourMask; // 15: all four channels
};

class StencilMaterialCache final : public pravik::Object
{
    PRAVIK_OBJECT(StencilMaterialCache, pravik::Object)
public:
    // Read and write masks 255.
    static Material* AcquireStencilMaterial(Material* baseMaterial, int32_t stencilId, int32_t operation,
                                            int32_t comparison, int32_t colourMask);
    // The base itself when it needs no stencil state or lacks the stencil
    // properties (warned).
    static Material* AcquireStencilMaterial(Material* baseMaterial, int32_t stencilId, int32_t operation,
                                            int32_t comparison, int32_t colourMask, int32_t readMask,
                                            int32_t writeMask);
    // Deprecated; always null.
    static Material* AcquireStencilMaterial(Material* baseMaterial, int32_t stencilId);
    // A material no entry holds, null included, is ignored.
    static void ReleaseStencilMaterial(Material* material);
    static void ClearAllStencilMaterials();

    static System::Collections::Generic::List<StencilMaterialEntry*>* Entries();

    static inline System::Collections::Generic::List<StencilMaterialEntry*>* s_Entries = nullptr;
};

} // namespace TavroEngine::UI
