// Feeds arbitrary bytes as the stored data of one mesh: the first byte picks
// the file's byte order (bit 0) and whether the stored layout is the current
// one (the native or byte-swapped reader) or one of another version (the
// tolerant reader, which also runs the older-version conversions); the rest
// are the object's bytes. The mesh is then used as the engine uses a loaded
// mesh and written back.

#include <cstdarg>
#include <cstdint>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

const TypeTree& LayoutOf(int storedVersion)
{
    static TypeTree* trees[2] = {};
    TypeTree*& tree = trees[storedVersion == 8 ? 0 : 1];
    if (tree == nullptr)
    {
        tree = new TypeTree();
        Mesh mesh(kMemBaseObject, kCreateObjectFromNonMainThread);
        SerializedFileWriter::BuildValueTypeTree(mesh, Mesh::GetClassStringStatic(), *tree);
        tree->GetNodes()[0].m_Version = uint16_t(storedVersion);
    }
    return *tree;
}

void Exercise(Mesh& mesh)
{
    mesh.OnLoaded(kAwakeFromLoadFromFile);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    mesh.RecalculateBounds();
    mesh.GetBoneBounds();
    mesh.GetSkinForBoneCount(2);
    mesh.GetSkinForBoneCount(1);
    mesh.SetMeshCompression(uint8_t(mesh.GetMeshCompression() & 3));
    dynamic_array<uint8_t> written(kMemSerialization);
    WriteObjectToVector(mesh, written, 0);
    Mesh copy(kMemBaseObject, kCreateObjectFromNonMainThread);
    ReadObjectFromVector(copy, written, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        SetConsoleOutputHook(&Quiet);
        RegisterAllowedTypeConversions();
        return true;
    }();
    (void)initialized;
    if (size == 0)
        return 0;
    bool bigEndian = (data[0] & 1) != 0;
    int storedVersion = (data[0] & 2) != 0 ? 5 : 8;
    Mesh mesh(kMemBaseObject, kCreateObjectFromNonMainThread);
    // A mesh that read only in part is used all the same: whatever the reader
    // left in it must be safe to draw and write.
    ReadStoredBytesInto(mesh, LayoutOf(storedVersion), data + 1, size - 1, bigEndian);
    Exercise(mesh);
    return 0;
}
