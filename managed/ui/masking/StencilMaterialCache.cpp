/*
 * Keeps one shared copy of a base material for each distinct stencil setting, counted by
 * reference. An acquire looks for an entry with the same base material and settings and raises its
 * count, or builds a copy with the stencil properties written in. A release finds the entry by its
 * copy and destroys the copy when the count reaches zero. The state is one static list, so users
 * with equal settings get the same Material. Each acquire therefore needs exactly one release, and
 * writing to a returned copy changes it for its other users.
 */
#include "managed/ui/masking/StencilMaterialCache.h"

#include "managed/engine/core/Debug.h"
#include "managed/engine/rendering/Material.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/utility/UIObjectUtility.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
// The stencil properties of the UI shaders ("UI/Default"), in the order they
// are checked; the alpha-clip switch is optional.
const char* const kStencilProperties[] = {"_Stencil",         "_StencilOp",        "_StencilComp",
                                          "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
// Property and keyword go together: the number is set where the shader declares it, while the
// keyword is switched in either case.
constexpr const char* kAlphaClipProperty = "_AlphaClipOn";
constexpr const char* kAlphaClipKeyword = "TAVRO_UI_ALPHA_CLIP";

using Entry = StencilMaterialEntry;
pravik::FieldInfo kEntryFields[] = {
    PRAVIK_FIELD(Entry, baseMaterial, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, stencilMaterial, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, count, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, stencilId, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, operation, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, comparison, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, readMask, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, writeMask, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, alphaClip, pravik::kFieldPublic),
    PRAVIK_FIELD(Entry, colourMask, pravik::kFieldPublic),
};
pravik::MethodInfo kEntryMethods[] = {PRAVIK_CTOR(Entry, kUiPublicMethod)};

using Cache = StencilMaterialCache;
// Goes with the two-argument overload, which exists as a callable name but makes no material.
const pravik::AttributeDecl kDeprecatedAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Use Material.Add instead.")),
};
pravik::FieldInfo kCacheFields[] = {PRAVIK_STATIC_FIELD(Cache, s_Entries, pravik::kFieldPrivate)};
// Three overloads share one name, so a static_cast has to pick the address by signature; a plain
// &Cache::AcquireStencilMaterial would be ambiguous.
pravik::MethodInfo kCacheMethods[] = {
    PRAVIK_METHOD_AS("AcquireStencilMaterial",
                     static_cast<Material* (*)(Material*, int32_t, int32_t, int32_t, int32_t)>(
                         &Cache::AcquireStencilMaterial),
                     kUiStaticMethod),
    PRAVIK_METHOD_AS(
        "AcquireStencilMaterial",
        static_cast<Material* (*)(Material*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(
            &Cache::AcquireStencilMaterial),
        kUiStaticMethod),
    PRAVIK_METHOD_ATTR("AcquireStencilMaterial",
                       static_cast<Material* (*)(Material*, int32_t)>(&Cache::AcquireStencilMaterial),
                       kUiStaticMethod, kDeprecatedAttributes),
    PRAVIK_METHOD(Cache, ReleaseStencilMaterial, kUiStaticMethod),
    PRAVIK_METHOD(Cache, ClearAllStencilMaterials, kUiStaticMethod),
};

// Compares through the engine's own equality operator instead of raw pointers, taking the base
// type so that materials convert to it.
bool SameMaterial(TavroEngine::Object* a, TavroEngine::Object* b)
{
    return TavroEngine::Object::op_Equality(a, b);
}
} // namespace

PRAVIK_DEFINE_CLASS(StencilMaterialEntry, {.image = kUiImage,
                                           .nameSpace = "TavroEngine.UI",
                                           .name = "StencilMaterialEntry",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .fields = kEntryFields,
                                           .methods = kEntryMethods});
PRAVIK_DEFINE_CLASS(StencilMaterialCache,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "StencilMaterialCache",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kCacheFields,
                     .methods = kCacheMethods});

System::Collections::Generic::List<StencilMaterialEntry*>* StencilMaterialCache::Entries()
{
    // Created at first use, so the other methods go through Entries() and need no null test for
    // the list.
    if (s_Entries == nullptr)
        s_Entries = pravik::New<System::Collections::Generic::List<StencilMaterialEntry*>>();
    return s_Entries;
}

Material* StencilMaterialCache::AcquireStencilMaterial(Material* baseMaterial, int32_t stencilId,
                                                       int32_t operation, int32_t comparison,
                                                       int32_t colourMask)
{
    // 255 opens all eight stencil bits for reading and writing. Mask uses this form at depth 0,
    // where there are no outer bits to protect.
    return AcquireStencilMaterial(baseMaterial, stencilId, operation, comparison, colourMask, 255, 255);
}

// The arguments are ignored and null is returned whatever they are, so a caller gets no material
// to draw with or to release.
Material* StencilMaterialCache::AcquireStencilMaterial(Material*, int32_t)
{
    return nullptr;
}

