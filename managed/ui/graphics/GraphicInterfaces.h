#pragma once
// What other components on a graphic's game object may do to it: rewrite
// its mesh, replace the material it renders with, or refuse a hit.
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{
class Camera;
class Material;
class Mesh;
struct Vector2;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class VertexHelper;

class IMeshModifier
{
    PRAVIK_INTERFACE(IMeshModifier)
public:
    // The mesh form, for graphics on the legacy mesh path.
    virtual void ModifyMesh(Mesh* mesh) = 0;
    virtual void ModifyMesh(VertexHelper* vertices) = 0;
};

class IRenderMaterialModifier
{
    PRAVIK_INTERFACE(IRenderMaterialModifier)
public:
    // The material to render with in place of the one given.
    virtual Material* ModifyRenderMaterial(Material* baseMaterial) = 0;
};

class ICanvasHitFilter
{
    PRAVIK_INTERFACE(ICanvasHitFilter)
public:
    virtual bool IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

} // namespace TavroEngine::UI
