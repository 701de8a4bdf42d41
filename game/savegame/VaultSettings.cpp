/*
 * Builds and copies the settings that say where and how a data set is stored, and turns an
 * identifier such as "saves/a.dat?tag=x&encrypt=true" into them. The constructors load the shared
 * defaults first; an identifier then goes through Parse, which works out m_Path and hands the
 * name=value pairs after the '?' to ApplyParameter. A parameter overwrites what the defaults or
 * the cloned source gave, so parsing has to come last. Bad parameters are logged and skipped,
 * whereas a relative identifier with a ".." segment makes Parse throw.
 */
#include "game/savegame/VaultSettings.h"

#include <string>

#include "game/plugins/GameMetadata.h"
#include "game/savegame/Vault.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/io/File.h"

namespace game
{

namespace
{
using System::String;

const pravik::EnumValue kPathTypeNames[] = {{"File", 0}, {"Folder", 1}, {"Web", 2}};
pravik::FieldInfo kPathFields[] = {
    PRAVIK_FIELD(VaultPath, identifier, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, rootFolder, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, directory, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, fileName, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, extension, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, tag, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, relativePath, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, fullPath, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, pathType, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultPath, absolute, pravik::kFieldPublic),
};
pravik::FieldInfo kSettingsFields[] = {
    PRAVIK_FIELD(VaultSettings, m_Path, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_Location, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_BufferMode, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SecondMode, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_Encrypt, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_Password, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_ServerUser, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_ServerPassword, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_ServerFileName, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveNormals, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveUV, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveUV2, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveTangents, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveSubmeshes, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveSkinning, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_SaveColors, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_MeshFlagCount, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_WriteMode, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultSettings, m_BufferSize, pravik::kFieldPublic),
};

// The parameter names (lower case) and the role each selects.
enum class Role
{
    Tag,
    Encrypt,
    Location,
    Password,
    ServerUser,
    ServerPassword,
    ServerFileName,
    SaveNormals,
    SaveUV,
    SaveUV2,
    SaveTangents,
    Ignored,
};
struct ParameterName
{
    const char* name;
    Role role;
};
// Several spellings may share a role. Parse lower-cases the name before the lookup, so a row with
// a capital letter here could not match. "file" in this table names the server file; as the value
// of "location" it is looked up in kLocationWords instead.
constexpr ParameterName kParameters[] = {
    {"tag", Role::Tag},
    {"encrypt", Role::Encrypt},
    {"location", Role::Location},
    {"password", Role::Password},
    {"pw", Role::Password},
    {"webuser", Role::ServerUser},
    {"user", Role::ServerUser},
    {"webpass", Role::ServerPassword},
    {"serverpassword", Role::ServerPassword},
    {"webfilename", Role::ServerFileName},
    {"filename", Role::ServerFileName},
    {"file", Role::ServerFileName},
    {"savenormals", Role::SaveNormals},
    {"saveuv", Role::SaveUV},
    {"saveuv2", Role::SaveUV2},
    {"savetangents", Role::SaveTangents},
    {"version", Role::Ignored},
};

struct LocationWord
{
    const char* word;
    VaultLocation location;
};
// Compared with the value as it was typed, since Parse lower-cases names but not values:
// "location=file" matches, "location=File" is logged as invalid.
constexpr LocationWord kLocationWords[] = {
    {"playerprefs", VaultLocation::PlayerPrefs},
    {"prefs", VaultLocation::PlayerPrefs},
    {"preferences", VaultLocation::PlayerPrefs},
    {"resources", VaultLocation::Resources},
    {"res", VaultLocation::Resources},
    {"file", VaultLocation::File},
    {"disk", VaultLocation::File},
    {"memory", VaultLocation::Memory},
    {"mem", VaultLocation::Memory},
};

// Turns null into the empty string, so that code such as Parse can call Length() on the result
// without a null check.
String* VaultSettingsOrEmpty(String* s)
{
    return s ? s : String::Empty();
}

// Only logs. The caller leaves the setting as it was, so a default or cloned value survives a bad
// parameter.
void LogInvalidValue(String* name, String* value)
{
    TavroEngine::Debug::LogError(String::Concat(
        String::Concat(pravik::Str("Vault: the parameter '"), name, pravik::Str("' cannot take the value '")),
        value, pravik::Str("'; it is ignored.")));
}

// True for a part that begins with "http:" or "https:", in upper or lower case. The colon is
// required, so "httpdata.bin" stays a file name. The size checks come before v[4] and v[5] are
// read.
bool IsWebAddress(String* part)
{
    std::u16string_view v = part->View();
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (v.size() < 5 || lower(v[0]) != u'h' || lower(v[1]) != u't' || lower(v[2]) != u't' ||
        lower(v[3]) != u'p')
        return false;
    return v[4] == u':' || (v.size() > 5 && lower(v[4]) == u's' && v[5] == u':');
}

// True when a whole segment between slashes of either kind is "..". "a/../b" is caught although it
// would end up inside the folder, while "a..b" and "..." pass.
bool ClimbsOut(String* part)
{
    std::u16string_view v = part->View();
    size_t start = 0;
    // The bound is inclusive so that an empty last segment is still a valid substr start. For
    // "a/.." the segments start at 0 and 2; after the last one, start becomes size + 1 and the
    // loop ends.
    while (start <= v.size())
    {
        size_t end = v.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos)
            end = v.size();
        if (v.substr(start, end - start) == u"..")
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

PRAVIK_DEFINE_ENUM(VaultPathType, {.image = kGameImage,
                                   .name = "VaultPathType",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kPathTypeNames});
PRAVIK_DEFINE_VALUE_TYPE(VaultPath, {.image = kGameImage, .name = "VaultPath", .fields = kPathFields});
PRAVIK_DEFINE_CLASS(VaultSettings, {.image = kGameImage,
                                    .name = "VaultSettings",
                                    .flags = pravik::kTypePublic,
                                    .fields = kSettingsFields});

// Sets each field to its starting value and is the first step of every constructor. The defaults
// may hold null strings; these are stored as empty ones.
void VaultSettings::TakeDefaults()
{
    // The first settings made start the plug-in, which may change the defaults.
    Vault::EnsureInitialised();
    m_Location = Vault::GetDefaultLocation();
    m_BufferMode = VaultDefaults::s_BufferMode;
    m_SecondMode = VaultDefaults::s_SecondMode;
    m_Encrypt = VaultDefaults::s_Encrypt;
    m_Password = VaultSettingsOrEmpty(VaultDefaults::s_Password);
    m_ServerUser = VaultSettingsOrEmpty(VaultDefaults::s_ServerUser);
    m_ServerPassword = VaultSettingsOrEmpty(VaultDefaults::s_ServerPassword);
    m_ServerFileName = VaultSettingsOrEmpty(VaultDefaults::s_ServerFileName);
    m_SaveNormals = m_SaveUV = m_SaveUV2 = m_SaveTangents = true;
    m_SaveSubmeshes = m_SaveSkinning = m_SaveColors = true;
    m_MeshFlagCount = 7;
    m_WriteMode = 0;
    m_BufferSize = VaultDefaults::s_BufferSize;
    String* empty = String::Empty();
    // The path starts as a File with all its strings empty. This differs from parsing an empty
    // identifier, which gives the default folder and the type Folder.
    m_Path = VaultPath{empty, empty, empty, empty, empty, empty, empty, empty, VaultPathType::File, false};
}

void VaultSettings::Ctor()
{
    TakeDefaults();
}

// Defaults must come first: Parse reads the tag already in m_Path, and parameters change only the
// settings they name. Throws if the identifier is refused.
void VaultSettings::Ctor(String* identifier)
{
    TakeDefaults();
    Parse(identifier);
}

// Replaces only the default location; the path stays empty because nothing is parsed.
void VaultSettings::Ctor(VaultLocation location)
{
    TakeDefaults();
    m_Location = location;
}

// Copies field by field, so a field added to the class must be added here too, or clones will not
// carry its value.
VaultSettings* VaultSettings::Clone()
{
    auto* copy = pravik::New<VaultSettings>();
    copy->m_Path = m_Path;
    copy->m_Location = m_Location;
    copy->m_BufferMode = m_BufferMode;
    copy->m_SecondMode = m_SecondMode;
    copy->m_Encrypt = m_Encrypt;
    copy->m_Password = m_Password;
    copy->m_ServerUser = m_ServerUser;
    copy->m_ServerPassword = m_ServerPassword;
    copy->m_ServerFileName = m_ServerFileName;
    copy->m_SaveNormals = m_SaveNormals;
    copy->m_SaveUV = m_SaveUV;
    copy->m_SaveUV2 = m_SaveUV2;
    copy->m_SaveTangents = m_SaveTangents;
    copy->m_SaveSubmeshes = m_SaveSubmeshes;
    copy->m_SaveSkinning = m_SaveSkinning;
    copy->m_SaveColors = m_SaveColors;
    copy->m_MeshFlagCount = m_MeshFlagCount;
    copy->m_WriteMode = m_WriteMode;
    copy->m_BufferSize = m_BufferSize;
    return copy;
}

// Keeps the source's options but takes the path from the identifier. The tag is cleared first
// because Parse preserves an existing one: from a source tagged "a", "b.dat" gives an empty tag
// and "b.dat?tag=c" gives "c". The source itself is not changed.
VaultSettings* VaultSettings::Clone(String* identifier)
{
    VaultSettings* copy = Clone();
    copy->m_Path.tag = String::Empty();
    copy->Parse(identifier);
    return copy;
}

// Rebuilds m_Path from the identifier, then applies its parameters. The part before the first '?'
// is the path; the checks on the path look at that part alone, so a ".." in a parameter value does
// not cause a refusal.
void VaultSettings::Parse(String* identifier)
{
    String* folder = Vault::GetDefaultFolder();
    String* empty = String::Empty();
    // Saved before m_Path is overwritten, because an identifier without a tag parameter keeps the
    // tag set earlier.
    String* tag = m_Path.tag;
    // This is already the full result for a null or empty identifier, apart from the tag: the
    // default folder itself.
    m_Path =
        VaultPath{empty, folder, empty, empty, empty, empty, folder, folder, VaultPathType::Folder, false};
    if (String::IsNullOrEmpty(identifier))
    {
        m_Path.tag = VaultSettingsOrEmpty(tag);
        return;
    }
    const char16_t* c = identifier->Chars();
    int32_t n = identifier->Length();
    // Absolute means a leading slash of either kind or a drive prefix: "C:/a" counts, "C:a" does
    // not. The identifier is not empty here, so c[0] exists, and n > 2 guards c[1] and c[2].
    bool absolute =
        c[0] == u'/' || c[0] == u'\\' || (n > 2 && c[1] == u':' && (c[2] == u'\\' || c[2] == u'/'));
    m_Path.absolute = absolute;
    m_Path.identifier = identifier;
    m_Path.rootFolder = absolute ? empty : folder;

    pravik::Array<String*>* parts = identifier->Split(u'?');
    String* first = parts->Data()[0];
    if (IsWebAddress(first))
        m_Path.pathType = VaultPathType::Web;
    else if (first->Length() > 0 &&
             (first->Chars()[first->Length() - 1] == u'/' || first->Chars()[first->Length() - 1] == u'\\'))
        m_Path.pathType = VaultPathType::Folder;
    else
        m_Path.pathType = VaultPathType::File;

    // Only relative paths are joined to the root folder, so only they are tested for leaving it.
    // This runs before the full path is built.
    if (!absolute && m_Path.pathType != VaultPathType::Web && ClimbsOut(first))
    {
        String* message = String::Concat(pravik::Str("Vault: the identifier '"), first,
                                         pravik::Str("' leaves its folder (\"..\"); it is refused."));
        TavroEngine::Debug::LogError(message);
        pravik::ThrowArgument("The identifier leaves its folder.", "identifier");
    }

    using System::IO::Path;
    // "saves/a.dat" gives the directory "saves", the file name "a" and the extension ".dat". The
    // extension keeps its dot, so the leaf is a plain join, "a.dat". GetDirectoryName can return
    // null for a root, hence the conversion to empty.
    String* directory = VaultSettingsOrEmpty(Path::GetDirectoryName(first));
    String* fileName = m_Path.pathType == VaultPathType::Folder
                           ? empty
                           : VaultSettingsOrEmpty(Path::GetFileNameWithoutExtension(first));
    String* extension = VaultSettingsOrEmpty(Path::GetExtension(first));
    m_Path.directory = directory;
    m_Path.fileName = fileName;
    m_Path.extension = extension;
    String* leaf = String::Concat(fileName, extension);
    int32_t platform = static_cast<int32_t>(TavroEngine::Application::get_platform());
    // The order matters: a web address is kept whole on every platform, and the platform range is
    // tested before absolute, so there even an absolute path is cut down to its leaf. Otherwise
    // "saves/a.dat" becomes the root folder plus "/saves/a.dat", and a folder "saves/" keeps its
    // trailing slash because its leaf is empty.
    if (m_Path.pathType == VaultPathType::Web)
        m_Path.fullPath = first;
    else if (platform >= 18 && platform <= 21)
        m_Path.fullPath = leaf;
    else if (absolute)
        m_Path.fullPath = first;
    else if (directory->Length() == 0)
        m_Path.fullPath = String::Concat(m_Path.rootFolder, pravik::Str("/"), leaf);
    else
        m_Path.fullPath = String::Concat(String::Concat(m_Path.rootFolder, pravik::Str("/"), directory),
                                         pravik::Str("/"), leaf);
    m_Path.relativePath = directory->Length() == 0 ? leaf : String::Concat(directory, pravik::Str("/"), leaf);
    // Restored before the parameters are applied, so that a tag parameter replaces it.
    m_Path.tag = VaultSettingsOrEmpty(tag);

    if (parts->Length() == 2)
    {
        // Items alternate name, value; "a=1&b=2" splits into a, 1, b, 2.
        String* query = parts->Data()[1]->Replace(u'&', u'=');
        // Pairs are told apart by position alone, so a value cannot contain '=' or '&': either
        // would shift the items after it.
        pravik::Array<String*>* items = query->Split(u'=');
        if (items->Length() % 2 != 0)
            TavroEngine::Debug::LogError(String::Concat(
                pravik::Str("Vault: the parameters of '"), identifier,
                pravik::Str("' are not name=value pairs; the unpaired last item is ignored.")));
        // Writing the bound as i + 1 < Length drops an unpaired last item and avoids an unsigned
        // subtraction. Values keep their case, which matters for passwords and tags. Pairs apply
        // in order, so the last of two equal names wins.
        for (uint32_t i = 0; i + 1 < items->Length(); i += 2)
            ApplyParameter(items->Data()[i]->ToLower(), items->Data()[i + 1]);
    }
    else if (parts->Length() > 2)
    {
        TavroEngine::Debug::LogError(
            String::Concat(pravik::Str("Vault: the identifier '"), identifier,
                           pravik::Str("' has more than one '?'; no parameter is used.")));
    }
}

// Stores one parameter in the setting its role selects. The name must already be lower case; an
// unknown name is logged and changes nothing.
void VaultSettings::ApplyParameter(String* name, String* value)
{
    const ParameterName* found = nullptr;
    // The row has to be a reference: found keeps its address after the loop, which is valid only
    // because it points into the static table.
    for (const ParameterName& row : kParameters)
    {
        if (name->EqualsUtf8(row.name))
            found = &row;
        if (found)
            break;
    }
    if (!found)
    {
        TavroEngine::Debug::LogError(
            String::Concat(pravik::Str("Vault: '"), name,
                           pravik::Str("' is no parameter of an identifier; it is ignored.")));
        return;
    }
    // Accepts just "true" and "false" as typed; anything else, such as "True" or "1", is logged
    // and the flag keeps its value.
    auto boolean = [&](bool& flag)
    {
        if (value->EqualsUtf8("true"))
            flag = true;
        else if (value->EqualsUtf8("false"))
            flag = false;
        else
            LogInvalidValue(name, value);
    };
    switch (found->role)
    {
    case Role::Tag:
        m_Path.tag = value;
        break;
    case Role::Encrypt:
        boolean(m_Encrypt);
        break;
    case Role::Location:
    {
        for (const LocationWord& word : kLocationWords)
        {
            if (value->EqualsUtf8(word.word))
            {
                m_Location = word.location;
                // Leaves the whole method, so the log call after the loop is reached only when no
                // word matched.
                return;
            }
        }
        LogInvalidValue(name, value);
        break;
    }
    case Role::Password:
        m_Password = value;
        break;
    case Role::ServerUser:
        m_ServerUser = value;
        break;
    case Role::ServerPassword:
        m_ServerPassword = value;
        break;
    case Role::ServerFileName:
        m_ServerFileName = value;
        break;
    case Role::SaveNormals:
        boolean(m_SaveNormals);
        break;
    case Role::SaveUV:
        boolean(m_SaveUV);
        break;
    case Role::SaveUV2:
        boolean(m_SaveUV2);
        break;
    case Role::SaveTangents:
        boolean(m_SaveTangents);
        break;
    // Accepted without effect, so that "version" does not end up in the log as an unknown
    // parameter.
    case Role::Ignored:
        break;
    }
}

} // namespace game
