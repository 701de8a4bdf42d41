#pragma once

#include <cstdint>
#include <vector>

#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstancePackageData.h"
#include "runtime/shaders/substance/SubstanceSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/proctexpack/ProcTexPackageWriter.h"

// The shell as it was, with the Library folder in the test's folder.
class CacheRootShell final : public IFileSystemShell
{
public:
    CacheRootShell(IFileSystemShell& previous, const std::string& library)
        : m_Previous(previous), m_Library(library)
    {
    }
    LocalFileSystemHandler* CreateLocalHandler() override { return m_Previous.CreateLocalHandler(); }
    bool DocumentsFolder(const char*& folder) override { return m_Previous.DocumentsFolder(folder); }
    bool LibraryFolder(const char*& folder) override
    {
        folder = m_Library.c_str();
        return true;
    }

private:
    IFileSystemShell& m_Previous;
    const std::string& m_Library;
};

// The caching root inside a folder of the test's own while it lives.
class TemporaryCacheRoot
{
public:
    TemporaryCacheRoot() : m_Previous(GetFileSystemShell()), m_Shell(m_Previous, s_Path)
    {
        DestroyCachingManager();
        s_Path = m_Folder.Path();
        SetFileSystemShell(&m_Shell);
        // The cache indexes its folder on a thread of its own, and the index
        // deletes an entry whose list is older than the expiry: left running
        // beside a test, it could delete or count a folder the test is
        // writing, whenever the machine let it run late.
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }
    ~TemporaryCacheRoot()
    {
        DestroyCachingManager();
        SetFileSystemShell(&m_Previous);
    }
    std::string Shared() const { return m_Folder / "TavroCache/Shared"; }

private:
    inline static std::string s_Path;
    TemporaryFolder m_Folder;
    IFileSystemShell& m_Previous;
    CacheRootShell m_Shell;
};

// The package the procedural-material tests link: prototype "Brick", 8 x 8,
// with a tinted white output (uid 100, altered by "tint"), a 2 x 2 checker
// (uid 101) and a grey (uid 102).
namespace substance_test
{
constexpr uint32_t kSizeUid = 10, kSeedUid = 11, kTintUid = 12;
constexpr uint32_t kTintedUid = 100, kCheckerUid = 101, kGreyUid = 102;

inline std::vector<uint8_t> BrickPackage()
{
    ProcTexPackageWriter writer;
    ProcTexPackageWriter::Prototype& brick = writer.AddPrototype("Brick");
    brick.IntegerInput("$outputsize", kSizeUid, 8, 3, 3)
        .IntegerInput("$randomseed", kSeedUid, 4, 0)
        .FloatInput("tint", kTintUid, 3, {1.0f, 0.5f, 0.25f, 1.0f});
    brick.AddOutput(kTintedUid).Constant({1, 1, 1, 1}).Tint(kTintUid);
    brick.AddOutput(kCheckerUid).Checker(2, {0, 0, 0, 1}, {1, 1, 1, 1});
    brick.AddOutput(kGreyUid).Constant({0.5f, 0.5f, 0.5f, 0.5f});
    return writer.Write();
}

inline SubstanceInput Input(const char* name, int32_t internalType, uint32_t kitIndex)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIndex = kitIndex; // where the identifier step finds its uid
    return input;
}

inline SubstanceOutputInfo Output(int32_t texture, uint32_t uid)
{
    SubstanceOutputInfo info;
    info.textureInstanceID = texture;
    info.m_SubstanceTextureUID = uint64_t(uid) << 32;
    info.outputTextureFormat = 4;
    info.Format = 1;
    info.m_Mipmaps = 1;
    return info;
}

// A material state of the brick with the tinted output and the checker.
inline ProceduralMaterialState BrickState(SubstanceArchive& archive, int32_t material, int32_t firstTexture)
{
    ProceduralMaterialState state;
    state.m_MaterialInstanceID = material;
    state.m_PrototypeName = "Brick";
    state.SetPackageData(archive.GetPackageData());
    state.m_Inputs = {Input("$outputsize", 8, 0), Input("$randomseed", 4, 1), Input("tint", 3, 2)};
    state.m_Inputs[2].alteredTexturesUID = {kTintedUid};
    state.m_Inputs[2].value.scalar[0] = 1.0f;
    state.m_Inputs[2].value.scalar[1] = 0.5f;
    state.m_Inputs[2].value.scalar[2] = 0.25f;
    state.m_Inputs[2].value.scalar[3] = 1.0f;
    state.m_Inputs[0].value.scalar[0] = 3;
    state.m_Inputs[0].value.scalar[1] = 3;
    state.m_OutputInfos = {Output(firstTexture, kTintedUid), Output(firstTexture + 1, kCheckerUid)};
    return state;
}

inline std::vector<uint8_t> Pixel(const SubstanceOutputResult& result, size_t index)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(result.buffer) + 4 * index;
    return std::vector<uint8_t>(bytes, bytes + 4);
}

inline void FreeResults(SubstanceOutputResults& results)
{
    for (auto& entry : results)
        SubstanceSystem::OnFree(entry.second.buffer);
    results.clear();
}
} // namespace substance_test
