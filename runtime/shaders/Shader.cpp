/*
 * Keeps a shader's text and the runtime form built from it in step. Parse hands the text to the
 * installed IShaderForms; when no form comes back, the shader borrows the error form, which is
 * shared and recognised by its pointer throughout. That pointer decides both whether a shader is
 * supported and whether it may destroy its form, so the error shader should be loaded before
 * others are parsed. After parsing, UpdateActiveSubShader picks the subshaders and the shadow
 * caster pass. Switches to the error form and rechecks of subshaders can also be queued by
 * instance ID, and ProcessPendingShaderChanges carries them out together.
 */
#include "runtime/shaders/Shader.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/shaders/MaterialCacheList.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

IMPLEMENT_OBJECT_CLASS(Shader, &Shader::InitializeClass, nullptr, &Shader::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Shader)

namespace
{
// The default objects stand in until real ones are installed, so g_Forms and g_BuiltinShaders are
// never null and are used without a test.
IShaderForms g_NoShaderForms;
IShaderForms* g_Forms = &g_NoShaderForms;
IBuiltinShaders g_NoBuiltinShaders;
IBuiltinShaders* g_BuiltinShaders = &g_NoBuiltinShaders;
Shader* g_ErrorShader = nullptr;
// Built by the error shader but borrowed by others, so DestroyParsedForm passes over it and
// UnloadErrorForm frees it.
Tintforge::ParsedShader* g_ErrorForm = nullptr;
Shader* g_ClearShader = nullptr;

using PendingList = dynamic_array<int32_t>;
// Instance IDs rather than pointers, so a shader destroyed while it waits is found missing instead
// of being touched.
PendingList* g_PendingSwitch = nullptr;
PendingList* g_PendingRevalidation = nullptr;

// Takes the pointer by reference so that a list created here is stored in the global. Scheduling
// therefore works even before InitializeClass or after CleanupClass.
PendingList& Pending(PendingList*& list)
{
    if (list == nullptr)
    {
        list = TavroNew<PendingList>(kMemShader, kMemShader);
        list->reserve(1);
    }
    return *list;
}

void FreePending(PendingList*& list)
{
    TavroDelete(list, kMemShader);
    list = nullptr;
}

int RendererKind()
{
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    return device != nullptr ? int(device->GetRenderer()) : int(kGfxRendererNull);
}

// Without the compiler's conversion the text is still parsed for the name it
// declares, so that shaders are found by name; no runtime form comes of it.
Tintforge::ParsedShader* ParseForName(const char* text, size_t length)
{
    // The tree is thrown away; what remains of the parse is the current shader name, which
    // Shader::Parse reads next.
    ShaderErrors errors;
    Tintforge::ParserShader* tree = Tintforge::ParseShaderText(text, length, RendererKind(), errors);
    if (tree != nullptr)
        Tintforge::DestroyParserShader(tree);
    return nullptr;
}

// Copied bytewise because a word in the blob need not be aligned; the value is read in the
// machine's own byte order.
uint32_t ReadWord(const uint8_t* bytes)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}
} // namespace

Tintforge::ParsedShader* IShaderForms::ParseAndBuild(const char* text, size_t length,
                                                     dynamic_array<PPtr<Shader>>&, bool, int, Shader&)
{
    return ParseForName(text, length);
}

IShaderForms& GetShaderForms()
{
    return *g_Forms;
}

// Null brings back the default. Forms are destroyed through whichever object is installed at that
// time, so those built by the previous one should be gone before a change.
void SetShaderForms(IShaderForms* forms)
{
    g_Forms = forms != nullptr ? forms : &g_NoShaderForms;
}

void SetBuiltinShaders(IBuiltinShaders* shaders)
{
    g_BuiltinShaders = shaders != nullptr ? shaders : &g_NoBuiltinShaders;
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_Dependencies(TavroNew<dynamic_array<PPtr<Shader>>>(kMemShader, kMemShader))
{
    // A new shader borrows the error form, if there is one, until its text is parsed.
    m_ParsedForm = g_ErrorForm;
    if (g_ErrorForm == nullptr)
        Tintforge::ResetGlobalMaximumLOD();
    // Subshaders are not selected off the main thread; OnLoadedThreaded and the later
    // ParseIfNeeded take over for such objects.
    if (mode != kCreateObjectFromNonMainThread)
        UpdateActiveSubShader();
}

Shader::~Shader()
{
    DestroyParsedForm();
    TavroDelete(m_Dependencies, kMemShader);
    // The cached pointers must not outlive the object; the next GetErrorShader or GetClearShader
    // looks it up again.
    if (g_ErrorShader == this)
        g_ErrorShader = nullptr;
    if (g_ClearShader == this)
        g_ClearShader = nullptr;
}

void Shader::InitializeClass()
{
    Pending(g_PendingSwitch);
    Pending(g_PendingRevalidation);
}

void Shader::CleanupClass()
{
    FreePending(g_PendingSwitch);
    FreePending(g_PendingRevalidation);
}

// Afterwards the pointer is either null or still the shared error form, which is not this shader's
// to free.
void Shader::DestroyParsedForm()
{
    if (m_ParsedForm != nullptr && m_ParsedForm != g_ErrorForm)
        g_Forms->Destroy(m_ParsedForm);
    if (m_ParsedForm != g_ErrorForm)
        m_ParsedForm = nullptr;
}

void Shader::ReleaseOnMainThread()
{
    if (m_ParsedForm != g_ErrorForm)
    {
        DestroyParsedForm();
        m_ParsedForm = nullptr;
    }
    ClearAllMaterialPassCaches();
    Super::ReleaseOnMainThread();
}

void Shader::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    ParseIfNeeded();
}

