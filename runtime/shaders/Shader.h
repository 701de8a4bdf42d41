#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/shaders/ShaderLookup.h"

namespace Tintforge
{
class ParsedShader;
class Pass;
} // namespace Tintforge
class Shader;

// What the shader asset needs of the Tintforge compiler's runtime form. The
// shader asset binding installs the compiler's at start-up; tests put forms
// of their own in its place. The interface's own answers build no form
// (every shader falls back to the error form, and the name of a shader is
// still read from its text) and change none.
class IShaderForms
{
public:
    virtual ~IShaderForms() = default;
    // Lexes, parses and converts the text; null when it does not parse or has
    // no subshader this device runs. Sets Tintforge::CurrentShaderName.
    virtual Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length,
                                                   dynamic_array<PPtr<Shader>>& dependencies, bool baked,
                                                   int rendererKind, Shader& shader);
    virtual void Destroy(Tintforge::ParsedShader*) {}
    // Chooses the active subshader (per render path and level of detail).
    virtual void SelectSubShaders(Tintforge::ParsedShader&) {}
    // Drops subshaders the device cannot run; answers how many are left.
    virtual int RemoveUnsupportedSubShaders(Tintforge::ParsedShader&) { return 1; }
    // The first pass, over all subshaders in order, whose light mode is
    // "SHADOWCASTER" (any case), with its index in its subshader; null if none.
    virtual Tintforge::Pass* FindShadowCasterPass(Tintforge::ParsedShader&, int&) { return nullptr; }
};
// The installed forms (the interface's own when none are); null restores the
// interface's own. The caller keeps ownership.
IShaderForms& GetShaderForms();
void SetShaderForms(IShaderForms* forms);

// The built-in shaders the shader asset fetches (the error and the clear
// shader) from the player's built-in resource manager above it; the player
// installs its implementation while the engine's graphics are up. The
// interface's own answer is no built-in shader.
class IBuiltinShaders
{
public:
    virtual ~IBuiltinShaders() = default;

    virtual Shader* FindBuiltinShader(const char*) { return nullptr; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetBuiltinShaders(IBuiltinShaders* shaders);

// One shader: its Tintforge text (the text asset's content) and the runtime
// form built from it. A shader whose text does not give a runtime form shares
// the built-in error shader's form, so every shader has something to draw
// with. Compiled programs may come in an LZ4-compressed blob read by index
// until the next parse. Main thread, except reading and the loading-thread
// step after it.
class Shader : public TextAsset, public ShaderObject
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset, 48)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The most a blob may decompress to.
    static constexpr uint32_t kMaxDecompressedSize = 64u << 20;

    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void OnLoadedThreaded() override;
    // The name the text declares (not the object name).
    const char* GetName() const override { return m_ShaderName.c_str(); }
    // Replaces the text and parses it; true when the result is supported.
    bool SetScript(const EngineString& script) override;

    void ParseIfNeeded();
    void Parse();
    void UpdateActiveSubShader();
    bool NeedsParse() const { return m_NeedsParse; }

    // True while the shader has its own runtime form.
    bool IsSupported() const;
    Tintforge::ParsedShader* GetParsedForm() const { return m_ParsedForm; }
    Tintforge::Pass* GetShadowCasterPass(int& passIndex) const
    {
        passIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    // The caster pass a subshader draws shadows (and depth) with: none when
    // it is tagged not to cast, its own caster pass when it has one, else the
    // shader's cached one (a subshader index the form lacks gets that too).
    // The index is that pass's within its subshader, 0 with no pass.
    Tintforge::Pass* GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const;
    // What the compiler reads of the asset.
    const char* GetShaderName() const override { return m_ShaderName.c_str(); }
    int32_t GetShaderInstanceID() const override { return GetInstanceID(); }
    bool IsPersistentShader() const override { return IsPersistent(); }
    Tintforge::ParsedShader* GetParsedShader() const override { return m_ParsedForm; }

    // Record `index` of the decompressed blob: a u32 count, then count
    // {u32 offset, u32 size} entries; offsets count from the blob's start.
    // False (null, 0) when the blob is empty or the record is not inside it.
    bool GetSubProgramData(int index, const uint8_t*& data, size_t& size) const override;
    const dynamic_array<uint8_t>& GetSubProgramBlob() const { return m_SubProgramBlob; }

    dynamic_array<PPtr<Shader>>& GetDependencies() { return *m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The built-in shaders, fetched on first use; null (and asked again next
    // time) when the resource is missing.
    static Shader* GetErrorShader();
    // A built-in shader resource by its file name (the GUI texture shader);
    // null when the resource is missing or none are installed.
    static Shader* FindBuiltinShader(const char* name);
    static Shader* GetClearShader();
    static Tintforge::ParsedShader* GetErrorForm();
    // Graphics start-up: fetches the error shader once.
    static void LoadErrorShader();
    // Engine shutdown: destroys the error form and forgets the error shader's.
    static void UnloadErrorForm();

    // The pass application asks for these when a pass's programs cannot be
    // used; null queues instance ID 0.
    static void ScheduleSwitchToErrorShader(Shader* shader);
    static void ScheduleSubShaderRevalidation(Shader* shader);
    // Once per frame and before each camera renders.
    static void ProcessPendingShaderChanges();
    static size_t PendingSwitchCount();
    static size_t PendingRevalidationCount();

    static void InitializeClass();
    static void CleanupClass();

private:
    void DestroyParsedForm();
    // Takes what a reader read: decompresses into the blob when both are set.
    void TakeStoredBlob(dynamic_array<uint8_t>& stored, uint32_t decompressedSize);

    Tintforge::ParsedShader* m_ParsedForm = nullptr;
    Tintforge::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    EngineString m_ShaderName;
    dynamic_array<uint8_t> m_SubProgramBlob = dynamic_array<uint8_t>(kMemShader);
    // Held apart: a shader's own class is incomplete where a list of its
    // references would be laid out.
    dynamic_array<PPtr<Shader>>* m_Dependencies = nullptr;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
};

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(*m_Dependencies, "m_Dependencies");
    }
    else if constexpr (TransferFunction::IsReading())
    {
        uint32_t decompressedSize = 0;
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(stored, "m_SubProgramBlob");
        transfer.Align();
        transfer.Transfer(*m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        transfer.Align();
        TakeStoredBlob(stored, decompressedSize);
    }
    else
    {
        // Shaders are written without their compiled programs, always baked.
        uint32_t decompressedSize = 0;
        dynamic_array<uint8_t> empty(kMemTempAlloc);
        bool baked = true;
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(empty, "m_SubProgramBlob");
        transfer.Align();
        transfer.Transfer(*m_Dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
}
