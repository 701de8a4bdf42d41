/*
 * Maps GL entry point names to slots of the function table and reads or writes a slot by its
 * index. The name and offset arrays expand from one macro list, so an index means the same member
 * in both. The alias list adds further names, each with the rule, extension and level range under
 * which it may fill a slot. Its order matters: once an earlier name has filled a slot, later
 * entries with kIfEmpty or kIfExtension leave it alone. Name lookup searches the slots' own names
 * first and the aliases second.
 */
#include "runtime/gfxdevice/gles/EntryPointsGLES.h"

#include <cstring>
#include <iterator>

#include "runtime/gfxdevice/gles/EntryPointAliasesGLES.h"

namespace
{
// The position in this array is the slot number. Adding, removing or moving an entry point is done
// in the macro list, which keeps this array and kSlotOffsets in step.
const char* const kSlotNames[kEntryPointSlotCountGLES] = {
#define TAVRO_GLES_SLOT_NAME(name, result, parameters) #name,
    TAVRO_GLES_ALL_ENTRY_POINTS(TAVRO_GLES_SLOT_NAME)
#undef TAVRO_GLES_SLOT_NAME
};

// Byte offset of each slot's function pointer inside EntryPointsGLES. It lets GetSlot and SetSlot
// reach a member by number, although the members have different function pointer types.
const size_t kSlotOffsets[kEntryPointSlotCountGLES] = {
#define TAVRO_GLES_SLOT_OFFSET(name, result, parameters) offsetof(EntryPointsGLES, name),
    TAVRO_GLES_ALL_ENTRY_POINTS(TAVRO_GLES_SLOT_OFFSET)
#undef TAVRO_GLES_SLOT_OFFSET
};

using Rule = EntryPointAliasGLES::Rule;
// Together with kTopLevel this makes a range that does not restrict the level: 0 to 99 takes in
// the ES levels 1 to 4 as well as the desktop levels 6 to 13 used by the debug entries.
constexpr int kAnyLevel = 0;
constexpr int kTopLevel = 99;

// The loader's steps after the named slots, in order.
const EntryPointAliasGLES kAliases[] = {
    // Patch parameters.
    {kSlot_glPatchParameteri, "glPatchParameteri", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPatchParameteri, "glPatchParameteriOES", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPatchParameteri, "glPatchParameteriEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPatchParameterfv, "glPatchParameterfv", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPatchParameterfv, "glPatchParameterfvOES", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPatchParameterfv, "glPatchParameterfvEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    // Buffer storage.
    {kSlot_glBufferStorage, "glBufferStorage", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glBufferStorage, "glBufferStorageEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    // Multisampling: the EXT storage wins over the core name.
    {kSlot_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT", Rule::kReplaceWhenFound,
     nullptr, kAnyLevel, kTopLevel},
    {kSlot_glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleEXT", Rule::kIfEmpty,
     nullptr, kAnyLevel, kTopLevel},
    {kSlot_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG", Rule::kIfEmpty, nullptr,
     kAnyLevel, kTopLevel},
    {kSlot_glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleIMG", Rule::kIfEmpty,
     nullptr, kAnyLevel, kTopLevel},
    {kSlot_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE", Rule::kIfEmpty, nullptr,
     kAnyLevel, kTopLevel},
    {kSlot_glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE", Rule::kIfEmpty,
     nullptr, kAnyLevel, kTopLevel},
    {kSlot_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV", Rule::kIfEmpty, nullptr,
     kAnyLevel, kTopLevel},
    // Debug entry points: KHR names on ES levels, core names on desktop ones.
    {kSlot_glDebugMessageControl, "glDebugMessageControlKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glDebugMessageCallback, "glDebugMessageCallbackKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glDebugMessageInsert, "glDebugMessageInsertKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glObjectLabel, "glObjectLabelKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glGetObjectLabel, "glGetObjectLabelKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glPushDebugGroup, "glPushDebugGroupKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glPopDebugGroup, "glPopDebugGroupKHR", Rule::kIfEmpty, nullptr, 1, 4},
    {kSlot_glDebugMessageControl, "glDebugMessageControl", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glDebugMessageCallback, "glDebugMessageCallback", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glDebugMessageInsert, "glDebugMessageInsert", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glObjectLabel, "glObjectLabel", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glGetObjectLabel, "glGetObjectLabel", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glPushDebugGroup, "glPushDebugGroup", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glPopDebugGroup, "glPopDebugGroup", Rule::kIfEmpty, nullptr, 6, 13},
    {kSlot_glDebugMessageControl, "glDebugMessageControlARB", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glDebugMessageCallback, "glDebugMessageCallbackARB", Rule::kIfEmpty, nullptr, kAnyLevel,
     kTopLevel},
    {kSlot_glDebugMessageInsert, "glDebugMessageInsertARB", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPushGroupMarkerEXT, "glPushGroupMarkerEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glPopGroupMarkerEXT, "glPopGroupMarkerEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glLabelObjectEXT, "glLabelObjectEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glGetObjectLabelEXT, "glGetObjectLabelEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    // Queries.
    {kSlot_glGenQueries, "glGenQueriesEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glDeleteQueries, "glDeleteQueriesEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glBeginQuery, "glBeginQueryEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glEndQuery, "glEndQueryEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glQueryCounter, "glQueryCounterEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glGetQueryObjectui64v, "glGetQueryObjectui64vEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glGetQueryObjectuiv, "glGetQueryObjectuivEXT", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glQueryCounter, "glQueryCounterNV", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    {kSlot_glGetQueryObjectui64v, "glGetQueryObjectui64vNV", Rule::kIfEmpty, nullptr, kAnyLevel, kTopLevel},
    // Fall-backs keyed by a reported extension.
    {kSlot_glTexImage3D, "glTexImage3DOES", Rule::kIfExtension, "GL_OES_texture_3D", kAnyLevel, kTopLevel},
    {kSlot_glTexSubImage3D, "glTexSubImage3DOES", Rule::kIfExtension, "GL_OES_texture_3D", kAnyLevel,
     kTopLevel},
    {kSlot_glBindVertexArray, "glBindVertexArrayOES", Rule::kIfExtension, "GL_OES_vertex_array_object",
     kAnyLevel, kTopLevel},
    {kSlot_glDeleteVertexArrays, "glDeleteVertexArraysOES", Rule::kIfExtension, "GL_OES_vertex_array_object",
     kAnyLevel, kTopLevel},
    {kSlot_glGenVertexArrays, "glGenVertexArraysOES", Rule::kIfExtension, "GL_OES_vertex_array_object",
     kAnyLevel, kTopLevel},
    {kSlot_glGenQueries, "glGenQueriesEXT", Rule::kIfExtension, "GL_EXT_disjoint_timer_query", kAnyLevel,
     kTopLevel},
    {kSlot_glDrawBuffers, "glDrawBuffersEXT", Rule::kIfExtension, "GL_EXT_draw_buffers", kAnyLevel,
     kTopLevel},
    {kSlot_glDrawBuffers, "glDrawBuffersNV", Rule::kIfExtension, "GL_NV_draw_buffers", kAnyLevel, kTopLevel},
    {kSlot_glReadBuffer, "glReadBufferNV", Rule::kIfExtension, "GL_NV_read_buffer", kAnyLevel, kTopLevel},
    {kSlot_glBlitFramebuffer, "glBlitFramebufferNV", Rule::kIfExtension, "GL_NV_framebuffer_blit", kAnyLevel,
     kTopLevel},
    {kSlot_glInvalidateFramebuffer, "glDiscardFramebufferEXT", Rule::kIfExtension,
     "GL_EXT_discard_framebuffer", kAnyLevel, kTopLevel},
    {kSlot_glMapBufferRange, "glMapBufferRangeEXT", Rule::kIfExtension, "GL_EXT_map_buffer_range", kAnyLevel,
     kTopLevel},
    {kSlot_glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT", Rule::kIfExtension,
     "GL_EXT_map_buffer_range", kAnyLevel, kTopLevel},
    {kSlot_glUnmapBuffer, "glUnmapBufferOES", Rule::kIfExtension, "GL_EXT_map_buffer_range", kAnyLevel,
     kTopLevel},
    {kSlot_glUnmapBuffer, "glUnmapBufferEXT", Rule::kIfExtension, "GL_EXT_map_buffer_range", kAnyLevel,
     kTopLevel},
    {kSlot_glGetProgramBinary, "glGetProgramBinaryOES", Rule::kIfExtension, "GL_OES_get_program_binary",
     kAnyLevel, kTopLevel},
    {kSlot_glProgramBinary, "glProgramBinaryOES", Rule::kIfExtension, "GL_OES_get_program_binary", kAnyLevel,
     kTopLevel},
    {kSlot_glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES", Rule::kIfExtension,
     "GL_OES_draw_elements_base_vertex", kAnyLevel, kTopLevel},
    {kSlot_glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES", Rule::kIfExtension,
     "GL_OES_draw_elements_base_vertex", kAnyLevel, kTopLevel},
    {kSlot_glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT", Rule::kIfExtension,
     "GL_EXT_draw_elements_base_vertex", kAnyLevel, kTopLevel},
    {kSlot_glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT", Rule::kIfExtension,
     "GL_EXT_draw_elements_base_vertex", kAnyLevel, kTopLevel},
    {kSlot_glTexPageCommitment, "glTexPageCommitmentARB", Rule::kIfExtension, "GL_ARB_sparse_texture",
     kAnyLevel, kTopLevel},
    {kSlot_glTexPageCommitment, "glTexPageCommitmentEXT", Rule::kIfExtension, "GL_EXT_sparse_texture",
     kAnyLevel, kTopLevel},
    {kSlot_glTexStorage2D, "glTexStorage2DEXT", Rule::kIfExtension, "GL_EXT_texture_storage", kAnyLevel,
     kTopLevel},
    {kSlot_glTexStorage3D, "glTexStorage3DEXT", Rule::kIfExtension, "GL_EXT_texture_storage", kAnyLevel,
     kTopLevel},
    {kSlot_glBlendBarrier, "glBlendBarrierKHR", Rule::kIfExtension, "GL_KHR_blend_equation_advanced",
     kAnyLevel, kTopLevel},
    {kSlot_glBlendBarrier, "glBlendBarrierNV", Rule::kIfExtension, "GL_NV_blend_equation_advanced", kAnyLevel,
     kTopLevel},
};
} // namespace

// Returns the function pointer of a slot as a plain address. Null stands both for an empty slot
// and for a number outside the table, so a caller that must tell them apart has to check the range
// itself.
void* EntryPointsGLES::GetSlot(int slot) const
{
    if (slot < 0 || slot >= kEntryPointSlotCountGLES)
        return nullptr;
    void* address;
    // The bytes are copied because reading a typed function pointer through a void pointer lvalue
    // would break the aliasing rules. This relies on a function pointer being as wide as a void
    // pointer.
    std::memcpy(&address, reinterpret_cast<const char*>(this) + kSlotOffsets[slot], sizeof(address));
    return address;
}

// Overwrites the slot whatever it holds, and a null address empties it. The alias rules are not
// checked here, so a caller that applies kIfEmpty has to look at GetSlot first.
void EntryPointsGLES::SetSlot(int slot, void* address)
{
    // A bad number is dropped without a message, since writing through an offset from beyond the
    // array would hit unrelated memory.
    if (slot < 0 || slot >= kEntryPointSlotCountGLES)
        return;
    std::memcpy(reinterpret_cast<char*>(this) + kSlotOffsets[slot], &address, sizeof(address));
}

const char* GetEntryPointSlotName(int slot)
{
    // A number outside the table gives an empty string rather than null, so the result can go
    // straight into a log line or a string compare.
    return slot >= 0 && slot < kEntryPointSlotCountGLES ? kSlotNames[slot] : "";
}

// Turns a GL name into the slot it belongs to, or -1 for null and for unknown names. Several names
// can lead to one slot: glDrawBuffersEXT and glDrawBuffersNV both give kSlot_glDrawBuffers when no
// named slot bears those names.
int FindEntryPointSlotForName(const char* name)
{
    if (name == nullptr)
        return -1;
    // Stops at the count of named slots, not at the end of the table. A slot beyond that count is
    // found only through the alias list, which for this reason may repeat a slot's own name, as it
    // does for glPatchParameteri.
    for (int slot = 0; slot < kNamedEntryPointSlotCountGLES; ++slot)
    {
        if (std::strcmp(kSlotNames[slot], name) == 0)
            return slot;
    }
    // Rule, extension and levels are ignored: a match tells where the name belongs, not whether it
    // would be loaded on this device. The first entry wins when a name is listed twice. For
    // glGenQueriesEXT this makes no difference, as both of its entries lead to the same slot.
    for (const EntryPointAliasGLES& alias : kAliases)
    {
        if (std::strcmp(alias.name, name) == 0)
            return alias.slot;
    }
    return -1;
}

// Gives a view of the static alias array, so nothing is copied and the caller frees nothing. The
// steps are meant to be applied front to back: glRenderbufferStorageMultisampleEXT replaces what
// the slot holds when it is found, and the IMG, APPLE and NV names after it only fill the slot if
// it is still empty.
std::span<const EntryPointAliasGLES> GetEntryPointAliasesGLES()
{
    return std::span<const EntryPointAliasGLES>(kAliases, std::size(kAliases));
}
