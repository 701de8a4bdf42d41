#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/shaders/Material.h"

class Camera;

// One image of a flare, placed on the line from the light to the screen's
// centre (32 bytes).
struct FlareElement
{
    int32_t imageIndex = 0;
    // 0 at the light, 1 at the screen centre.
    float position = 0.0f;
    float size = 10.0f;
    ColorRGBAf color{1, 1, 1, 1};
    uint8_t tintByLight = 1;
    uint8_t turnTowardCenter = 0;
    uint8_t sizeByBrightness = 1;
    uint8_t colorByBrightness = 1;
};
static_assert(sizeof(FlareElement) == 32, "a flare element is 32 bytes");

// A flare's description: its elements, the image atlas they come from and
// how the atlas is divided. No file holds one; code makes them with Create
// and destroys them as any object.
class FlareAsset : public Object
{
public:
    // Atlas layouts: 0 one large image over four small ones, 1 one large, two
    // medium and eight small, 2 one image, 3-5 grids of 2x2, 3x3 and 4x4.
    static FlareAsset* Create();

    FlareAsset(MemLabelId label, ObjectCreationMode mode);

    dynamic_array<FlareElement> elements{kMemRenderer};
    PPtr<Texture> texture;
    int32_t textureLayout = 0;
    uint8_t useFog = 1;
};

// One registered flare (52 bytes), indexed by its handle.
struct FlareEntry
{
    ColorRGBAf color;
    // A direction for a directional flare.
    Vector3f position;
    int32_t flareAsset;
    uint32_t layerMask;
    // The occlusion ray tests every layer not in this mask.
    uint32_t ignoreLayers;
    float brightness;
    // Visibility change per second.
    float fadeSpeed;
    uint8_t directional;
    uint8_t used;
};
static_assert(sizeof(FlareEntry) == 52, "a flare entry is 52 bytes");

// What the flares ask of the lighting library above them: the fog's dimming
// at a camera distance. The lighting library installs its implementation at
// start-up; until then there is no fog (0).
class IFlareFog
{
public:
    virtual ~IFlareFog() = default;
    virtual float FogFactor(float) { return 0.0f; }
};
// Null restores the interface's own. The caller keeps ownership.
void SetFlareFog(IFlareFog* fog);

// The lens flares of every light: per camera with a flare layer how visible
// each is (on screen, unoccluded, faded in over time), and their drawing with
// "Hidden/Internal-Flare" after the camera's scene. Main thread; visibility
// rays and vertices are computed on the job workers.
class FlareManager
{
public:
    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The lowest free handle, invisible in every camera.
    int32_t AddFlare();
    // A handle of no registered flare is ignored.
    void UpdateFlare(int32_t handle, int32_t flareAssetID, const Vector3f& positionOrDirection,
                     bool directional, const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers,
                     float brightness, float fadeSpeed);
    void DeleteFlare(int32_t handle);

    // A fresh array of invisible flares for the camera (null is a key too).
    void AddCamera(const Camera* camera);
    void RemoveCamera(const Camera* camera);

    // The visibility step and the drawing for the registry's current camera.
    void Update();
    void RenderFlares();

    int32_t GetEntryCount() const { return int32_t(m_Entries.size()); }
    const FlareEntry& GetEntry(int32_t handle) const { return m_Entries[handle]; }
    // The camera's visibility array (entry count values), or null.
    const dynamic_array<float>* GetVisibility(const Camera* camera) const;

private:
    using VisibilityMap =
        std::map<const Camera*, dynamic_array<float>, std::less<const Camera*>,
                 LabelAllocator<std::pair<const Camera* const, dynamic_array<float>>, kMemRenderer>>;
    Material* GetMaterial();
    bool IsUsed(int32_t handle) const
    {
        return handle >= 0 && handle < int32_t(m_Entries.size()) && m_Entries[handle].used != 0;
    }

    VisibilityMap m_Visibility;
    dynamic_array<FlareEntry> m_Entries{kMemRenderer};
    PPtr<Material> m_Material;
};

// Made on the first call, gone at engine shutdown.
FlareManager& GetFlareManager();
FlareManager* GetFlareManagerPtr();
void DestroyFlareManager();

// The vertices of one flare element (four, 24 bytes each: camera-space
// position, 8-bit colour, texture coordinate), as the geometry jobs write
// them; exposed for tests.
struct FlareVertex
{
    Vector3f position;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "a flare vertex is 24 bytes");
void BuildFlareElementVertices(const FlareElement& element, float brightness, const ColorRGBAf& entryColor,
                               int32_t layout, const Vector3f& center, float halfTexelX, float halfTexelY,
                               FlareVertex out[4]);
