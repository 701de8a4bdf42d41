#pragma once
// VaultPath and VaultSettings: one save or load's parsed identifier and its
// options. An identifier names a file, folder, preferences key, resources
// asset or web address, optionally followed by "?" and name=value pairs
// joined by "&" ("slot1.txt?tag=hero&encrypt=true").
#include "game/savegame/VaultDefaults.h"

namespace game
{

enum class VaultPathType : int32_t
{
    File = 0,
    Folder = 1,
    Web = 2,
};
PRAVIK_ENUM(VaultPathType);

struct VaultPath
{
    System::String* identifier;
    System::String* rootFolder;
    System::String* directory;
    System::String* fileName;  // without its extension
    System::String* extension; // with its dot
    System::String* tag;
    System::String* relativePath; // also the preferences key
    System::String* fullPath;     // absolute path or the web address
    VaultPathType pathType;
    bool absolute;
};
PRAVIK_VALUE_TYPE(VaultPath);

class VaultSettings final : public pravik::Object
{
    PRAVIK_OBJECT(VaultSettings, pravik::Object)
public:
    // Defaults only, with an empty path.
    void Ctor();
    // Defaults, then the identifier parsed with its parameters. A relative
    // identifier that climbs out of its root ("..") is refused: logged, and
    // ArgumentException.
    void Ctor(System::String* identifier);
    void Ctor(VaultLocation location);
    // A copy whose path and tag come from the identifier (its parameters
    // override the copied values); this record is left as it was.
    VaultSettings* Clone(System::String* identifier);
    VaultSettings* Clone();

    System::String* get_tag() const { return m_Path.tag; }
    void set_tag(System::String* tag) { m_Path.tag = tag ? tag : System::String::Empty(); }
    bool IsWeb() const { return m_Path.pathType == VaultPathType::Web; }

    VaultPath m_Path;
    VaultLocation m_Location;
    int32_t m_BufferMode;
    int32_t m_SecondMode;
    bool m_Encrypt;
    System::String* m_Password;
    System::String* m_ServerUser;
    System::String* m_ServerPassword;
    System::String* m_ServerFileName;
    bool m_SaveNormals;
    bool m_SaveUV;
    bool m_SaveUV2;
    bool m_SaveTangents;
    bool m_SaveSubmeshes;
    bool m_SaveSkinning;
    bool m_SaveColors;
    uint8_t m_MeshFlagCount;
    int32_t m_WriteMode; // 0 replace, 1 append
    int32_t m_BufferSize;

private:
    void TakeDefaults();
    void Parse(System::String* identifier);
    void ApplyParameter(System::String* name, System::String* value);
};

} // namespace game
