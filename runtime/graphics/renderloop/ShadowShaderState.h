#pragma once

struct ShaderKeywordSet;

// Whether shadows can be drawn at all, and the shadow keywords receivers and
// casters are drawn with. The render loops, the depth passes, the cameras'
// depth textures and the shadow maps all ask; main thread.

// Render textures (of any size), cube render textures and depth textures.
bool DeviceSupportsShadows();
// The build has shadows, the device supports them, the quality level has
// them on; a directional light (type 1) also needs a positive shadow distance.
bool ShadowsEnabledForLightType(int lightType);
// The build has soft shadows, the device allows them, the quality level asks
// for them (2) with a positive shadow distance.
bool SoftShadowsEnabled();
// The graphics settings collect directional shadows into screen space.
bool UseScreenSpaceShadows();
// The keywords of one light's shadows: the soft and split-sphere variants and
// exactly one of screen-space, cube and depth (with the native-map variant
// where the device has it). softAllowed: soft shadows may be read here.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace,
                       bool softAllowed);
