#pragma once

#include <vector>

#include "platform/gikit/EnlightenTypes.h"

// What one solve step reads besides the systems: the lights and the
// environments, copied by the worker when their commands ran.
namespace Enlighten
{
struct SolverLights
{
    std::vector<Spotlight> m_Spotlights;
    std::vector<PointLight> m_PointLights;
    std::vector<DirectionalLight> m_DirectionalLights;
};

// An environment cube reduced to the mean radiance of each face (+X, -X, +Y,
// -Y, +Z, -Z), RGB.
struct SolverEnvironment
{
    float m_Faces[6][3] = {};
};

// The environment seen along a unit direction: the faces it looks at,
// weighted by the squared cosine.
void SampleEnvironment(const SolverEnvironment& environment, const float direction[3], float out[3]);
} // namespace Enlighten
