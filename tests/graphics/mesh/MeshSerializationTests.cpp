/*
 * Writes meshes into serialized files, reads them back and compares the result with what went in,
 * down to the bytes the recording graphics device receives. FillFullMesh builds the input,
 * WriteMeshFile turns it into a file image in either byte order, and Load puts that image on disk
 * and fetches object 1 through the persistent manager that SetUp creates. Hand-written structs in
 * an older data layout go through the same Load to check the conversion. The damage tests skip the
 * disk: Exercise opens altered images straight from memory and reads them all into one shared
 * target mesh.
 */
#include <cstring>
#include <random>
#include <string>

#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/mesh/CompressedMesh.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "tests/graphics/mesh/MeshTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// A mesh with every channel, a strip submesh after a list, bone weights and
// bind poses.
void FillFullMesh(Mesh& mesh, uint32_t n)
{
    FillTestMesh(mesh, n, false);
    std::vector<float> tangents(size_t(n) * 4);
    // Each tangent is (0.6, 0.8, 0, w), which has unit length because 0.36 + 0.64 = 1. The sign in
    // w alternates from vertex to vertex, so a lost or shifted sign shows up in the stream bytes.
    for (uint32_t i = 0; i < n; ++i)
        tangents[i * 4] = 0.6f, tangents[i * 4 + 1] = 0.8f, tangents[i * 4 + 3] = i % 2 ? 1.0f : -1.0f;
    mesh.SetTangents(tangents.data(), n);
    mesh.SetSubMeshCount(2, false);
    std::vector<uint32_t> list, strip;
    // Only whole triangles are taken: 12 vertices give 12 list indices, while 5 vertices give just
    // 0, 1, 2. The strip then runs backwards through all vertices, so the two submeshes hold
    // different index data.
    for (uint32_t i = 0; i + 2 < n; i += 3)
        list.insert(list.end(), {i, i + 1, i + 2});
    for (uint32_t i = 0; i < n; ++i)
        strip.push_back(n - 1 - i);
    mesh.SetIndices(list.data(), uint32_t(list.size()), 0, kPrimitiveTriangles, 0);
    mesh.SetIndices(strip.data(), uint32_t(strip.size()), 1, kPrimitiveTriangleStrip, 0);
    std::vector<BoneInfluence> weights(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // The two weights sum to 1. Bone indices stay at 0 or 1 because only two bind poses are
        // set below; on odd vertices both influences name bone 1.
        weights[i].weight[0] = 0.75f, weights[i].weight[1] = 0.25f;
        weights[i].boneIndex[0] = int32_t(i % 2), weights[i].boneIndex[1] = 1;
    }
    mesh.SetBoneWeights(weights.data(), n);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh.SetBindposes(poses, 2);
    mesh.RecalculateBounds();
}

void SwapIndices(Mesh& mesh)
{
    SharedMeshData& data = mesh.GetSharedDataForWriting();
    // Turns each 16-bit index in place, so index 1 becomes 256. The result is no longer valid as
    // geometry on this machine and is only good for being written out.
    for (uint32_t i = 0; i < data.GetIndexCount(); ++i)
        data.GetIndices()[i] = __builtin_bswap16(data.GetIndices()[i]);
}

// The objects loaded by a test are deleted while the persistent manager still exists, and the base
// class cleans up last.
class MeshSerializationTest : public MeshTest
{
protected:
    void SetUp() override { CreatePathNamePersistentManager(); }
    void TearDown() override
    {
        DeleteLoadedObjects();
        DestroyPersistentManager();
        MeshTest::TearDown();
    }

    // The file a writer of the given byte order makes of the mesh: a big-endian
    // machine holds its vertex and index bytes in its own order, so a twin with
    // those bytes turned is what the writer stores.
    dynamic_array<uint8_t> WriteMeshFile(Mesh& mesh, bool bigEndian)
    {
        Mesh* stored = &mesh;
        // Only the raw vertex and index bytes of an uncompressed mesh need turning. With a
        // compression level set, the mesh is written as it stands for both byte orders.
        if (bigEndian && mesh.GetMeshCompression() == 0)
        {
            stored = NewMesh(mesh.GetName());
            // The swap is done on a copy because callers go on using the mesh they passed in: the
            // round trip compares against its indices afterwards, and Fixtures writes the same
            // mesh in both orders.
            CopySerialized(mesh, *stored);
            stored->GetSharedDataForWriting().vertexData.SwapDataBytes();
            SwapIndices(*stored);
        }
        TypeTree tree;
        GenerateTypeTree(*stored, tree, 0);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EXPECT_TRUE(WriteObjectToVector(*stored, bytes, kReadWriteFromSerializedFile));
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        // The tree and the bytes must come from the same mesh object, as the tree describes how
        // the bytes are laid out. The local ID 1 is the one Load asks for.
        writer.AddObject(1, Mesh::kClassID, tree, bytes);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        EXPECT_TRUE(writer.Write(file));
        return file;
    }
    Mesh* Load(const dynamic_array<uint8_t>& file, const char* name)
    {
        std::string path = m_Folder / name;
        FILE* out = fopen(path.c_str(), "wb");
        fwrite(file.data(), 1, file.size(), out);
        // Closing flushes the buffered bytes, so the file is complete before the manager opens it
        // on the next line.
        fclose(out);
        return dynamic_object_cast<Mesh>(
            InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(path.c_str(), 1)));
    }

    TemporaryFolder m_Folder;
};

