#pragma once

class Shader;

// "Hidden/Camera-DepthNormalTexture" through the script mapper; null when it
// is missing or the device cannot run it.
Shader* FindDepthNormalsShader();
