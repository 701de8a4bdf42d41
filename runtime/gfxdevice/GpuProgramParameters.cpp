/*
 * Keeps a GPU program's parameter lists and turns property sheets and built-in values into a byte
 * buffer for it. The Add methods fill the lists and PrepareForUse sorts the value lists by name;
 * PrepareValues then writes the loose values, each constant buffer's values, the textures and the
 * buffers, in that order. PrepareSheetValues writes a reduced buffer from one sheet, and
 * ApplyTextureBindings reads a texture section back. Records name value parameters by list
 * position, so a buffer fits only the lists it was written from.
 */
#include "runtime/gfxdevice/GpuProgramParameters.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"

namespace
{
// The two fallback objects keep the pointers non-null, so GetDefaultTexture and
// GetPropertySheetLookup call through them without a check. The setters put the fallback back when
// given null.
IDefaultTextures g_NoDefaultTextures;
IDefaultTextures* g_DefaultTextures = &g_NoDefaultTextures;
IPropertySheetLookups g_NoPropertySheetLookups;
IPropertySheetLookups* g_PropertySheetLookups = &g_NoPropertySheetLookups;

// Keeps the list sorted and free of duplicates, which the binary search relies on. Adding 20 to
// {10, 30} finds the position of 30 and gives {10, 20, 30}; adding 20 again changes nothing.
// Built-in names are left out.
void AddUsedName(dynamic_array<int32_t>* usedNames, int32_t id)
{
    if (usedNames == nullptr || FastPropertyName::IsBuiltin(id))
        return;
    int32_t* position = std::lower_bound(usedNames->begin(), usedNames->end(), id);
    if (position != usedNames->end() && *position == id)
        return;
    usedNames->insert(position, id);
}

int32_t RegisterName(const char* name, dynamic_array<int32_t>* usedNames)
{
    int32_t id = FastPropertyName::kNotInitialized;
    FastPropertyName::Init(id, name);
    AddUsedName(usedNames, id);
    return id;
}

void AppendBytes(dynamic_array<uint8_t>& out, const void* bytes, size_t size)
{
    // The old size is where the new bytes go. data() is read only after the resize, because
    // growing may move the storage.
    uint64_t at = out.size();
    out.resize_uninitialized(at + size, true);
    std::memcpy(out.data() + at, bytes, size);
}

void AppendWord(dynamic_array<uint8_t>& out, uint32_t word)
{
    AppendBytes(out, &word, sizeof(word));
}

// The three places a value can come from, in the order they are searched.
struct PropertySources
{
    const ShaderPropertyLookup* local;
    const ShaderPropertyLookup* global;
    const BuiltinShaderParamValues* builtins; // null: sheets only
};

// Runs find on the sheets and reports which one had the name. find writes the entry's index
// straight into source.index, so a failed try may leave something there; a missing result
// therefore gets 0xFFFFFFFF instead.
template <class Find> ShaderPropertySource SearchSheets(const PropertySources& sources, Find find)
{
    ShaderPropertySource source;
    source.kind =
        SearchPropertySheets(sources.local, sources.global,
                             [&](const ShaderPropertyLookup& sheet) { return find(sheet, source.index); });
    if (source.kind == kPropertySourceMissing)
        source.index = 0xFFFFFFFFu;
    return source;
}

ShaderPropertySource LookupVector(const PropertySources& sources, int32_t name, Vector4f& value)
{
    value = Vector4f();
    // Without the device's state (a sheet applied on its own) a built-in name
    // is one more sheet value: the draw loops set per-renderer built-ins such
    // as the lightmap scale-offsets that way.
    if (FastPropertyName::IsBuiltinVector(name) && sources.builtins != nullptr)
    {
        int index = FastPropertyName::BuiltinIndex(name);
        // A built-in index past the device's table returns a default source without trying the
        // sheets, and value keeps the default set above.
        if (index >= kBuiltinVectorCount)
            return ShaderPropertySource();
        value = sources.builtins->vectors[index];
        return ShaderPropertySource{uint32_t(index), kPropertySourceBuiltin};
    }
    return SearchSheets(sources, [&](const ShaderPropertyLookup& sheet, uint32_t& index)
                        { return sheet.FindVector(name, value, index); });
}

// Reads a single float. A parameter with one column may still name a built-in vector; it then gets
// that vector's x component together with the vector's source, so a patch refers to the place the
// vector came from.
ShaderPropertySource LookupFloat(const PropertySources& sources, int32_t name, float& value)
{
    value = 0.0f;
    if (FastPropertyName::IsBuiltinVector(name))
    {
        // Built-in vectors are held as vectors, in the sheets as well.
        Vector4f vector;
        ShaderPropertySource source = LookupVector(sources, name, vector);
        value = vector.x;
        return source;
    }
    return SearchSheets(sources, [&](const ShaderPropertyLookup& sheet, uint32_t& index)
                        { return sheet.FindFloat(name, value, index); });
}

// Finds a matrix in the built-in state or the sheets and falls back to identity. The fallback is
// assigned a second time after a failed search, so nothing a find call wrote into value can
// remain.
ShaderPropertySource LookupMatrix(const PropertySources& sources, int32_t name, Matrix4x4f& value)
{
    value = Matrix4x4f::identity;
    if (FastPropertyName::IsBuiltinMatrix(name) && sources.builtins != nullptr)
    {
        int index = FastPropertyName::BuiltinIndex(name);
        if (index >= kBuiltinMatrixCount)
            return ShaderPropertySource();
        value = sources.builtins->matrices[index];
        return ShaderPropertySource{uint32_t(index), kPropertySourceBuiltin};
    }
    ShaderPropertySource source =
        SearchSheets(sources, [&](const ShaderPropertyLookup& sheet, uint32_t& index)
                     { return sheet.FindMatrix(name, value, index); });
    if (source.kind == kPropertySourceMissing)
        value = Matrix4x4f::identity;
    return source;
}

bool DimensionFits(int32_t wanted, int32_t held)
{
    return wanted == kTexDimAny || wanted == held;
}

// Finds a texture whose dimension suits the parameter. With the device's state at hand, a built-in
// name is decided by that state alone: a wrong dimension there returns at once and the sheets are
// not asked.
ShaderPropertySource LookupTexture(const PropertySources& sources, int32_t name, int32_t dimension,
                                   TextureID& texture)
{
    texture = 0;
    if (FastPropertyName::IsBuiltinTexture(name) && sources.builtins != nullptr)
    {
        int index = FastPropertyName::BuiltinIndex(name);
        if (index >= kBuiltinTextureCount ||
            !DimensionFits(dimension, sources.builtins->textures[index].dimension))
            return ShaderPropertySource();
        texture = sources.builtins->textures[index].texture;
        return ShaderPropertySource{uint32_t(index), kPropertySourceBuiltin};
    }
    // The dimension test is part of the find, so a sheet holding the name with another dimension
    // counts as not holding it at all.
    ShaderPropertySource source = SearchSheets(sources,
                                               [&](const ShaderPropertyLookup& sheet, uint32_t& index)
                                               {
                                                   int32_t held = kTexDimNone;
                                                   return sheet.FindTexture(name, texture, held, index) &&
                                                          DimensionFits(dimension, held);
                                               });
    // A texture of another dimension is no texture for this parameter.
    if (source.kind == kPropertySourceMissing)
        texture = 0;
    return source;
}

void AddPatch(dynamic_array<GpuProgramValuePatch>& list, const ShaderPropertySource& source, int32_t name,
              uint64_t offset, uint32_t textureIndex = 0, uint32_t samplerIndex = 0)
{
    list.push_back(GpuProgramValuePatch{source.index, uint32_t(name), offset, textureIndex, samplerIndex});
}

// A value from the local sheet is final and needs no patch. One from the global sheet or the
// built-in state can differ when the buffer is used again, and a missing one can turn up later, so
// those are noted. Without a patch record, or without a name to look up again, there is nothing to
// note.
bool WantsPatch(const GpuProgramValuePatches* patches, const ShaderPropertySource& source, int32_t name)
{
    return patches != nullptr && source.kind != kPropertySourceLocal &&
           name != FastPropertyName::kNotInitialized;
}
} // namespace

