#pragma once
// TavroEngine.Renderer, base of every component that draws, with the skinned
// mesh renderer and the trail renderer. State lives in the engine's renderers;
// the single-material members work on material slot 0.
#include "managed/engine/core/Component.h"
#include "managed/engine/math/Bounds.h"

namespace TavroEngine
{

class Material;
class Mesh;

class Renderer : public Component
{
    PRAVIK_OBJECT(Renderer, Component)
public:
    void set_enabled(bool value);
    // The renderer's own copy of its slot-0 material, made (named with
    // " (Instance)") on the first read; later reads return that copy.
    Material* get_material();
    // Slot 0; the slot count becomes at least 1 and is otherwise kept.
    void set_material(Material* value);
    Material* get_sharedMaterial();
    // The slot count becomes the array's length (null raises).
    void set_materials(pravik::Array<Material*>* value);
    void set_sharedMaterials(pravik::Array<Material*>* value);
    Bounds get_bounds();
    void set_sortingLayerName(System::String* value);
    int32_t get_sortingLayerID();
    // Kept in 16 bits: 40000 reads back as -25536.
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

// Draws the mesh its game object's mesh filter holds.
class MeshRenderer final : public Renderer
{
    PRAVIK_OBJECT(MeshRenderer, Renderer)
};

// The numbers cross unchanged.
enum class SkinQuality : int32_t
{
    Auto = 0,
    Bone1 = 1,
    Bone2 = 2,
    Bone4 = 4,
};
PRAVIK_ENUM(SkinQuality);

class Transform;

class SkinnedMeshRenderer : public Renderer
{
    PRAVIK_OBJECT(SkinnedMeshRenderer, Renderer)
public:
    pravik::Array<Transform*>* get_bones();
    void set_bones(pravik::Array<Transform*>* value);
    SkinQuality get_quality();
    void set_quality(SkinQuality value);
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
    Bounds get_localBounds();
    void set_localBounds(Bounds value);
    float GetBlendShapeWeight(int32_t index);
    void SetBlendShapeWeight(int32_t index, float value);
};

class TrailRenderer : public Renderer
{
    PRAVIK_OBJECT(TrailRenderer, Renderer)
public:
    float get_time();
    void set_time(float value);
};

// A sorting layer by its ID; the ID's place in the layer order is what the
// engine UI compares across layers.
struct SortingLayer
{
    int32_t m_Id;

    // The position relative to the default layer (negative before it); 0 for
    // ID 0 and for an ID no layer has.
    static int32_t GetLayerValueFromID(int32_t id);
};
PRAVIK_VALUE_TYPE(SortingLayer);

} // namespace TavroEngine
