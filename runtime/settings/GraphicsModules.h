#pragma once

#include <cstdint>

// What the settings managers ask of, and hand to, the graphics modules above
// the settings: the graphics device and its capabilities, the texture module
// and the level-of-detail manager. The player installs its implementation;
// the installed implementation answers (tests install recorders), and the
// base answers as a build without those modules would: no device, no linear
// colour space, no level-of-detail manager, and values handed over go
// nowhere.
class IGraphicsModules
{
public:
    virtual ~IGraphicsModules();

    virtual bool GfxDeviceExists();
    // The device's capabilities report support for the linear colour space.
    virtual bool SupportsLinearColorSpace();

    // The texture module's anisotropic filtering mode (0 off, 1 per texture, 2 forced on).
    virtual void SetAnisotropicFilteringMode(int32_t mode);
    // The texture module's master mipmap limit; it reloads its textures when the limit changed.
    virtual void SetMasterTextureLimit(int32_t limit);

    virtual bool LODManagerExists();
    virtual void SetLODBias(float bias);
    virtual void SetMaximumLODLevel(int32_t level);
};

// The installed implementation (the interface's own when none is).
IGraphicsModules& GetGraphicsModules();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership and must uninstall before destroying it.
void SetGraphicsModules(IGraphicsModules* graphicsModules);
