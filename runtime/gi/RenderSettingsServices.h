#pragma once

class Object;

// What the rendering libraries below ask of the scene's render settings: the
// camera's skybox material, the skybox's sun, and the render loop's fog
// switch and ambient light. Installed by the lighting library's start-up.
void InstallRenderSettingsServices();

// How the settings find their built-in spot cookie (the 2-D texture
// "Soft.psd") among the player's built-in resources above them; the player
// installs its implementation while the graphics are up. The interface's own
// answer leaves the cookie empty.
class IRenderSettingsTextures
{
public:
    virtual ~IRenderSettingsTextures() = default;

    virtual Object* FindBuiltinTexture(const char*) { return nullptr; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetRenderSettingsTextures(IRenderSettingsTextures* textures);
