#pragma once

class Camera;
class RenderTexture;
struct ShaderKeywordSet;

// A directional light's cascaded map collected into a screen-sized shadow
// texture ("Screenspace ShadowMap") through "Hidden/Internal-PrePassCollectShadows";
// the keywords end set for receivers that read the screen-space texture. The
// map goes back to the temporary pool. Null (the map kept) when the
// collection shader or the texture is missing. Main thread.
RenderTexture* CollectScreenSpaceShadows(const Camera& camera, RenderTexture* shadowMap, int shadowType,
                                         ShaderKeywordSet& keywords);

// Deletes the collector's cached material; the next collection makes a new one.
void ClearScreenSpaceShadowMaterial();
