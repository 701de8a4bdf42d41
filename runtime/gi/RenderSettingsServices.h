#pragma once

class Object;

// What the rendering libraries below ask of the scene's render settings: the
// camera's skybox material, the skybox's sun, and the render loop's fog
// switch and ambient light. Installed by the lighting library's start-up.
void InstallRenderSettingsServices();

// How the settings find their built-in spot cookie (the 2-D texture
// "Soft.psd"): the player installs the built-in resources' lookup; without
// one the cookie stays empty.
using RenderSettingsResourceFunc = Object* (*)(const char* textureName);
void SetRenderSettingsResourceFunc(RenderSettingsResourceFunc func);