Material* StencilMaterialCache::AcquireStencilMaterial(Material* baseMaterial, int32_t stencilId,
                                                       int32_t operation, int32_t comparison,
                                                       int32_t colourMask, int32_t readMask,
                                                       int32_t writeMask)
{
    // An id of zero or less with full colour asks for no masking, so the base material serves as
    // it is. Both parts are needed: id 0 with colour mask 0 still gets a copy. No entry is made
    // here and no count raised.
    if ((stencilId <= 0 && colourMask == 15) || !TavroEngine::Object::op_Implicit(baseMaterial))
        return baseMaterial;
    // The shader must have all six properties, or the copy could not carry the setting. The first
    // one missing is named in the warning and the base material comes back uncounted.
    for (const char* property : kStencilProperties)
    {
        if (!baseMaterial->HasProperty(System::String::New(property)))
        {
            Debug::LogWarning(
                System::String::Format("Material {0} has no {1} property: it cannot be used for masking.",
                                       baseMaterial->get_name(), property),
                baseMaterial);
            return baseMaterial;
        }
    }
    auto* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Entry* entry = entries->get_Item(i);
        // These seven values form the key. The alpha-clip switch is left out because it follows
        // from operation and write mask, so equal keys have equal switches. A value added to the
        // copies must be added here too, or users with different settings would share one.
        if (SameMaterial(entry->baseMaterial, baseMaterial) && entry->stencilId == stencilId &&
            entry->operation == operation && entry->comparison == comparison && entry->readMask == readMask &&
            entry->writeMask == writeMask && entry->colourMask == colourMask)
        {
            // The second mask with the same settings raises the count to 2 and gets the copy the
            // first one has.
            ++entry->count;
            return entry->stencilMaterial;
        }
    }

    auto* entry = pravik::New<Entry>();
    // Starts at 1 for the caller that is about to receive the copy, so that caller's release alone
    // brings it to zero.
    entry->count = 1;
    entry->baseMaterial = baseMaterial;
    entry->stencilId = stencilId;
    entry->operation = operation;
    entry->comparison = comparison;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colourMask = colourMask;
    // On when the draw can change the stencil, so transparent pixels can be cut away and leave no
    // mark. Replace (2) with write mask 255 gives true; keep (0), or a write mask of 0, gives
    // false.
    entry->alphaClip = operation != 0 && writeMask > 0;
    Material* copy = pravik::New<Material>(baseMaterial);
    // The copy is generated at run time and belongs to this cache, so it is hidden and kept out of
    // saved data; it goes away when the cache destroys it.
    copy->set_hideFlags(HideFlags::HideAndDontSave);
    // The name spells out the whole key, which tells the copies of one base material apart when
    // debugging.
    copy->set_name(System::String::Format("Stencil copy: id {0}, op {1}, comp {2}, write {3}, read {4}, "
                                          "colour {5}, clip {6} of {7}",
                                          stencilId, operation, comparison, writeMask, readMask, colourMask,
                                          entry->alphaClip, baseMaterial->get_name()));
    entry->stencilMaterial = copy;
    // The indexes follow the order of kStencilProperties; reordering that table without these
    // calls would write values into the wrong properties.
    copy->SetInt(System::String::New(kStencilProperties[0]), stencilId);
    copy->SetInt(System::String::New(kStencilProperties[1]), operation);
    copy->SetInt(System::String::New(kStencilProperties[2]), comparison);
    copy->SetInt(System::String::New(kStencilProperties[3]), readMask);
    copy->SetInt(System::String::New(kStencilProperties[4]), writeMask);
    copy->SetInt(System::String::New(kStencilProperties[5]), colourMask);
    // Unlike the six above, this property is not checked beforehand, so a shader without it is
    // still accepted.
    if (copy->HasProperty(System::String::New(kAlphaClipProperty)))
        copy->SetInt(System::String::New(kAlphaClipProperty), entry->alphaClip ? 1 : 0);
    // Switched off explicitly as well, because the copy starts from the base material, whose
    // keyword may already be on.
    if (entry->alphaClip)
        copy->EnableKeyword(System::String::New(kAlphaClipKeyword));
    else
        copy->DisableKeyword(System::String::New(kAlphaClipKeyword));
    // Listed once complete, so a search cannot meet an entry without its copy.
    entries->Add(entry);
    return copy;
}

void StencilMaterialCache::ReleaseStencilMaterial(Material* material)
{
    // Lets callers release a field that was never filled, as Mask does the first time it builds
    // its materials.
    if (material == nullptr)
        return;
    auto* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Entry* entry = entries->get_Item(i);
        // The search goes by the copy, not by the base material. A material that is no entry's
        // copy, such as a base material handed back by an acquire, matches nothing and is left
        // alone.
        if (!SameMaterial(entry->stencilMaterial, material))
            continue;
        // With two users the first release takes the count from 2 to 1 and the copy lives on; the
        // second reaches 0 and destroys it.
        if (--entry->count == 0)
        {
            UIObjectUtility::SafeDestroyImmediate(entry->stencilMaterial);
            entry->baseMaterial = nullptr;
            // Removing inside a forward loop does no harm here, since the method returns right
            // after and never uses the shifted indexes.
            entries->RemoveAt(i);
        }
        return;
    }
}

// Ignores the counts: copies are destroyed even while masks still hold them, so those masks need
// their materials built again. A later release of such a copy finds no entry for it.
void StencilMaterialCache::ClearAllStencilMaterials()
{
    auto* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Entry* entry = entries->get_Item(i);
        UIObjectUtility::SafeDestroyImmediate(entry->stencilMaterial);
        entry->baseMaterial = nullptr;
    }
    // Emptied in one step after the loop, so the indexes stay valid while the copies are
    // destroyed. The list object itself is kept for the next acquire.
    entries->Clear();
}

} // namespace TavroEngine::UI
