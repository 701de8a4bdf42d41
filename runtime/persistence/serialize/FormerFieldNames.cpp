/*
 * Keeps a process-wide map from (type name, current field name) to the set of older names, so that
 * a reader can find a field stored before its rename. The first call of either public function
 * builds the map from the built-in table; registration adds to it and lookup only reads it. Keys
 * and values are bare pointers, so the texts behind them must outlive the map.
 */
#include "runtime/persistence/serialize/FormerFieldNames.h"

#include <cstring>
#include <map>
#include <utility>

#include "runtime/foundation/memory/MemoryManager.h"

// The columns run type, old, current, while the map key is type and current. The MeshFilter row
// makes a lookup of ("MeshFilter", "m_Mesh") yield a set holding "m_LodMesh".
const RenamedFieldRow kRenamedFields[] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"PravikBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PolygonCollider2D", "m_Poly", "m_Points"},
    {"CharacterInfo", "width", "advance"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
};
const int kRenamedFieldCount = int(sizeof(kRenamedFields) / sizeof(kRenamedFields[0]));

bool CStringLess::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;
}

namespace
{
struct KeyLess
{
    // Compares texts, since the default order of a pair of pointers would compare addresses and
    // miss an equal name held elsewhere in memory. The type name decides first, the field name
    // only on a tie.
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const
    {
        int byType = std::strcmp(a.first, b.first);
        if (byType != 0)
            return byType < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};
using FormerNameKey = std::pair<const char*, const char*>;
using FormerNameMap =
    std::map<FormerNameKey, FormerNameSet, KeyLess,
             LabelAllocator<std::pair<const FormerNameKey, FormerNameSet>, kMemSerialization>>;

// Built on first use from the engine's table; modules may add their own rows
// during start-up. Afterwards it is only read, from any thread.
FormerNameMap& GetMap()
{
    // Initialization of a local static runs once even if several threads arrive together. The map
    // is not deleted here, so sets handed out by the lookup stay valid.
    static FormerNameMap* map = []
    {
        FormerNameMap* created = TavroNew<FormerNameMap>(kMemSerialization);
        for (const RenamedFieldRow& row : kRenamedFields)
            (*created)[{row.typeName, row.currentName}].insert(row.oldName);
        return created;
    }();
    return *map;
}
} // namespace

// Several old names for one field gather in one set, and a repeated one is ignored. No lock is
// taken, so calls must not overlap with lookups.
void RegisterRenamedField(const char* typeName, const char* oldName, const char* currentName)
{
    GetMap()[{typeName, currentName}].insert(oldName);
}

const FormerNameSet* GetFormerFieldNames(const char* typeName, const char* currentName)
{
    if (typeName == nullptr || currentName == nullptr)
        return nullptr;
    FormerNameMap& map = GetMap();
    // Uses find because operator[] would insert an empty set for an unknown field and so change
    // the map under concurrent readers.
    auto found = map.find({typeName, currentName});
    return found != map.end() ? &found->second : nullptr;
}
