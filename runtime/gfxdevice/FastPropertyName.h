#pragma once

#include <cstdint>

// The identifier of a shader, material or program property name: an integer
// interned once per run, so that sheets, materials and programs compare
// integers instead of strings. The top two bits give the kind, the low 30 bits
// the index:
//   -1                      not initialised
//   0 .. 0x3FFFFFFF         a user name, numbered in order of first registration
//   0x40000000 | i          built-in vector i
//   0x80000000 | i          built-in matrix i
//   0xC0000000 | i          built-in texture i
// Identifiers are valid only within one run.
struct FastPropertyName
{
    static constexpr int32_t kNotInitialized = -1;
    static constexpr uint32_t kBuiltinVectorMask = 0x40000000u;
    static constexpr uint32_t kBuiltinMatrixMask = 0x80000000u;
    static constexpr uint32_t kBuiltinTextureMask = 0xC0000000u;
    static constexpr uint32_t kKindMask = 0xC0000000u;
    static constexpr uint32_t kIndexMask = 0x3FFFFFFFu;
    // Registrations that may arrive before the registry exists held without
    // allocating; more go on the C heap.
    static constexpr int kEarlyQueueCapacity = 500;

    // Registers or looks up name and stores its identifier in id. Before the
    // registry exists (static initialisers of other files) the request is only
    // queued and id keeps its value; name must then stay valid until start-up,
    // so pass a string literal.
    static void Init(int32_t& id, const char* name);
    // The name of an identifier (a built-in's main name, never an alias);
    // "<noninit>" for -1 and for user identifiers never assigned.
    static const char* GetName(int32_t id);
    // CRC-32 of the name cut to its low 28 bits; callers may keep a 4-bit tag of
    // their own in the top bits.
    static uint32_t NameHash(const char* name);
    // The identifier of a registered name whose NameHash is hash (the last one
    // in name order when several share it), else -1. A linear walk: for binding
    // animated properties once, not for per-frame use.
    static void FindByNameHash(int32_t& id, uint32_t hash);

    static bool IsBuiltin(int32_t id) { return id != kNotInitialized && (uint32_t(id) & kKindMask) != 0; }
    static bool IsBuiltinVector(int32_t id) { return (uint32_t(id) & kKindMask) == kBuiltinVectorMask; }
    static bool IsBuiltinMatrix(int32_t id) { return (uint32_t(id) & kKindMask) == kBuiltinMatrixMask; }
    static bool IsBuiltinTexture(int32_t id)
    {
        return id != kNotInitialized && (uint32_t(id) & kKindMask) == kBuiltinTextureMask;
    }
    static int BuiltinIndex(int32_t id) { return int(uint32_t(id) & kIndexMask); }

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(index, name); }
    void SetName(const char* name) { Init(index, name); }
    const char* GetName() const { return GetName(index); }
    bool IsValid() const { return index != kNotInitialized; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    int32_t index = kNotInitialized;
};

// Whether the registry exists (between the static initialisation pass and its
// clean-up).
bool IsPropertyNameRegistryCreated();