void Shader::OnLoadedThreaded()
{
    // Gives up the borrowed form and asks for a parse, as the text has now been read. The shadow
    // caster pass may point into that form, so it goes too. The parse itself waits for
    // ParseIfNeeded.
    if (m_ParsedForm == g_ErrorForm)
    {
        m_ParsedForm = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParse = true;
    }
}

bool Shader::SetScript(const EngineString& script)
{
    ClearAllMaterialPassCaches();
    AssignText(script);
    m_NeedsParse = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseIfNeeded();
    return IsSupported();
}

void Shader::ParseIfNeeded()
{
    // With an error form loaded, a failed text is not parsed again, since the flag is down and the
    // form is not null. Without one the form stays null and the next call tries again.
    if (m_NeedsParse || m_ParsedForm == nullptr)
        Parse();
    UpdateActiveSubShader();
}

void Shader::Parse()
{
    const EngineString& text = GetScript();
    m_NeedsParse = false;
    if (m_ParsedForm != g_ErrorForm)
        DestroyParsedForm();

    m_ParsedForm = g_Forms->ParseAndBuild(text.data(), text.size(), *m_Dependencies, m_ShaderIsBaked,
                                          RendererKind(), *this);

    // Released only after the build, which receives this shader and can read its programs through
    // GetSubProgramData until then.
    m_SubProgramBlob.clear_dealloc();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // The parser leaves the declared name in a global, so it has to be copied before another
    // shader is parsed.
    m_ShaderName = Tintforge::CurrentShaderName();

    if (m_ParsedForm == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        m_ParsedForm = g_ErrorForm;
    }
}

void Shader::UpdateActiveSubShader()
{
    // Cleared before the null test, so that no pass of an earlier form is left behind.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_ParsedForm == nullptr)
        return;
    g_Forms->SelectSubShaders(*m_ParsedForm);
    m_ShadowCasterPass = g_Forms->FindShadowCasterPass(*m_ParsedForm, m_ShadowCasterPassIndex);
}

// A subshader that casts no shadows gives null at once, without a fallback. One whose pass index
// is out of range, or a subShaderIndex outside the form, falls back to the shader's own shadow
// caster pass. With shadowCasterPass 2, three passes give passes[2], while two passes lead to the
// fallback.
Tintforge::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    if (m_ParsedForm != nullptr && subShaderIndex >= 0 &&
        size_t(subShaderIndex) < m_ParsedForm->subShaders.size())
    {
        const Tintforge::SubShader& subShader = *m_ParsedForm->subShaders[size_t(subShaderIndex)];
        if (!subShader.castsShadows)
            return nullptr;
        if (subShader.shadowCasterPass >= 0 && size_t(subShader.shadowCasterPass) < subShader.passes.size())
        {
            passIndex = subShader.shadowCasterPass;
            return subShader.passes[size_t(passIndex)];
        }
    }
    return GetShadowCasterPass(passIndex);
}

// Compared by pointer, so the error shader itself answers false, and so does a shader without a
// form while no error form is loaded.
bool Shader::IsSupported() const
{
    return m_ParsedForm != g_ErrorForm;
}

void Shader::TakeStoredBlob(dynamic_array<uint8_t>& stored, uint32_t decompressedSize)
{
    if (stored.empty() || decompressedSize == 0)
        return;
    // The size comes from stored data, so it is checked before memory is reserved for it.
    if (decompressedSize > kMaxDecompressedSize)
    {
        ErrorStringObject("Shader program blob claims more than 64 MB; the blob is dropped", GetInstanceID());
        m_SubProgramBlob.clear();
        return;
    }
    m_SubProgramBlob.resize_uninitialized(decompressedSize);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    uint64_t sourceSize = stored.size();
    uint64_t destinationSize = decompressedSize;
    const bool decoded =
        decompressor != nullptr &&
        decompressor->Decompress(stored.data(), sourceSize, m_SubProgramBlob.data(), destinationSize);
    if (decompressor != nullptr)
        DestroyDecompressor(decompressor, kMemTempAlloc);
    // Output of another length is refused as well. The buffer was not initialised, so it is
    // emptied rather than kept partly filled, and GetSubProgramData then answers false.
    if (!decoded || destinationSize != decompressedSize)
    {
        ErrorStringObject("Shader program blob could not be decompressed; the blob is dropped",
                          GetInstanceID());
        m_SubProgramBlob.clear();
    }
}

