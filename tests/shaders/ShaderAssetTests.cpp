/*
 * Checks how shaders are stored, loaded, switched to the error form and found by name. Write and
 * Read serialize objects to and from memory, and a freely editable stored shader plays the file's
 * side, so tests can feed in blobs and sizes of their choice. Runtime forms come from a
 * replaceable interface, whose fake refuses texts containing "Unsupported" and counts the forms it
 * destroys. The fixture installs the fake before a shader exists and removes it only after
 * deleting the shaders it tracks; the name lookup tests build on the same fixture and add a
 * mapper.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialCacheList.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"
#include "tests/shaders/ShaderTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tools/databuilder/StoredShader.h"

namespace ShaderAssetTests
{
namespace
{
using Bytes = std::vector<uint8_t>;

// A shader as a file stores it, every field free.
struct FreeStoredShader : StoredShader
{
    // Gives every test a small, complete text and an unbaked state, so that a test sets just the
    // fields it is about.
    FreeStoredShader()
    {
        name = "stored";
        script = "Shader \"Stored\" { SubShader { Pass { } } }";
        baked = false;
    }
};

// The value is not const because the same Transfer method serves reading and writing. The bytes
// are copied only after EndWriting has finished the stream.
template <class T> Bytes Write(T& value, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.SetupWrite(cache);
    value.Transfer(transfer);
    EXPECT_TRUE(transfer.EndWriting());
    return Bytes(bytes.begin(), bytes.end());
}

// Returns false when the transfer ran past the end of the bytes; the value may then be partly
// filled. The bounds are queried before EndRead closes the reader.
template <class T> bool Read(T& value, const Bytes& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cache(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(flags);
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    value.Transfer(transfer);
    const bool sound = !transfer.GetReader().IsOutOfBounds();
    transfer.GetReader().EndRead();
    return sound;
}

// A blob of records {count, {offset, size}...} followed by their bytes.
dynamic_array<uint8_t> MakeBlob(const std::vector<std::string>& records)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    // Appends the four bytes of a word in the machine's own order; the parameter is a copy, so its
    // address can be taken.
    auto put = [&](uint32_t word)
    { blob.insert(blob.end(), reinterpret_cast<uint8_t*>(&word), reinterpret_cast<uint8_t*>(&word) + 4); };
    put(uint32_t(records.size()));
    // Offsets count from the start of the blob, past the count and the 8-byte entries. For "vertex
    // program" and "fragment" the first record lies at 4 + 16 = 20, the second at 20 + 14 = 34,
    // and the blob is 42 bytes long.
    uint32_t offset = 4 + 8 * uint32_t(records.size());
    for (const std::string& record : records)
    {
        put(offset);
        put(uint32_t(record.size()));
        offset += uint32_t(record.size());
    }
    for (const std::string& record : records)
        blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(record.data()),
                    reinterpret_cast<const uint8_t*>(record.data()) + record.size());
    return blob;
}

dynamic_array<uint8_t> Compress(const dynamic_array<uint8_t>& bytes)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    dynamic_array<uint8_t> out(kMemTempAlloc);
    // Goes into Compress as the capacity and comes back as the number of bytes written, which is
    // why the array is resized a second time.
    uint64_t size = compressor->GetMaxCompressedSize(bytes.size());
    out.resize_uninitialized(size);
    EXPECT_TRUE(compressor->Compress(bytes.data(), bytes.size(), out.data(), size, 9));
    out.resize_uninitialized(size);
    DestroyCompressor(compressor, kMemTempAlloc);
    return out;
}

// Returns an object without a text. The caller owns it and either adds it to m_Shaders or deletes
// it with DeleteObjectLocked.
Shader* NewShader()
{
    return static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
}

// A stand-in runtime form: a count of subshaders.
struct FakeForm
{
    int subShaders = 1;
};
// Lets a test see when a shader gives up its form; the fixture sets it back to 0.
int g_FormsDestroyed = 0;

// Runs the real parser over the text but destroys the tree at once. Whether a form comes back
// depends only on the word "Unsupported", searched with strstr, so the text must end in a null
// character whatever the length says.
Tintforge::ParsedShader* BuildFakeForm(const char* text, size_t length, dynamic_array<PPtr<Shader>>&, bool,
                                       int, Shader&)
{
    ShaderErrors errors;
    if (Tintforge::ParserShader* tree = Tintforge::ParseShaderText(text, length, 4, errors))
        Tintforge::DestroyParserShader(tree);
    if (std::strstr(text, "Unsupported") != nullptr)
        return nullptr;
    // The cast only disguises the pointer: it must come back to DestroyFakeForm, which deletes it
    // under its true type, and must never be used as a real ParsedShader.
    return reinterpret_cast<Tintforge::ParsedShader*>(new FakeForm);
}

void DestroyFakeForm(Tintforge::ParsedShader* form)
{
    ++g_FormsDestroyed;
    delete reinterpret_cast<FakeForm*>(form);
}

// The result is the number of subshaders left, and 0 is what makes a revalidated shader switch to
// the error form.
int RemoveAllSubShaders(Tintforge::ParsedShader& form)
{
    reinterpret_cast<FakeForm&>(form).subShaders = 0;
    return 0;
}

// The stand-in forms in place of the compiler's.
class FakeForms final : public IShaderForms
{
public:
    Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length,
                                           dynamic_array<PPtr<Shader>>& dependencies, bool baked,
                                           int rendererKind, Shader& shader) override
    {
        return BuildFakeForm(text, length, dependencies, baked, rendererKind, shader);
    }
    void Destroy(Tintforge::ParsedShader* form) override { DestroyFakeForm(form); }
    int RemoveUnsupportedSubShaders(Tintforge::ParsedShader& form) override
    {
        return RemoveAllSubShaders(form);
    }
};

class ShaderAssetTest : public ::testing::Test
{
protected:
    ShaderAssetTest()
    {
        SetShaderForms(&m_Forms);
        g_FormsDestroyed = 0;
    }
    ~ShaderAssetTest() override
    {
        // Deleted while the fake is still installed, since forms built by the fake have to be
        // destroyed by it.
        for (Shader* shader : m_Shaders)
            DeleteObjectLocked(shader);
        // m_Forms dies with the fixture, so the global must stop pointing at it first.
        SetShaderForms(&m_SavedShaderForms);
    }
    Shader* Make(const char* text)
    {
        Shader* shader = NewShader();
        // Tracked before the text is set, so the destructor deletes the shader whatever the parse
        // yields.
        m_Shaders.push_back(shader);
        shader->SetScript(EngineString(text));
        return shader;
    }

    // Member initialisers run before the constructor body, so this still refers to the forms that
    // were in place before the fake.
    IShaderForms& m_SavedShaderForms = GetShaderForms();
    FakeForms m_Forms;
    ShaderTestDevice m_Device;
    std::vector<Shader*> m_Shaders;
};
} // namespace

TEST_F(ShaderAssetTest, ATextThatGivesNoRuntimeFormFallsBackWithTheWarning)
{
    ReportCapture reports;
    // The word in the name is what makes the fake return no form; the shader must keep its own
    // name all the same.
    Shader* shader = Make("Shader \"Tests/Unsupported\" { SubShader { Pass { } } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Tests/Unsupported");
    EXPECT_TRUE(reports.ConsoleContains(
        "WARNING: Shader Unsupported: 'Tests/Unsupported' - Setting to default shader.\n"));
    Shader* good = Make("Shader \"Tests/Good\" { SubShader { Pass { } } }");
    EXPECT_TRUE(good->IsSupported());
    EXPECT_STREQ(good->GetName(), "Tests/Good");
}

TEST_F(ShaderAssetTest, WritingDropsTheBlobAndMarksTheShaderBaked)
{
    Shader* shader = Make("Shader \"Tests/Written\" { SubShader { Pass { } } }");
    shader->GetDependencies().push_back(PPtr<Shader>(1234));
    Bytes bytes = Write(*shader);
    // Reading into the stored layout instead of a Shader shows the raw fields. It starts out
    // unbaked, so the true found below must come from the bytes.
    FreeStoredShader stored;
    ASSERT_TRUE(Read(stored, bytes));
    EXPECT_EQ(stored.decompressedSize, 0u);
    EXPECT_TRUE(stored.blob.empty());
    ASSERT_EQ(stored.dependencies.size(), 1u);
    EXPECT_EQ(stored.dependencies[0].GetInstanceID(), 1234);
    EXPECT_TRUE(stored.baked);
}

TEST_F(ShaderAssetTest, AStoredBlobIsDecompressedAndReadByIndex)
{
    FreeStoredShader stored;
    dynamic_array<uint8_t> blob = MakeBlob({"vertex program", "fragment"});
    // The size before compression; the loader needs it to size its output and to check the result.
    stored.decompressedSize = uint32_t(blob.size());
    stored.blob = Compress(blob);
    Bytes bytes = Write(stored);
    Shader* shader = NewShader();
    m_Shaders.push_back(shader);
    ASSERT_TRUE(Read(*shader, bytes));
    ASSERT_EQ(shader->GetSubProgramBlob().size(), blob.size());
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(shader->GetSubProgramData(1, data, size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "fragment");
    EXPECT_FALSE(shader->GetSubProgramData(2, data, size)); // index equal to the count
    // The outputs still held the previous record, so a refused index has to reset them as well.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(shader->GetSubProgramData(-1, data, size));
    shader->OnLoaded(0); // the parse empties the blob
    EXPECT_TRUE(shader->GetSubProgramBlob().empty());
    EXPECT_FALSE(shader->GetSubProgramData(0, data, size));
}

// Each case spoils one field of a 16-byte blob. In the last one 12 + 0xFFFFFFF8 wraps to 4 in 32
// bits, which would pass a simple comparison with the end.
TEST_F(ShaderAssetTest, BlobRecordsOutsideTheBlobAreRefused)
{
    struct Case
    {
        const char* what;
        uint32_t count, offset, size;
    };
    const Case cases[] = {
        {"a count beyond the entries", 1000, 12, 1},
        {"an offset beyond the end", 1, 4000, 1},
        {"a size beyond the end", 1, 12, 4000},
        {"an offset and size that wrap", 1, 12, 0xFFFFFFF8u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreeStoredShader stored;
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        for (uint32_t word : {c.count, c.offset, c.size, 0u})
            blob.insert(blob.end(), reinterpret_cast<uint8_t*>(&word), reinterpret_cast<uint8_t*>(&word) + 4);
        stored.decompressedSize = uint32_t(blob.size());
        stored.blob = Compress(blob);
        Bytes bytes = Write(stored);
        Shader* shader = NewShader();
        m_Shaders.push_back(shader);
        // Loading succeeds, because the bytes decompress to the stated size; the bad record is
        // only refused when it is looked up.
        ASSERT_TRUE(Read(*shader, bytes));
        const uint8_t* data = nullptr;
        size_t size = 0;
        // Index 999 is below the claimed count, but its entry would start at 4 + 8 * 999 = 7996,
        // far past the 16 bytes.
        EXPECT_FALSE(shader->GetSubProgramData(c.count == 1000 ? 999 : 0, data, size));
        EXPECT_EQ(data, nullptr);
    }
}

TEST_F(ShaderAssetTest, ABlobThatDoesNotDecompressToItsSizeIsDroppedWithAnError)
{
    dynamic_array<uint8_t> blob = MakeBlob({"program"});
    struct Case
    {
        const char* what;
        uint32_t decompressedSize;
        bool corrupt;
    };
    const Case cases[] = {
        {"more than it holds", uint32_t(blob.size()) + 64, false},
        {"corrupt bytes", uint32_t(blob.size()), true},
        {"more than the cap", Shader::kMaxDecompressedSize + 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreeStoredShader stored;
        stored.decompressedSize = c.decompressedSize;
        stored.blob = Compress(blob);
        // Damages the first byte and also cuts the compressed data to three bytes, while the
        // stated size stays right.
        if (c.corrupt)
            stored.blob[0] = 0xFF, stored.blob.resize_uninitialized(3);
        Bytes bytes = Write(stored);
        ReportCapture reports;
        Shader* shader = NewShader();
        m_Shaders.push_back(shader);
        // The result is ignored, as the point is the dropped blob and the report.
        Read(*shader, bytes);
        EXPECT_TRUE(shader->GetSubProgramBlob().empty());
        EXPECT_TRUE(reports.Contains("blob"));
    }
    // A size of 0 drops the stored bytes without a word.
    FreeStoredShader stored;
    stored.blob = Compress(blob);
    Bytes bytes = Write(stored);
    ReportCapture reports;
    Shader* shader = NewShader();
    m_Shaders.push_back(shader);
    ASSERT_TRUE(Read(*shader, bytes));
    EXPECT_TRUE(shader->GetSubProgramBlob().empty());
    EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(ShaderAssetTest, DamagedShaderBytesReadSafely)
{
    FreeStoredShader stored;
    dynamic_array<uint8_t> blob = MakeBlob({"vertex", "fragment", "more"});
    stored.decompressedSize = uint32_t(blob.size());
    stored.blob = Compress(blob);
    Bytes bytes = Write(stored);
    ReportCapture reports;
    // A fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round)
    {
        Bytes damaged = bytes;
        // Even rounds cut the bytes to a random shorter length, possibly 0; odd rounds keep the
        // length and flip a single bit.
        if (round % 2 == 0)
        {
            damaged.resize(random() % bytes.size());
        }
        else
        {
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        }
        Shader* shader = NewShader();
        Read(*shader, damaged);
        const uint8_t* data = nullptr;
        size_t size = 0;
        // The undamaged blob has three records, so index 3 also tries one past the end. A lookup
        // may succeed on damaged bytes, but its range has to end inside the blob.
        for (int index = 0; index < 4; ++index)
            if (shader->GetSubProgramData(index, data, size))
            {
                EXPECT_LE(data + size,
                          shader->GetSubProgramBlob().data() + shader->GetSubProgramBlob().size());
            }
        EXPECT_LE(shader->GetSubProgramBlob().size(), Shader::kMaxDecompressedSize);
        // Deleted in each round instead of being tracked, so 300 shaders do not pile up until the
        // fixture ends.
        DeleteObjectLocked(shader);
    }
}

TEST_F(ShaderAssetTest, ARevalidatedShaderThatLosesEverySubShaderSwitchesInTheSameCall)
{
    Shader* shader = Make("Shader \"Tests/Revalidated\" { SubShader { Pass { } } }");
    ASSERT_TRUE(shader->IsSupported());
    Shader::ScheduleSubShaderRevalidation(shader);
    Shader::ScheduleSwitchToErrorShader(nullptr); // instance ID 0 is skipped
    EXPECT_EQ(Shader::PendingRevalidationCount(), 1u);
    // The fake reports 0 subshaders left, so the revalidation leads to a switch that has to be
    // carried out before this call returns. Both queues are therefore empty afterwards, and the
    // one form the shader owned has been destroyed.
    Shader::ProcessPendingShaderChanges();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(g_FormsDestroyed, 1);
    EXPECT_EQ(Shader::PendingRevalidationCount(), 0u);
    EXPECT_EQ(Shader::PendingSwitchCount(), 0u);
}

TEST_F(ShaderAssetTest, ASwitchedShaderUsesTheErrorFormUntilItsTextChanges)
{
    Shader* shader = Make("Shader \"Tests/Switched\" { SubShader { Pass { } } }");
    Shader::ScheduleSwitchToErrorShader(shader);
    Shader::ProcessPendingShaderChanges();
    EXPECT_FALSE(shader->IsSupported());
    // The same text as before the switch: SetScript still has to accept it and report true.
    EXPECT_TRUE(shader->SetScript(EngineString("Shader \"Tests/Switched\" { SubShader { Pass { } } }")));
}

TEST_F(ShaderAssetTest, ChangingShadersClearsTheLinkedMaterialCaches)
{
    // Static so that the lambda can reach it without a capture, which lets it convert to a plain
    // function pointer. The reset below matters when the test is repeated in one process.
    static int cleared = 0;
    cleared = 0;
    MaterialCacheNode node;
    node.clear = [](void*) { ++cleared; };
    LinkMaterialCacheNode(node);
    Make("Shader \"Tests/Caches\" { SubShader { Pass { } } }");
    EXPECT_EQ(cleared, 1);
    // Clearing also unlinks the node; otherwise the list would keep a pointer to this local
    // variable after the test.
    EXPECT_TRUE(MaterialCacheListIsEmpty());
}

// --- lookup by name ---

namespace
{
class ScriptMapperTest : public ShaderAssetTest
{
protected:
    ScriptMapperTest() : m_Mapper(static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID))) {}
    // Runs before the base destructor, so the mapper is gone before the shaders it refers to are
    // deleted.
    ~ScriptMapperTest() override { DeleteObjectLocked(m_Mapper); }
    ScriptMapper* m_Mapper;
};
} // namespace

TEST_F(ScriptMapperTest, OldNamesFindTheirCurrentShaders)
{
    Shader* diffuse = Make("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    Shader* specular = Make("Shader \"Legacy Shaders/Specular\" { SubShader { Pass { } } }");
    m_Mapper->AddShader(diffuse, EngineString("Legacy Shaders/Diffuse"));
    m_Mapper->AddShader(specular, EngineString("Legacy Shaders/Specular"));
    EXPECT_EQ(m_Mapper->FindShader(EngineString("Diffuse")), diffuse);
    // The alias key begins with a space, so the same word without it finds nothing.
    EXPECT_EQ(m_Mapper->FindShader(EngineString(" Glossy")), specular);
    EXPECT_EQ(m_Mapper->FindShader(EngineString("Glossy")), nullptr);
    EXPECT_EQ(m_Mapper->FindShader(EngineString("diffuse")), nullptr); // exact case
}

TEST_F(ScriptMapperTest, TheAliasTableAnswersEveryRowInOrder)
{
    EXPECT_STREQ(LookupShaderAlias("Transparent/Cutout/Bumped Diffuse"),
                 "Legacy Shaders/Transparent/Cutout/Bumped Diffuse");
    // An alias can lead to an entirely different name, not just to the old one with a prefix.
    EXPECT_STREQ(LookupShaderAlias("RenderFX/Skybox"), "Skybox/6 Sided");
    EXPECT_STREQ(LookupShaderAlias(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    EXPECT_STREQ(LookupShaderAlias("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"),
                 "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
    // Null means that no alias exists, and says nothing about whether such a shader does.
    EXPECT_EQ(LookupShaderAlias("Standard"), nullptr);
}

TEST_F(ScriptMapperTest, OfTwoShadersUnderOneNameTheLaterWinsUnlessHidden)
{
    Shader* first = Make("Shader \"Tests/Twice\" { SubShader { Pass { } } }");
    Shader* second = Make("Shader \"Tests/Twice\" { SubShader { Pass { } } }");
    m_Mapper->AddShader(first, EngineString("Tests/Twice"));
    m_Mapper->AddShader(second, EngineString("Tests/Twice"));
    // Later means the greater instance ID. The test compares the IDs because it does not assume
    // that they grow in order of creation.
    Shader* later = first->GetInstanceID() > second->GetInstanceID() ? first : second;
    Shader* earlier = later == first ? second : first;
    EXPECT_EQ(m_Mapper->FindShader(EngineString("Tests/Twice")), later);
    // Hiding the winner hands the name to the other shader; once both are hidden the lookup still
    // returns one instead of failing.
    later->SetHideFlags(61);
    EXPECT_EQ(m_Mapper->FindShader(EngineString("Tests/Twice")), earlier);
    earlier->SetHideFlags(61);
    EXPECT_EQ(m_Mapper->FindShader(EngineString("Tests/Twice")), earlier); // the first resolvable
}

TEST_F(ScriptMapperTest, DependenciesAreRememberedOnceAndNeverInBakedMode)
{
    Shader* fallback = Make("Shader \"Tests/Fallback\" { SubShader { Pass { } } }");
    m_Mapper->AddShader(fallback, EngineString("Tests/Fallback"));
    // FindShaderDependency takes no mapper argument and gets it from this table, so the slot has
    // to be filled first.
    SetManagerPtrInTable(4, m_Mapper);
    dynamic_array<PPtr<Shader>> dependencies(kMemTempAlloc);
    // Shared parser state, set here to show that a lookup leaves the name of the shader being
    // parsed alone.
    Tintforge::CurrentShaderName() = "Tests/Outer";
    EXPECT_EQ(FindShaderDependency(EngineString("Tests/Fallback"), dependencies, false), fallback);
    EXPECT_EQ(FindShaderDependency(EngineString("Tests/Fallback"), dependencies, false), fallback);
    EXPECT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(Tintforge::CurrentShaderName(), "Tests/Outer");

    dynamic_array<PPtr<Shader>> baked(kMemTempAlloc);
    // In baked mode only the given list counts: it is empty, so the result is null although the
    // mapper knows the name. Once the shader is in the list it is found, and the list does not
    // grow.
    EXPECT_EQ(FindShaderDependency(EngineString("Tests/Fallback"), baked, true), nullptr);
    baked.push_back(PPtr<Shader>(fallback));
    EXPECT_EQ(FindShaderDependency(EngineString("Tests/Fallback"), baked, true), fallback);
    EXPECT_EQ(baked.size(), 1u);
    // The mapper is deleted with the fixture, so the table must not keep pointing at it.
    SetManagerPtrInTable(4, nullptr);
}

TEST_F(ScriptMapperTest, TheStoredMapRoundTripsAndBit25LeavesItOut)
{
    Shader* shader = Make("Shader \"Tests/Stored\" { SubShader { Pass { } } }");
    m_Mapper->AddShader(shader, EngineString("Tests/Stored"));
    Bytes full = Write(*m_Mapper);
    Bytes skipped = Write(*m_Mapper, ScriptMapper::kSkipShadersUnlessPreloaded);
    EXPECT_LT(skipped.size(), full.size());

    ScriptMapper* read = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    ASSERT_TRUE(Read(*read, full));
    // The map stores references to shaders, not the shaders themselves, so the lookup gives back
    // the same live object.
    EXPECT_EQ(read->FindShader(EngineString("Tests/Stored")), shader);
    EXPECT_EQ(read->GetNameIndex().size(), 1u);
    ScriptMapper* partial = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    // Read with the flag it was written with, because the flag decides whether the shader entries
    // are part of the stream.
    ASSERT_TRUE(Read(*partial, skipped, ScriptMapper::kSkipShadersUnlessPreloaded));
    EXPECT_TRUE(partial->GetObjectToName().empty());
    // Both mappers were created here and are unknown to the fixture, so the test deletes them
    // itself.
    DeleteObjectLocked(read);
    DeleteObjectLocked(partial);
}
} // namespace ShaderAssetTests