void SetPropertySheetLookups(IPropertySheetLookups* lookups)
{
    g_PropertySheetLookups = lookups != nullptr ? lookups : &g_NoPropertySheetLookups;
}

const ShaderPropertyLookup* GetPropertySheetLookup(const ShaderPropertySheet& sheet)
{
    return g_PropertySheetLookups->GetLookup(sheet);
}

void SetDefaultTextures(IDefaultTextures* textures)
{
    g_DefaultTextures = textures != nullptr ? textures : &g_NoDefaultTextures;
}

TextureID GetDefaultTexture(int32_t dimension)
{
    return g_DefaultTextures->GetDefaultTexture(dimension);
}

// Copies the word out bytewise, since a position in the buffer need not be aligned for a uint32_t.
// On failure word keeps its old value.
bool ValueBufferReader::ReadWord(uint32_t& word)
{
    const uint8_t* bytes = Take(sizeof(word));
    if (bytes == nullptr)
        return false;
    std::memcpy(&word, bytes, sizeof(word));
    return true;
}

// Hands out the next size bytes in place and steps past them. A failure sticks: with 6 bytes left,
// Take(8) returns null, and a following Take(4) does too, although 4 bytes would fit, so a caller
// cannot go on reading out of step. A null end means the reading is not bounded.
const uint8_t* ValueBufferReader::Take(size_t size)
{
    if (m_Failed || (m_End != nullptr && size_t(m_End - m_Position) < size))
    {
        m_Failed = true;
        return nullptr;
    }
    const uint8_t* bytes = m_Position;
    m_Position += size;
    return bytes;
}

