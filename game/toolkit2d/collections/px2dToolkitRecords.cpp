/*
 * Registers four small record types with the runtime's type system. Each table of fields and
 * methods below feeds one PRAVIK_DEFINE_CLASS, which binds it to a class, its image and its name;
 * the method bodies themselves sit inline in the header.
 */
#include "game/toolkit2d/collections/px2dToolkitRecords.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{

pravik::FieldInfo kScaleFields[] = {
    PRAVIK_FIELD(px2dPlatformScale, platformName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPlatformScale, platformScale, pravik::kFieldPublic),
};
// Both constructors go by the name ".ctor" in the metadata. The cast picks the (String*, float)
// overload, because the address of an overloaded member function is ambiguous without a target
// type.
pravik::MethodInfo kScaleMethods[] = {
    PRAVIK_CTOR(px2dPlatformScale, kPublicMethod),
    PRAVIK_METHOD_AS(
        ".ctor", static_cast<void (px2dPlatformScale::*)(System::String*, float)>(&px2dPlatformScale::Ctor),
        kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
};
pravik::MethodInfo kMarkerMethods[] = {
    PRAVIK_METHOD(px2dEditorMarker, OnDrawGizmos, kPrivateMethod),
    PRAVIK_METHOD(px2dEditorMarker, OnDrawGizmosSelected, kPrivateMethod),
};
pravik::FieldInfo kToolkitRecordsNoteFields[] = {PRAVIK_FIELD(px2dEditorNote, text, pravik::kFieldPublic)};
pravik::MethodInfo kNoteMethods[] = {PRAVIK_CTOR(px2dEditorNote, kPublicMethod)};
pravik::MethodInfo kEmptyAssetMethods[] = {PRAVIK_CTOR(px2dEmptyAsset, kPublicMethod)};
} // namespace

// Flagged kSerializable, like px2dEditorNote: both derive straight from pravik::Object. The marker
// and the asset derive from engine types and carry no such flag here.
PRAVIK_DEFINE_CLASS(px2dPlatformScale, {.image = kGameImage,
                                        .name = "px2dPlatformScale",
                                        .flags = kSerializable,
                                        .fields = kScaleFields,
                                        .methods = kScaleMethods});
PRAVIK_DEFINE_CLASS(px2dEditorMarker,
                    {.image = kGameImage, .name = "px2dEditorMarker", .methods = kMarkerMethods});
PRAVIK_DEFINE_CLASS(px2dEditorNote, {.image = kGameImage,
                                     .name = "px2dEditorNote",
                                     .flags = kSerializable,
                                     .fields = kToolkitRecordsNoteFields,
                                     .methods = kNoteMethods});
// No field table, since the class adds no fields to ScriptableObject.
PRAVIK_DEFINE_CLASS(px2dEmptyAsset,
                    {.image = kGameImage, .name = "px2dEmptyAsset", .methods = kEmptyAssetMethods});

} // namespace game