std::vector<uint8_t> StreamBytes(const Mesh& mesh, int stream)
{
    const VertexData& data = mesh.GetVertexData();
    // Covers one stream only: it starts at the stream's own offset and runs for stride times
    // vertex count bytes, so anything between two streams is left out of the comparison.
    const uint8_t* start = data.GetDataPtr() + data.GetStream(stream).offset;
    return std::vector<uint8_t>(start, start + size_t(data.GetStream(stream).stride) * data.GetVertexCount());
}
} // namespace

TEST_F(MeshSerializationTest, RoundTripsInBothByteOrdersAtEveryCompressionLevel)
{
    for (bool bigEndian : {false, true})
    {
        for (uint8_t level = 0; level <= 3; ++level)
        {
            std::string what =
                std::string(bigEndian ? "big" : "little") + " endian, level " + std::to_string(level);
            Mesh* original = NewMesh("rock");
            FillFullMesh(*original, 12);
            original->SetMeshCompression(level);
            // What the reader must rebuild: the mesh itself, or what its
            // compressed form decodes to.
            Mesh* expected = original;
            // Compression loses precision, so a compressed mesh cannot be held against the
            // original. The same compress and decompress steps are run here by hand, and the
            // loaded mesh must match their outcome byte for byte.
            if (level != 0)
            {
                CompressedMesh compressed;
                CompressMesh(compressed, *original, GetMeshCompressionBits(level));
                expected = NewMesh();
                ASSERT_TRUE(DecompressMesh(compressed, *expected)) << what;
                expected->ConvertChannelsForDevice();
            }
            dynamic_array<uint8_t> file = WriteMeshFile(*original, bigEndian);
            // The label is part of the file name, so the eight combinations of byte order and
            // level get a file each in the shared folder.
            Mesh* loaded = Load(file, ("mesh" + what).c_str());
            ASSERT_NE(loaded, nullptr) << what;
            EXPECT_STREQ(loaded->GetName(), "rock");
            EXPECT_EQ(loaded->GetMeshCompression(), level);
            ASSERT_EQ(loaded->GetVertexCount(), 12u) << what;
            EXPECT_EQ(loaded->GetChannelMask(), expected->GetChannelMask()) << what;
            ASSERT_EQ(loaded->GetSubMeshCount(), 2u);
            EXPECT_EQ(loaded->GetSubMesh(1).topology, kPrimitiveTriangleStrip);
            // Bounds are compared with the original even at compressed levels, so they have to
            // come back exactly and not be recomputed from the rounded positions.
            EXPECT_EQ(loaded->GetBounds(), original->GetBounds()) << what;
            EXPECT_EQ(loaded->GetSharedData().bindPoses.size(), 2u);
            ASSERT_EQ(loaded->GetSharedData().skin.size(), 12u) << what;
            // Vertex 3 is odd, so FillFullMesh gave it bone 3 % 2 = 1. The size is asserted first
            // because this line indexes into the array.
            EXPECT_EQ(loaded->GetSharedData().skin[3].boneIndex[0], 1);

            // The device receives exactly the rebuilt bytes.
            MeshDrawBuffers buffers;
            ASSERT_TRUE(loaded->CollectVertexStreams(buffers, loaded->GetChannelMask(), nullptr, false))
                << what;
            ASSERT_EQ(buffers.streamCount, 2u) << what;
            for (int s = 0; s < 2; ++s)
                EXPECT_EQ(RecordingGfxDevice::Memory(buffers.streams[s].buffer).bytes,
                          StreamBytes(*expected, s))
                    << what << " stream " << s;
            // Indices are compared with the original at every level, since they must survive
            // compression without loss. The device buffer may be longer than the stored data, so
            // only the leading bytes are compared, and the size assertion keeps memcmp inside the
            // buffer.
            const std::vector<uint8_t>& indices = RecordingGfxDevice::Memory(buffers.indexBuffer).bytes;
            const dynamic_array<uint8_t>& stored = original->GetSharedData().indexBuffer;
            ASSERT_GE(indices.size(), stored.size());
            EXPECT_EQ(std::memcmp(indices.data(), stored.data(), stored.size()), 0) << what;
        }
    }
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(MeshSerializationTest, CompressedAndPlainMeshesShareOneTypeTree)
{
    Mesh* plain = NewMesh();
    FillFullMesh(*plain, 6);
    Mesh* compressed = NewMesh();
    FillFullMesh(*compressed, 6);
    compressed->SetMeshCompression(2);
    TypeTree a, b;
    GenerateTypeTree(*plain, a, 0);
    GenerateTypeTree(*compressed, b, 0);
    // The tree has to depend on the type alone and not on the values, so a compression level must
    // not add or drop fields.
    EXPECT_TRUE(TypeTree::Equals(a.Root(), b.Root()));
}

TEST_F(MeshSerializationTest, ADuplicateCopiesThePlainFieldsOfACompressedMesh)
{
    Mesh* original = NewMesh();
    FillFullMesh(*original, 6);
    original->SetMeshCompression(2);
    dynamic_array<uint8_t> written(kMemTempAlloc), duplicated(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*original, written, 0));
    ASSERT_TRUE(WriteObjectToVector(*original, duplicated, 0x4000));
    // The same mesh is written with two sets of flags, and the second must yield more data.
    // CopySerialized must then reproduce stream 0 exactly, which a pass through the lossy
    // compressed form would not promise.
    EXPECT_GT(duplicated.size(), written.size());
    Mesh* copy = NewMesh();
    CopySerialized(*original, *copy);
    EXPECT_EQ(StreamBytes(*copy, 0), StreamBytes(*original, 0));
}