GpuProgramParameters::GpuProgramParameters() = default;

// Maps a constant buffer index to its value list: negative means the loose values, and an index
// without a buffer gives null. The pointer leads into m_ConstantBuffers, so it must not be kept
// across AddConstantBuffer.
dynamic_array<ValueParameter>* GpuProgramParameters::ListFor(int constantBufferIndex)
{
    if (constantBufferIndex < 0)
        return &m_Values;
    if (uint64_t(constantBufferIndex) >= m_ConstantBuffers.size())
        return nullptr;
    return &m_ConstantBuffers[constantBufferIndex].values;
}

void GpuProgramParameters::AddValueParameter(const char* name, int location, int type, int columns,
                                             int constantBufferIndex, dynamic_array<int32_t>* usedNames)
{
    // The constant buffer has to be added before its parameters. Otherwise the parameter is
    // dropped here, before its name is registered, so it leaves no trace in usedNames either.
    dynamic_array<ValueParameter>* list = ListFor(constantBufferIndex);
    if (list == nullptr)
        return;
    int32_t id = RegisterName(name, usedNames);
    list->push_back(ValueParameter{id, location, 1, type, 1, uint8_t(columns), 0});
    m_State = kStateDirty;
    NoteEdit();
}

void GpuProgramParameters::AddMatrixParameter(const char* name, int location, int rows, int columns,
                                              int constantBufferIndex, dynamic_array<int32_t>* usedNames)
{
    int builtin = -1;
    // Per-object matrices known by name go into a fixed record instead of a list. The value
    // sections written by PrepareValues therefore do not carry them, and their names are not added
    // to usedNames. Adding the same matrix again overwrites its record.
    if (FindBuiltinPerObjectMatrix(name, &builtin))
    {
        BuiltinMatrixParameter& record = m_BuiltinMatrices[builtin];
        record.location = location;
        record.rows = int16_t(rows);
        record.columns = int16_t(columns);
        // Key 0 stays for a matrix outside any constant buffer; inside one, the key is made from
        // the buffer's name and size.
        record.key = 0;
        if (constantBufferIndex >= 0 && uint64_t(constantBufferIndex) < m_ConstantBuffers.size())
        {
            const ConstantBufferParameter& buffer = m_ConstantBuffers[constantBufferIndex];
            record.key = MakeConstantBufferKey(buffer.name, buffer.size);
        }
        m_State = kStateDirty;
        NoteEdit();
        return;
    }
    dynamic_array<ValueParameter>* list = ListFor(constantBufferIndex);
    if (list == nullptr)
        return;
    int32_t id = RegisterName(name, usedNames);
    list->push_back(ValueParameter{id, location, 1, kShaderParamFloat, uint8_t(rows), uint8_t(columns), 1});
    m_State = kStateDirty;
    NoteEdit();
}

void GpuProgramParameters::AddTextureParameter(const char* name, int index, int samplerIndex, int dimension,
                                               dynamic_array<int32_t>* usedNames)
{
    int32_t id = RegisterName(name, usedNames);
    m_Textures.push_back(TextureParameter{id, index, samplerIndex, dimension});
    m_State = kStateDirty;
    NoteEdit();
}

