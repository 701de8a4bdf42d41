#pragma once

class Material;

// How the sprite renderer finds its built-in default material ("Sprites-
// Default.mat") among the player's built-in resources above it; the player
// installs its implementation while the graphics are up. The interface's own
// answer is no default material.
class ISpriteMaterialSource
{
public:
    virtual ~ISpriteMaterialSource() = default;

    virtual Material* FindBuiltinMaterial(const char*) { return nullptr; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetSpriteMaterialSource(ISpriteMaterialSource* source);
