#pragma once

#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/object/SharedString.h"

// What must be loaded before a scene from an asset bundle, and before the
// global managers' assets at start-up: the assets, in order (duplicates
// kept), and the names of the asset bundles the scene's bundle depends on.
class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject, 150)
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode);
    ~PreloadData() override;
    DECLARE_OBJECT_SERIALIZE()
public:
    bool HasClassTrait() const override { return true; }

    // The assets' instance IDs, in order.
    void GetAssets(dynamic_array<int32_t>& out) const;

    dynamic_array<PPtr<Object>> m_Assets{kMemDynamicArray};
    std::vector<SharedString> m_Dependencies;
};