// Adds a buffer in one of two layouts. On the OpenGL ES and desktop core renderers the position in
// m_Buffers is the binding itself; elsewhere the entries simply follow the order of the calls and
// carry the binding in the entry.
void GpuProgramParameters::AddBufferParameter(int index, const char* name, dynamic_array<int32_t>* usedNames,
                                              int counterBinding, int counterOffset)
{
    GfxDevice* device = GetRealGfxDevice();
    bool byBinding = device != nullptr && IsGLESRenderer(device->GetRenderer());
    // A list indexed by binding has no place for a buffer without one.
    if (byBinding && index < 0)
        return;
    int32_t id = RegisterName(name, usedNames);
    BufferParameter parameter{id, index, counterBinding, counterOffset};
    if (!byBinding)
    {
        m_Buffers.push_back(parameter);
        return;
    }
    // Fills the gap up to the binding with nameless entries. If the first buffer has index 2,
    // entries 0 and 1 stay fillers and entry 2 becomes the parameter. A second buffer with the
    // same index replaces the first.
    while (m_Buffers.size() <= uint64_t(index))
        m_Buffers.push_back(BufferParameter{-1, 0, -1, -1});
    m_Buffers[index] = parameter;
}

void GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex)
{
    int32_t id = FastPropertyName::kNotInitialized;
    FastPropertyName::Init(id, name);
    // The position this entry gets is the constantBufferIndex that later AddValueParameter and
    // AddMatrixParameter calls pass.
    ConstantBufferParameter& buffer = m_ConstantBuffers.emplace_back();
    buffer.name = id;
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    m_State = kStateDirty;
    NoteEdit();
}

void GpuProgramParameters::AddImageParameter(const char* name, int unit)
{
    int32_t id = FastPropertyName::kNotInitialized;
    FastPropertyName::Init(id, name);
    m_Images.push_back(ImageParameter{id, unit});
    m_State = kStateDirty;
    NoteEdit();
}

std::atomic<uint64_t> GpuProgramParameters::s_Edits{0};

// Sorts each value list by name and builds one search index over all of them for FindValue.
// Sorting changes the positions that value records refer to, so buffers written before a change to
// the lists no longer match afterwards.
void GpuProgramParameters::PrepareForUse()
{
    m_NameKeys.clear_dealloc();
    auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
    auto appendKeys = [this](const dynamic_array<ValueParameter>& list, uint32_t listIndex)
    {
        // A key packs the name into the low 32 bits, the list into the next 16 and the position
        // into the top 16: name 7 at position 2 of constant buffer 1 gives 0x0002000100000007.
        // Each list must be sorted before its keys are made, because they store final positions,
        // and positions must fit 16 bits.
        for (uint64_t position = 0; position < list.size(); ++position)
            m_NameKeys.push_back(uint64_t(uint32_t(list[position].name)) |
                                 (uint64_t(listIndex & 0xFFFF) << 32) | (uint64_t(position) << 48));
    };
    std::sort(m_Values.begin(), m_Values.end(), byName);
    appendKeys(m_Values, kValuesListIndex);
    for (uint64_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        dynamic_array<ValueParameter>& list = m_ConstantBuffers[i].values;
        std::sort(list.begin(), list.end(), byName);
        appendKeys(list, uint32_t(i));
    }
    // Compares only the name, as a signed number, exactly as FindValue searches. Keys of one name
    // in several lists end up side by side in no fixed order.
    std::sort(m_NameKeys.begin(), m_NameKeys.end(),
              [](uint64_t a, uint64_t b) { return int32_t(uint32_t(a)) < int32_t(uint32_t(b)); });
    // fetch_add returns the old count, so the first preparation gets serial 1. The counter is
    // shared by all objects, which makes a serial stand for one preparation of one object; relaxed
    // order is enough for that.
    static std::atomic<uint64_t> preparations{0};
    m_PreparedSerial = preparations.fetch_add(1, std::memory_order_relaxed) + 1;
    m_State = kStateReady;
    NoteEdit();
}

// Binary search over the keys, then unpacks list and position. It does not prepare the object
// itself, so parameters added since the last PrepareForUse are not found. If several lists hold
// the name, just one of the entries is returned, and the pointer lasts only until the lists
// change.
const ValueParameter* GpuProgramParameters::FindValue(int32_t name) const
{
    const uint64_t* found =
        std::lower_bound(m_NameKeys.begin(), m_NameKeys.end(), name,
                         [](uint64_t key, int32_t wanted) { return int32_t(uint32_t(key)) < wanted; });
    if (found == m_NameKeys.end() || int32_t(uint32_t(*found)) != name)
        return nullptr;
    uint32_t listIndex = uint32_t(*found >> 32) & 0xFFFF;
    uint64_t position = *found >> 48;
    const dynamic_array<ValueParameter>& list =
        listIndex == kValuesListIndex ? m_Values : m_ConstantBuffers[listIndex].values;
    return &list[position];
}

