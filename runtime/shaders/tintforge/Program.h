#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/shaders/ShaderKeywords.h"

class GpuProgram;
class GpuProgramParameters;

// The compiled variants of one pass stage and the choice among them by
// keywords. Device programs are made from a variant's code the first time it
// is chosen; a variant the device refuses is excluded so that the next-best
// one is taken.
namespace Tintforge
{
// One compiled variant of a stage.
class SubProgram
{
public:
    // usedProperties (may be null) is the pass's list of used property names,
    // handed to the device when the program is made.
    SubProgram(int32_t programType, const uint8_t* code, size_t codeSize,
               dynamic_array<int32_t>* usedProperties);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the device program once (nothing when it exists); the code is
    // freed once a device program exists.
    void CreateGpuProgram();
    void ReleaseGpuProgram();
    // Whether a device program exists and reports itself supported.
    bool HasSupportedGpuProgram() const;

    GpuProgramParameters* parameters; // owned
    VertexChannelBindings channels;
    bool hasChannels = false;
    GpuProgram* gpuProgram = nullptr;
    ShaderKeywordSet keywords;
    int32_t programType;
    dynamic_array<uint8_t> code;
    EngineString shaderName;
    dynamic_array<int32_t>* usedProperties;
};

// A map from requested keyword set to the variant chosen for it (null
// allowed): open addressing over a power-of-two table of at least 32 buckets,
// quadratic probing, hashed on the low 64 bits of the set.
class VariantCache
{
public:
    VariantCache();
    ~VariantCache();
    VariantCache(const VariantCache&) = delete;
    VariantCache& operator=(const VariantCache&) = delete;

    // True and the cached pointer when the set is present.
    bool Find(const ShaderKeywordSet& key, SubProgram*& value) const;
    void Insert(const ShaderKeywordSet& key, SubProgram* value);
    // Back to 32 empty buckets.
    void Clear();
    size_t Size() const { return m_Size; }
    size_t BucketCount() const { return m_BucketCount; }

    static uint64_t Hash(const ShaderKeywordSet& key);

private:
    struct Bucket
    {
        ShaderKeywordSet key;
        SubProgram* value;
    };
    static bool IsEmpty(const ShaderKeywordSet& key);
    void Allocate(size_t bucketCount);
    void Grow();

    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_Size = 0;
};

enum SubProgramStatus : int
{
    kSubProgramStatusNormal = 0,
    kSubProgramStatusRetry = 2, // the chosen variant failed: choose again
};

// The variants of one stage of a pass, shared by reference count with the
// render thread.
class Program : public ThreadSharedObject
{
public:
    Program(int variantCount, int stage);
    ~Program() override;

    // Drops one reference; the last one destroys the program.
    static void Release(Program* program);

    // Adds a variant as the loader made it; a variant whose device program
    // exists and is unsupported is excluded and destroyed (except on the null
    // device).
    void AddSubProgram(SubProgram* subProgram);
    bool IsUsable() const { return isLoaded && !subPrograms.empty(); }

    // The variant for the requested keywords (memoised per request), or null;
    // `used` receives the variant's keywords. Status kSubProgramStatusRetry
    // when the chosen variant's device program could not be made.
    SubProgram* GetSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& used, int& status);

    // Scores popcount(K & R) - 16 * popcount(K & ~R); the highest wins, the
    // earlier on ties; excluded sets are skipped. -1 when nothing remains.
    static int FindBestSubProgram(const ShaderKeywordSet& requested, const ShaderKeywordSet* variants,
                                  int count, const dynamic_array<ShaderKeywordSet>& excluded);
    void ExcludeKeywordSet(const ShaderKeywordSet& set);
    // Empties the cache, then removes every variant compiled for one of the sets.
    void RemoveSubProgramsWithKeywords(const dynamic_array<ShaderKeywordSet>& sets);

    dynamic_array<SubProgram*> subPrograms;
    dynamic_array<ShaderKeywordSet> subProgramKeywords;
    VariantCache variantCache;
    int32_t gpuProgramID = -1;
    int32_t stage;
    dynamic_array<ShaderKeywordSet> excludedKeywordSets;
    bool isLoaded = false;
    bool hasShadowVariants = false;
};

// Whether the running device is the null device (or there is none).
bool IsNullGfxDevice();
// Destroys a variant through the device that owns its program.
void DestroySubProgram(SubProgram* subProgram);
bool ContainsKeywordSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set);
} // namespace Tintforge
