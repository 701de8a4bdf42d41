// Feeds arbitrary bytes as a sprite's alpha mask and rectangle to the outline
// and mesh generator: byte 0 and 1 the texture's size (1..64 each way),
// bytes 2-5 the rectangle (edges may leave the texture), 6 the alpha
// threshold, 7 holes and extrusion, 8 the detail (255: automatic); the rest
// are the mask, one bit per pixel, repeated to cover the texture. The mesh
// must index its own vertices in whole triangles, and the outline paths must
// be finite.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/graphics/sprites/SpriteOutline.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = false;
    if (!quiet)
    {
        SetConsoleOutputHook(&Quiet);
        quiet = true;
    }
    if (size < 10)
        return 0;
    const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
    const Rectf rect(float(data[2] % 72) - 4.0f, float(data[3] % 72) - 4.0f, float(data[4] % 72),
                     float(data[5] % 72));
    const int threshold = data[6];
    const bool holes = (data[7] & 1) != 0;
    const uint32_t extrude = data[7] >> 1;
    const float detail = data[8] == 255 ? -1.0f : float(data[8]) / 254.0f;
    const uint8_t* mask = data + 9;
    const size_t maskBytes = size - 9;

    std::vector<ColorRGBA> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const bool opaque = (mask[(i / 8) % maskBytes] >> (i % 8) & 1) != 0;
        pixels[i] = ColorRGBA(255, 255, 255, opaque ? uint8_t(255 - (i % 7)) : 0);
    }

    Polygon2D outline;
    outline.Clear();
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Rectf tight;
    Vector4f uvTransform;
    SpriteOutlineOutputs outputs;
    outputs.outlines = &outline;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.tightRect = &tight;
    outputs.uvTransform = &uvTransform;
    GenerateSpriteOutlineFromPixels(pixels.data(), w, h, rect, Vector2f(0.5f, -0.25f), threshold, holes,
                                    extrude, false, 100.0f, detail, outputs);

    if (indices.size() % 3 != 0)
        __builtin_trap();
    for (uint16_t index : indices)
        if (index >= vertices.size())
            __builtin_trap();
    for (int p = 0; p < outline.GetPathCount(); ++p)
        for (const Vector2f& point : outline.GetPath(p))
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                __builtin_trap();
    return 0;
}