// The blob starts with a count, followed by an offset and a length of 4 bytes each per program,
// offsets running from the start of the blob. Index 1 has its entry at 4 + 8 = 12, so the blob
// needs at least 20 bytes. The answered pointer leads into the blob and ends with it, for instance
// at the next Parse.
bool Shader::GetSubProgramData(int index, const uint8_t*& data, size_t& size) const
{
    data = nullptr;
    size = 0;
    const uint64_t blobSize = m_SubProgramBlob.size();
    if (blobSize < 4 || index < 0)
        return false;
    const uint8_t* blob = m_SubProgramBlob.data();
    const uint32_t count = ReadWord(blob);
    // Worked out in 64 bits, as 8 times a large index would wrap round in 32.
    const uint64_t entry = 4 + 8 * uint64_t(index);
    if (uint32_t(index) >= count || entry + 8 > blobSize)
        return false;
    const uint64_t offset = ReadWord(blob + entry);
    const uint64_t length = ReadWord(blob + entry + 4);
    // Subtracting avoids an overflowing sum: with 120 bytes and offset 100, a length of 20 passes
    // and 21 does not.
    if (offset > blobSize || length > blobSize - offset)
        return false;
    data = blob + offset;
    size = size_t(length);
    return true;
}

Shader* Shader::FindBuiltinShader(const char* name)
{
    return g_BuiltinShaders->FindBuiltinShader(name);
}

Shader* Shader::GetErrorShader()
{
    if (g_ErrorShader == nullptr)
    {
        g_ErrorShader = g_BuiltinShaders->FindBuiltinShader("Internal-ErrorShader.shader");
        if (g_ErrorShader != nullptr)
        {
            g_ErrorShader->ParseIfNeeded();
            // From here on the error shader's own form is the shared one. If its parse failed, the
            // form is null and no error form is set.
            if (g_ErrorForm == nullptr && g_ErrorShader->m_ParsedForm != nullptr)
                g_ErrorForm = g_ErrorShader->m_ParsedForm;
        }
    }
    return g_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (g_ClearShader == nullptr)
        g_ClearShader = g_BuiltinShaders->FindBuiltinShader("Internal-Clear.shader");
    return g_ClearShader;
}

Tintforge::ParsedShader* Shader::GetErrorForm()
{
    return g_ErrorForm;
}

void Shader::LoadErrorShader()
{
    GetErrorShader();
}

void Shader::UnloadErrorForm()
{
    if (g_ErrorForm != nullptr)
        g_Forms->Destroy(g_ErrorForm);
    // The old address is kept only for comparing, as the form is already destroyed. Just the error
    // shader's pointer is reset here, so other shaders that borrowed the form must not use it
    // after this call.
    Tintforge::ParsedShader* form = g_ErrorForm;
    g_ErrorForm = nullptr;
    if (g_ErrorShader != nullptr && g_ErrorShader->m_ParsedForm == form)
        g_ErrorShader->m_ParsedForm = nullptr;
    Tintforge::ReleaseParseGlobals();
    Tintforge::CurrentShaderName().clear();
}

void Shader::ScheduleSwitchToErrorShader(Shader* shader)
{
    // A null shader is queued as ID 0, and the same shader may be queued twice; the second entry
    // finds it already on the error form and is skipped.
    Pending(g_PendingSwitch).push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::ScheduleSubShaderRevalidation(Shader* shader)
{
    Pending(g_PendingRevalidation).push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

size_t Shader::PendingSwitchCount()
{
    return g_PendingSwitch != nullptr ? g_PendingSwitch->size() : 0;
}

size_t Shader::PendingRevalidationCount()
{
    return g_PendingRevalidation != nullptr ? g_PendingRevalidation->size() : 0;
}

void Shader::ProcessPendingShaderChanges()
{
    if (PendingSwitchCount() == 0 && PendingRevalidationCount() == 0)
        return;
    PendingList& switches = Pending(g_PendingSwitch);
    PendingList& revalidations = Pending(g_PendingRevalidation);
    // Rechecks run before switches because a shader left with no subshader is added to the switch
    // list and handled in this same call.
    for (int32_t id : revalidations)
    {
        Shader* shader = PPtr<Shader>(id).Get();
        if (shader == nullptr || shader->m_ParsedForm == g_ErrorForm || shader->m_ParsedForm == nullptr)
            continue;
        const int remaining = g_Forms->RemoveUnsupportedSubShaders(*shader->m_ParsedForm);
        // The pass may have belonged to a subshader just removed, so it is looked up again in what
        // is left.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->m_ShadowCasterPass =
                g_Forms->FindShadowCasterPass(*shader->m_ParsedForm, shader->m_ShadowCasterPassIndex);
        if (remaining == 0)
            switches.push_back(id);
    }
    revalidations.clear_dealloc();
    for (int32_t id : switches)
    {
        Shader* shader = PPtr<Shader>(id).Get();
        if (shader == nullptr || shader->m_ParsedForm == g_ErrorForm)
            continue;
        shader->DestroyParsedForm();
        shader->m_ParsedForm = g_ErrorForm;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterPassIndex = 0;
    }
    switches.clear_dealloc();
    // Once for the whole batch; the early return above skips it when nothing was queued.
    ClearAllMaterialPassCaches();
}