// Writes one section: for each parameter its list position and its value, then the terminator,
// which is written for an empty list as well. With sheetOnly, parameters the sheets do not hold
// are left out; otherwise they are written with their fallback value.
void GpuProgramParameters::WriteValueSection(const dynamic_array<ValueParameter>& list,
                                             const ShaderPropertyLookup* local,
                                             const ShaderPropertyLookup* global,
                                             const BuiltinShaderParamValues* builtins,
                                             dynamic_array<uint8_t>& out, uint64_t patchBase,
                                             GpuProgramValuePatches* patches, bool sheetOnly) const
{
    PropertySources sources{local, global, builtins};
    for (uint64_t i = 0; i < list.size(); ++i)
    {
        const ValueParameter& parameter = list[i];
        // The value's offset once its index word is written.
        uint64_t offset = patchBase + out.size() + sizeof(uint32_t);
        // A record carries no length, so whoever reads it must derive the size from the parameter
        // by this same choice: 4 + 64 bytes for a matrix or an array, 4 + 16 for a float or a
        // vector.
        if (parameter.isMatrix != 0 || parameter.arraySize > 1)
        {
            Matrix4x4f matrix;
            ShaderPropertySource source = LookupMatrix(sources, parameter.name, matrix);
            if (sheetOnly && source.kind == kPropertySourceMissing)
                continue;
            AppendWord(out, uint32_t(i));
            AppendBytes(out, matrix.GetPtr(), sizeof(float) * 16);
            if (WantsPatch(patches, source, parameter.name))
                AddPatch(patches->matrices, source, parameter.name, offset);
        }
        else if (parameter.columns == 1)
        {
            // A lone float is padded with zeros to four, so it takes as much room as a vector.
            float value[4] = {};
            ShaderPropertySource source = LookupFloat(sources, parameter.name, value[0]);
            if (sheetOnly && source.kind == kPropertySourceMissing)
                continue;
            AppendWord(out, uint32_t(i));
            AppendBytes(out, value, sizeof(value));
            if (WantsPatch(patches, source, parameter.name))
                AddPatch(patches->floats, source, parameter.name, offset);
        }
        else
        {
            Vector4f value;
            ShaderPropertySource source = LookupVector(sources, parameter.name, value);
            if (sheetOnly && source.kind == kPropertySourceMissing)
                continue;
            AppendWord(out, uint32_t(i));
            AppendBytes(out, &value, sizeof(value));
            if (WantsPatch(patches, source, parameter.name))
                AddPatch(patches->vectors, source, parameter.name, offset);
        }
    }
    AppendWord(out, kValueBufferTerminator);
}

