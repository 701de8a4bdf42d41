#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"

class Object;

// The engine's built-in resources (shaders, textures, fonts, meshes, the GUI
// skin and scripts of the built-in resource file), found by class and name.
// The table is filled at graphics initialisation without loading anything;
// each object loads on its first lookup. Main thread.
class BuiltinResourceManager
{
public:
    // One resource: its name (a constant text), its class, where it lives in
    // the built-in resource file and the instance ID it answers to.
    struct Resource
    {
        const char* name;
        int32_t classID;
        int64_t localIdentifier;
        int32_t instanceID;
    };

    // The path the persistent manager maps to the "tavro default resources" file.
    static constexpr const char* kResourcePath = "Library/tavro default resources";

    BuiltinResourceManager();

    // The default table: every row registered, then sorted by (name, class ID).
    void InitializeDefaultResources();
    // Appends a row; answers its instance ID. Sort afterwards.
    int32_t RegisterResource(int64_t localIdentifier, const char* name, int32_t classID);
    void SortResources();

    // The object of exactly that name and class ID, loaded on demand. A name
    // the allow-all switch refuses gives null silently; a missing row, an
    // unloadable object or one of another class gives null and the error
    // "The resource <name> could not be loaded from the resource file!".
    Object* GetResource(int32_t classID, const char* name);
    // The row's instance ID, 0 when no row has exactly that name and class ID.
    int32_t GetResourceInstanceID(int32_t classID, const char* name) const;
    // Destroys every loaded resource object and empties the table; a table
    // filled again loads them afresh from the file.
    void UnloadAllResources();

    const dynamic_array<Resource>& GetResources() const { return m_Resources; }
    // When false, only the six names every build ships may be asked for.
    void SetAllowAll(bool allow) { m_AllowAll = allow; }
    bool GetAllowAll() const { return m_AllowAll; }

private:
    const Resource* Find(int32_t classID, const char* name) const;

    EngineString m_ResourcePath;
    bool m_AllowAll = false;
    dynamic_array<Resource> m_Resources;
};

// The one instance (made by the static initialisation, or on first use).
BuiltinResourceManager& GetBuiltinResourceManager();
void CreateBuiltinResourceManager();
void DestroyBuiltinResourceManager();
// Fills the default table (graphics initialisation).
void InitializeBuiltinResources();
