#pragma once

#include <stddef.h>
#include <stdint.h>

// The procedural-texture kit: a linker that turns packages into linked data
// and an engine that renders outputs from linked data. Every operation answers
// 0 for success and a non-zero status otherwise. Memory the engine hands to its
// caller comes from the allocation callback the caller installed, and each
// rendered output is delivered through the caller's delivery callback.
//
// Nothing here is shared between contexts; one handle is used by one thread
// at a time.

#ifdef __cplusplus
extern "C"
{
#endif

    enum
    {
        PROCTEX_OK = 0,
        PROCTEX_ERROR_ARGUMENT = 1,
        PROCTEX_ERROR_DATA = 2,   // a package or linked data that does not read
        PROCTEX_ERROR_MEMORY = 3, // the allocation callback gave nothing
        PROCTEX_ERROR_STATE = 4,  // a call out of order
        PROCTEX_ERROR_UNKNOWN_UID = 5,
        PROCTEX_ERROR_INDEX = 6, // past the last input
        PROCTEX_ERROR_TYPE = 7,  // a value of another input type
    };

    // What the linker context accepts.
    enum
    {
        PROCTEX_LINKER_VERSION = 0x10001,
        PROCTEX_LINKER_PLATFORM = 27,
        PROCTEX_LINKER_CALLBACK_UID_CHANGED = 4,
    };

    // Kinds of uid change the linker reports.
    enum
    {
        PROCTEX_UID_OUTPUT = 0,
        PROCTEX_UID_INPUT = 1,
    };

    // Input types: one to four floats, one integer, an image, two to four integers.
    enum
    {
        PROCTEX_INPUT_FLOAT1 = 0,
        PROCTEX_INPUT_FLOAT2 = 1,
        PROCTEX_INPUT_FLOAT3 = 2,
        PROCTEX_INPUT_FLOAT4 = 3,
        PROCTEX_INPUT_INTEGER1 = 4,
        PROCTEX_INPUT_IMAGE = 5,
        PROCTEX_INPUT_INTEGER2 = 8,
        PROCTEX_INPUT_INTEGER3 = 9,
        PROCTEX_INPUT_INTEGER4 = 10,
    };

    // Output format codes. The engine renders every output as RGBA bytes (code 0)
    // whatever format was asked at link time.
    enum
    {
        PROCTEX_FORMAT_RGBA = 0,
        PROCTEX_FORMAT_DXT1 = 1,
        PROCTEX_FORMAT_PVRTC4 = 7,
        PROCTEX_FORMAT_ETC1 = 11,
        PROCTEX_FORMAT_DXT5 = 17,
    };

    // Flags of the input and output calls.
    enum
    {
        PROCTEX_OUTPUTS_PUSH = 2,
        PROCTEX_HINT = 0x800, // announce only: an input that will change, outputs that will be asked
    };

    // Modes of output selection.
    enum
    {
        PROCTEX_SELECT_ONE = 1,
        PROCTEX_SELECT_NONE = 2,
    };

    typedef struct proctex_linker_context proctex_linker_context;
    typedef struct proctex_linker_handle proctex_linker_handle;
    typedef struct proctex_context proctex_context;
    typedef struct proctex_handle proctex_handle;

    // One channel of a shuffled output: which channel of which output it takes,
    // and, when levels are used, the range [level minimum, level maximum] that the
    // source's 0..1 maps onto (a minimum above the maximum inverts).
    typedef struct proctex_shuffle_channel
    {
        int32_t sourceUid;
        int32_t sourceChannel; // 0 to 3
        float levelMinimum;
        float levelMaximum;
    } proctex_shuffle_channel;

    // 68 bytes: the four stored channels in storage order, then whether levels apply.
    typedef struct proctex_shuffle_desc
    {
        proctex_shuffle_channel channels[4];
        int32_t levelsUsed;
    } proctex_shuffle_desc;

    // The linker's uid-change callback: kind is PROCTEX_UID_OUTPUT or PROCTEX_UID_INPUT.
    typedef void (*proctex_uid_changed_callback)(proctex_linker_context* context, unsigned kind,
                                                 unsigned oldUid, unsigned newUid);

    int proctex_linker_context_init(proctex_linker_context** context, unsigned version, unsigned platform);
    int proctex_linker_context_set_callback(proctex_linker_context* context, unsigned slot, void* callback);
    int proctex_linker_context_release(proctex_linker_context* context);

    int proctex_linker_handle_init(proctex_linker_handle** handle, proctex_linker_context* context);
    // Adds one instance of every prototype of the package. A uid that an earlier
    // push already uses is replaced by a fresh one, reported through the callback.
    int proctex_linker_handle_push_assembly_memory(proctex_linker_handle* handle, const void* bytes,
                                                   size_t size);
    // A new output made of channels of pushed outputs; newUid receives its uid.
    int proctex_linker_handle_shuffle_output(proctex_linker_handle* handle, unsigned* newUid, unsigned format,
                                             unsigned mipmaps, unsigned mode,
                                             const proctex_shuffle_desc* desc);
    // Fixes an input to a value: it leaves the linked data's input list.
    int proctex_linker_handle_constant_input(proctex_linker_handle* handle, unsigned inputUid,
                                             const int32_t value[4]);
    // PROCTEX_SELECT_NONE deselects everything; PROCTEX_SELECT_ONE selects the
    // shuffled outputs made from the pushed output uid.
    int proctex_linker_handle_select_outputs(proctex_linker_handle* handle, unsigned mode, unsigned uid);
    // The linked data stays the handle's until it is released. With nothing
    // selected it holds the inputs and no output.
    int proctex_linker_handle_link(proctex_linker_handle* handle, const void** data, size_t* size);
    int proctex_linker_handle_release(proctex_linker_handle* handle);

    // One rendered output (16 bytes). The buffer comes from the allocation
    // callback and belongs to the receiver; the mip levels follow each other,
    // largest first. A mipmap count of 0 means the full chain down to 1x1.
    typedef struct proctex_output_result
    {
        void* buffer;
        uint16_t width;
        uint16_t height;
        uint8_t format;
        uint8_t formatFlags;
        uint8_t mipmaps;
        uint8_t pad;
    } proctex_output_result;

    // An image input's pixels (32 bytes): RGBA bytes, row 0 first.
    typedef struct proctex_image_desc
    {
        uint16_t width;
        uint16_t height;
        uint32_t rowBytes;
        uint32_t format; // 0: RGBA bytes
        uint32_t reserved;
        const void* pixels;
        uint64_t reserved2;
    } proctex_image_desc;

    typedef struct proctex_callbacks
    {
        // Null fails the render that asked.
        void* (*allocate)(size_t size, size_t alignment, void* user);
        // Delivers one output of a start; outputUid is its linked uid.
        void (*deliver)(proctex_handle* handle, unsigned outputUid, const proctex_output_result* result,
                        void* user);
        void* user;
    } proctex_callbacks;

    int proctex_context_init(proctex_context** context, const proctex_callbacks* callbacks);
    int proctex_context_release(proctex_context* context);

    // Opens linked data. A size of 0 takes the size the data records; the data
    // must stay alive while the handle does.
    int proctex_handle_init(proctex_handle** handle, proctex_context* context, const void* data, size_t size,
                            void* reserved);
    int proctex_handle_release(proctex_handle* handle);

    typedef struct proctex_input_desc
    {
        uint32_t uid;
        int32_t type;
        const void* defaultValue; // four 32-bit values
    } proctex_input_desc;

    int proctex_handle_get_input_desc(proctex_handle* handle, unsigned index, proctex_input_desc* desc);
    // flags 0 sets the value (four floats, four integers, or an image
    // descriptor); PROCTEX_HINT only announces a change and takes no value.
    // An image descriptor and its pixels are read by the next start only,
    // which forgets them: each start is handed its images again.
    int proctex_handle_set_input(proctex_handle* handle, unsigned flags, unsigned index, int type,
                                 const void* value, void* reserved);
    // Outputs to render at the next start (PROCTEX_OUTPUTS_PUSH), or only
    // announced (with PROCTEX_HINT).
    int proctex_handle_push_outputs(proctex_handle* handle, unsigned flags, const unsigned* uids,
                                    unsigned count, size_t user);
    // Renders every pushed output, delivering each, then forgets the pushes.
    int proctex_handle_start(proctex_handle* handle, unsigned flags);
    // Drops pushes and hints that no start took.
    int proctex_handle_flush(proctex_handle* handle);
    // Records the 112-byte budget; the next start applies it.
    int proctex_handle_set_budget(proctex_handle* handle, unsigned flags, const void* budget, void* reserved,
                                  unsigned reservedCount);

#ifdef __cplusplus
}
#endif