namespace
{
// A submesh as data version 1 stored it: a strip flag after the box.
struct OldSubMesh
{
    uint32_t firstByte = 0, indexCount = 3;
    // The topology is deliberately implausible. The conversion has to ignore it and take the strip
    // from isTriStrip, which the test checks on the loaded submesh.
    int32_t topology = 99;
    uint32_t firstVertex = 0, vertexCount = 3;
    AABB localAABB;
    uint32_t isTriStrip = 1;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(firstByte);
        TRANSFER(indexCount);
        TRANSFER(topology);
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
        TRANSFER(localAABB);
        TRANSFER(isTriStrip);
    }
};

// A mesh as data version 5 stored it: vertices in arrays of their own.
struct OldMesh
{
    EngineString m_Name = EngineString("old");
    std::vector<OldSubMesh> m_SubMeshes = std::vector<OldSubMesh>(1);
    dynamic_array<uint8_t> m_IndexBuffer = dynamic_array<uint8_t>(kMemTempAlloc);
    std::vector<Vector3f> m_Vertices = std::vector<Vector3f>(10, Vector3f(1, 2, 3));
    // There are 4 texture coordinates for 10 vertices, so the conversion has to cope with an array
    // shorter than the vertex count.
    std::vector<Vector2f> m_UV = std::vector<Vector2f>(4, Vector2f(0.5f, 0.25f));
    std::vector<Vector3f> m_Normals = std::vector<Vector3f>(10, Vector3f(0, 1, 0));
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        TRANSFER(m_Name);
        TRANSFER(m_SubMeshes);
        TRANSFER(m_IndexBuffer);
        // The index data is a run of single bytes, 6 in this test, which is not a multiple of
        // four. The stream is therefore aligned before the float arrays, and the reader expects
        // the same padding.
        transfer.Align();
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_Normals);
    }
};
} // namespace

TEST_F(MeshSerializationTest, OlderDataVersionsAreConverted)
{
    OldMesh old;
    const uint16_t indices[3] = {0, 1, 2};
    old.m_IndexBuffer.assign(reinterpret_cast<const uint8_t*>(indices),
                             reinterpret_cast<const uint8_t*>(indices) + 6);
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddValue(1, Mesh::kClassID, "Mesh", old);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(file));
    Mesh* mesh = Load(file, "old");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangleStrip);
    ASSERT_EQ(mesh->GetVertexCount(), 10u);
    EXPECT_EQ(mesh->GetChannelMask(), kChannelMaskPosition | kChannelMaskNormal | kChannelMaskTexCoord0);
    float uv[20];
    mesh->GetUVs(0, uv, 2);
    // With two floats per vertex, uv[6] belongs to vertex 3, the last one with a stored
    // coordinate, and uv[8] to vertex 4, the first without one, which must read as zero.
    EXPECT_EQ(uv[6], 0.5f);
    EXPECT_EQ(uv[8], 0.0f);
    std::vector<Vector3f> positions(10);
    mesh->ExtractVertices(positions.data());
    EXPECT_EQ(positions[9], Vector3f(1, 2, 3));
}

