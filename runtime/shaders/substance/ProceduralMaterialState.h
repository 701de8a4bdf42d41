#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/proctex/ProcTex.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/shaders/substance/SubstanceTypes.h"

class ProceduralMaterial;
class SubstancePackageData;
struct SubstanceLinkedData;

// One image input's pixels for the kit. A copy carries the texture and the
// descriptor only; the converted pixels and the buffer stay with the record
// that made them and are freed with it (memory label "Substance").
struct SubstanceInputImage
{
    SubstanceInputImage() = default;
    SubstanceInputImage(const SubstanceInputImage& other);
    SubstanceInputImage& operator=(const SubstanceInputImage& other);
    ~SubstanceInputImage();

    void ReleaseConverted();

    int32_t textureInstanceID = 0;
    proctex_image_desc descriptor{};
    uint8_t* converted = nullptr;
    uint8_t* buffer = nullptr;
};

// Everything one job of a procedural material needs, copied by value into
// every job the system queues; a copy takes a reference on the linked data and
// on the package data.
class ProceduralMaterialState
{
public:
    ProceduralMaterialState() = default;
    ProceduralMaterialState(const ProceduralMaterialState& other);
    ProceduralMaterialState& operator=(const ProceduralMaterialState& other);
    ~ProceduralMaterialState();

    SubstanceLinkedData* GetLinkedData() const { return m_LinkedData; }
    // Takes a reference on the new data, drops the one on the old.
    void SetLinkedData(SubstanceLinkedData* data);
    SubstancePackageData* GetPackageData() const { return m_PackageData; }
    void SetPackageData(SubstancePackageData* data);

    void ReleaseInputImages();
    // A copy of the material's state whose outputs say whether their
    // textures exist.
    void CopyFromMaterial(const ProceduralMaterial& material);
    // The textures take the outputs' records and report whether they hold data.
    void UpdateOutputInfosFromTextures();

    // One computation: from the output cache when it serves every output,
    // else the marked inputs and the outputs they alter go to the kit. True
    // when the material is broken, was served from the cache or the kit was
    // started.
    bool StartComputation(SubstanceOutputResults& results);
    void ApplyInputs(bool& somethingToDo, int pass, std::set<uint32_t>& outputs);
    // The image's pixels from its texture, converted for the kit at the size
    // of the outputs (a texture input request when off the main thread).
    void FillInputImage(SubstanceInputImage& record);
    void PushOutputs(bool& somethingToDo, int pass, std::set<uint32_t>& outputs,
                     const std::set<uint32_t>& cached);

    // The output cache: one folder per content hash in the asset cache, one
    // file per output holding one LZ4 block.
    EngineString GetCacheFolder() const;
    // True only when every output with a texture came from the cache; the
    // outputs that did are added to cached.
    bool ReadOutputsFromCache(std::set<uint32_t>& cached, SubstanceOutputResults& results);
    bool ReadCachedOutput(EngineString& path, SubstanceOutputResults& results, const EngineString& folder,
                          const SubstanceOutputInfo& info);
    void WriteOutputsToCache(const SubstanceOutputResults& results, const std::set<uint32_t>& cached);
    bool WriteCachedOutput(EngineString& path, const EngineString& folder, const SubstanceOutputInfo& info,
                           const SubstanceOutputResult& result);

    int32_t m_MaterialInstanceID = 0;
    EngineString m_PrototypeName;
    uint32_t m_Flags = 0;
    std::vector<SubstanceInput> m_Inputs;
    std::vector<SubstanceInputImage> m_InputImages;
    std::vector<SubstanceOutputInfo> m_OutputInfos;
    Hash128 m_Hash;
    int32_t m_LoadingBehavior = kSubstanceGenerateAtLoad;

private:
    SubstanceLinkedData* m_LinkedData = nullptr;
    SubstancePackageData* m_PackageData = nullptr;
};

// "%u.cache" of the output's package uid.
EngineString GetCacheFileName(const SubstanceOutputInfo& info);
// The entry folder's name: two lower-case hex digits per hash byte.
EngineString GetCacheFolderName(const Hash128& hash);

// The cache file: a 20-byte header, then one LZ4 block of C bytes.
constexpr uint32_t kSubstanceCacheMagic = 0xF0000D01u;
constexpr uint32_t kSubstanceCacheHeaderSize = 20;
