#pragma once
// The meshes the builder makes: the cube and the deferred paths' light volumes.

class Mesh;

namespace databuilder
{
// A cube of edge 1 around the origin: four vertices and two triangles per
// face, so each face has its own normal; front faces wind clockwise seen from
// outside.
void BuildCube(Mesh& mesh);

// A point light's volume: the icosahedron split `subdivisions` times, its
// corners pushed out onto one sphere whose radius puts the nearest face at
// distance 1, so the mesh holds the whole unit sphere the light's range
// scales.
void BuildLightSphere(Mesh& mesh, const char* name, int subdivisions);

// A spot light's volume: the apex at the origin, the light looking along +Z,
// the square base at z = 1 with corners (+-1, +-1); the light's transform
// scales x and y by range / cotangent and z by the range, so the base holds
// the cone's circle at the range. Each face has its own corners and normal.
void BuildLightPyramid(Mesh& mesh);
} // namespace databuilder