// Writes the complete buffer for a draw: value sections, texture section, buffer section. Missing
// values get fallbacks, so the layout depends on the lists alone, and a patch can overwrite a
// value in place at its recorded offset.
void GpuProgramParameters::PrepareValues(const ShaderPropertyLookup* local,
                                         const ShaderPropertyLookup* global,
                                         const BuiltinShaderParamValues& builtins,
                                         dynamic_array<uint8_t>& out, uint64_t patchBase,
                                         GpuProgramValuePatches* patches, bool* textureMissing) const
{
    const_cast<GpuProgramParameters*>(this)->PrepareForUseIfDirty();
    // Offsets are positions inside this buffer, which may follow others in out.
    uint64_t base = patchBase - out.size();
    // base may wrap below zero, and adding out.size() wraps it back. With 100 bytes already in out
    // and patchBase 0, the first index word sits at offset 0 and its value at 4.
    WriteValueSection(m_Values, local, global, &builtins, out, base, patches, false);
    for (const ConstantBufferParameter& buffer : m_ConstantBuffers)
        WriteValueSection(buffer.values, local, global, &builtins, out, base, patches, false);

    PropertySources sources{local, global, &builtins};
    bool missing = false;
    // Holds the place of the texture count, which is filled in after the loop. Its position is
    // kept as an offset, not a pointer, because out grows in between.
    AppendWord(out, 0);
    uint64_t countAt = out.size() - sizeof(uint32_t);
    for (uint64_t i = 0; i < m_Textures.size(); ++i)
    {
        const TextureParameter& parameter = m_Textures[i];
        TextureID texture = 0;
        ShaderPropertySource source = LookupTexture(sources, parameter.name, parameter.dimension, texture);
        // A texture record has no index word in front, so the offset is that of the binding
        // itself. The patch also takes the texture and sampler index, the other two parts of the
        // binding.
        uint64_t offset = base + out.size();
        if (source.kind == kPropertySourceMissing)
            missing = true;
        else if (WantsPatch(patches, source, parameter.name))
            AddPatch(patches->textures, source, parameter.name, offset, uint32_t(parameter.index),
                     uint32_t(parameter.samplerIndex));
        // Covers both a missing texture and one that was found but is 0; only the first sets
        // missing.
        if (texture == 0)
            texture = GetDefaultTexture(parameter.dimension);
        TextureBinding binding{parameter.index, parameter.samplerIndex, texture};
        AppendBytes(out, &binding, sizeof(binding));
    }
    uint32_t count = uint32_t(m_Textures.size());
    std::memcpy(out.data() + countAt, &count, sizeof(count));
    // Reported only when patches are recorded; without them the caller gets false even if a
    // texture was missing.
    if (textureMissing != nullptr)
        *textureMissing = patches != nullptr && missing;

    for (uint64_t j = 0; j < m_Buffers.size(); ++j)
    {
        const BufferParameter& parameter = m_Buffers[j];
        uint32_t value = 0;
        ShaderPropertySource source;
        // Fillers from AddBufferParameter have no name to search for. They are still written, with
        // value 0, so every entry of m_Buffers has its record of two words.
        if (parameter.name != FastPropertyName::kNotInitialized)
            source = SearchSheets(sources, [&](const ShaderPropertyLookup& sheet, uint32_t& index)
                                  { return sheet.FindBuffer(parameter.name, value, index); });
        if (source.kind == kPropertySourceMissing)
            value = 0;
        uint64_t offset = base + out.size() + sizeof(uint32_t);
        AppendWord(out, uint32_t(j));
        AppendWord(out, value);
        if (WantsPatch(patches, source, parameter.name))
            AddPatch(patches->buffers, source, parameter.name, offset);
    }
    AppendWord(out, kValueBufferTerminator);
}

// Writes only what this one sheet holds. With no built-in state passed, built-in names are looked
// up in the sheet like others. The buffer parameters are not written: the last terminator closes
// an empty buffer section, which keeps the section order of PrepareValues.
void GpuProgramParameters::PrepareSheetValues(const ShaderPropertyLookup& sheet,
                                              dynamic_array<uint8_t>& out) const
{
    const_cast<GpuProgramParameters*>(this)->PrepareForUseIfDirty();
    WriteValueSection(m_Values, &sheet, nullptr, nullptr, out, 0, nullptr, true);
    for (const ConstantBufferParameter& buffer : m_ConstantBuffers)
        WriteValueSection(buffer.values, &sheet, nullptr, nullptr, out, 0, nullptr, true);

    PropertySources sources{&sheet, nullptr, nullptr};
    AppendWord(out, 0);
    uint64_t countAt = out.size() - sizeof(uint32_t);
    uint32_t count = 0;
    for (const TextureParameter& parameter : m_Textures)
    {
        TextureID texture = 0;
        ShaderPropertySource source = LookupTexture(sources, parameter.name, parameter.dimension, texture);
        // No default texture is put in here, unlike in PrepareValues: a texture the sheet lacks,
        // or holds as 0, is left out. The count is therefore known only after the loop.
        if (source.kind == kPropertySourceMissing || texture == 0)
            continue;
        TextureBinding binding{parameter.index, parameter.samplerIndex, texture};
        AppendBytes(out, &binding, sizeof(binding));
        ++count;
    }
    std::memcpy(out.data() + countAt, &count, sizeof(count));
    AppendWord(out, kValueBufferTerminator);
}

// Reads a texture section as written above and sets all its textures with one call. Returns the
// position after the section, or null if the buffer ends too early, in which case no texture has
// been set. An empty section makes no device call but still moves past the count.
const uint8_t* ApplyTextureBindings(const uint8_t* position, const uint8_t* end, GfxDevice& device,
                                    ShaderStage stage)
{
    ValueBufferReader reader(position, end);
    uint32_t count = 0;
    if (!reader.ReadWord(count))
        return nullptr;
    // Taken as one block, so the whole list is checked against end before any binding is used. The
    // bindings are passed on in place, and the buffer has to stay valid during the SetTextures
    // call.
    const uint8_t* bindings = reader.Take(size_t(count) * sizeof(TextureBinding));
    if (bindings == nullptr)
        return nullptr;
    if (count != 0)
        device.SetTextures(stage, int(count), reinterpret_cast<const TextureBinding*>(bindings));
    return reader.Position();
}