// ---- damaged files

namespace
{
class MeshCorruptionTest : public MeshSerializationTest
{
protected:
    // Three fixtures: a plain mesh, a compressed one, a big-endian skinned one.
    std::vector<dynamic_array<uint8_t>> Fixtures()
    {
        std::vector<dynamic_array<uint8_t>> files;
        Mesh* plain = NewMesh("plain");
        FillFullMesh(*plain, 5);
        files.push_back(WriteMeshFile(*plain, false));
        Mesh* compressed = NewMesh("compressed");
        FillFullMesh(*compressed, 5);
        compressed->SetMeshCompression(3);
        files.push_back(WriteMeshFile(*compressed, false));
        files.push_back(WriteMeshFile(*plain, true));
        return files;
    }
    // Reads the stored mesh into a scratch mesh and uses it the way the engine
    // does after loading; a read either gives a consistent mesh or none.
    bool Exercise(const uint8_t* bytes, uint64_t size)
    {
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
        // A refused file is an acceptable outcome for damaged input, so this is no test failure;
        // the return value only tells the caller whether the file opened.
        if (file == nullptr)
            return false;
        Object* target = m_Target;
        ReadEveryObjectInto(*file, &target, 1);
        file->Release();
        // This must hold whether or not the object could be read. The target is reused for one
        // damaged image after another, so it has to be consistent after each of them.
        EXPECT_TRUE(m_Target->ValidateLoadedGeometry());
        m_Target->OnLoaded(kAwakeFromLoadFromFile);
        MeshDrawBuffers buffers;
        // The results of these calls are ignored. They are here to walk the vertex, index and skin
        // data, where a bad offset or index that slipped through would cause an access out of
        // range.
        m_Target->CollectVertexStreams(buffers, kChannelMaskAll, nullptr, false);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        m_Target->GetTriangles(triangles);
        m_Target->RecalculateBounds();
        m_Target->GetBoneBounds();
        m_Target->GetSkinForBoneCount(2);
        return true;
    }

    // Created while the fixture is constructed, which is before SetUp makes the persistent
    // manager.
    Mesh* m_Target = NewMesh("target");
};
} // namespace

TEST_F(MeshCorruptionTest, EveryTruncationFailsCleanly)
{
    auto open = [&](const uint8_t* bytes, uint64_t size) { return Exercise(bytes, size); };
    int index = 0;
    for (const dynamic_array<uint8_t>& file : Fixtures())
        OpenEveryTruncation(file, open, ("fixture " + std::to_string(index++)).c_str());
}

TEST_F(MeshCorruptionTest, SeededBitFlipsNeverCrash)
{
    // The fixed seed makes the generator produce the same sequence on every run, so a failing flip
    // can be reproduced.
    std::mt19937 random(20260517);
    auto open = [&](const uint8_t* bytes, uint64_t size) { return Exercise(bytes, size); };
    int opened = 0;
    for (const dynamic_array<uint8_t>& file : Fixtures())
        opened += OpenBitFlippedCopies(file, open, random, 400);
    // Guards against an empty pass: if no altered file ever opened, the mesh reading code would
    // not have been exercised at all.
    EXPECT_GT(opened, 0);
}

TEST_F(MeshCorruptionTest, ABadMeshLogsOneErrorAndKeepsNoGeometry)
{
    Mesh* mesh = NewMesh("bad");
    FillFullMesh(*mesh, 5);
    // An index past the vertices, as a damaged file would carry it.
    mesh->GetSharedDataForWriting().GetIndices()[1] = 40;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*mesh, bytes, 0));
    Mesh* target = NewMesh();
    m_Log.Clear();
    // The read itself reports success; the corruption shows only in the log and in the emptied
    // mesh. The log was cleared just before, so the single error counted below comes from this
    // read.
    ASSERT_TRUE(ReadObjectFromVector(*target, bytes, 0));
    EXPECT_EQ(m_Log.Count(), 1u);
    EXPECT_TRUE(
        m_Log.Contains("The mesh 'bad' is corrupt: an index refers to a vertex the mesh does not have."));
    EXPECT_EQ(target->GetVertexCount(), 0u);
    // A rejected mesh is left with one submesh, not zero, although its vertices and skin are gone.
    EXPECT_EQ(target->GetSubMeshCount(), 1u);
    EXPECT_TRUE(target->GetSharedData().skin.empty());
}
