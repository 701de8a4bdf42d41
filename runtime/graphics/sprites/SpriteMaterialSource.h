#pragma once

class Material;

// How the sprite renderer finds its built-in default material ("Sprites-
// Default.mat"): the player installs the built-in resources' lookup; without
// one there is no default material.
using SpriteMaterialResourceFunc = Material* (*)(const char* name);
void SetSpriteMaterialResourceFunc(SpriteMaterialResourceFunc func);
