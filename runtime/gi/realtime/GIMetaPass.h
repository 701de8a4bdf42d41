#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gi/realtime/GIAlbedoRendering.h"

class Material;
class Shader;

// Renders the objects' META passes over the unit square into a temporary
// target of width x height and reads it back: image gets width x height x 4
// bytes in R, G, B, A order. False when no target could be had.
bool RenderMetaPassImage(GIImageKind kind, int32_t width, int32_t height,
                         const dynamic_array<MetaRenderObject>& objects, uint32_t flags,
                         dynamic_array<uint8_t>& image);
