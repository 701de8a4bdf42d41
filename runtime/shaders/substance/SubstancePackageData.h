#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"

// One Substance package as the archive and every material that uses it share
// it (by reference count, released under the "Substance" label): the package
// bytes, the linked data saved per prototype name, and the two fields that a
// linking call uses while it runs. The store has no lock of its own: it is
// read and written only by linking, one call at a time.
class SubstancePackageData : public ThreadSharedObject
{
public:
    // The package bytes are copied; null when memory runs out.
    static SubstancePackageData* Create(const void* bytes, uint32_t size);
    ~SubstancePackageData() override;
    static void Release(SubstancePackageData* data);

    const void* GetPackageBytes() const { return m_PackageBytes; }
    uint32_t GetPackageSize() const { return m_PackageSize; }

    bool HasLinkedBinaryData(const EngineString& prototype) const;
    // A private copy of the linked data under the name; false (warned) when
    // the name is there already or memory runs out.
    bool SaveLinkedBinaryData(const EngineString& prototype, const void* data, uint32_t size);
    // The saved copy; callers ask HasLinkedBinaryData first (null otherwise).
    const void* GetLinkedBinaryData(const EngineString& prototype) const;

    // Valid only during one linking call.
    bool m_Pushed = false;
    std::set<EngineString> m_PushedPrototypes;

private:
    SubstancePackageData() = default;

    // Names compare as byte strings, the shorter first on a common prefix.
    struct ByteOrder
    {
        bool operator()(const EngineString& a, const EngineString& b) const;
    };
    std::map<EngineString, void*, ByteOrder> m_LinkedData;
    void* m_PackageBytes = nullptr;
    uint32_t m_PackageSize = 0;
};

// The asset that holds one package. The archive owns one reference on its
// package data; materials take their own. Like the procedural classes it is
// registered only where the module is used (RegisterSubstanceClasses).
class SubstanceArchive : public NamedObject
{
    DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject, 184)
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    SubstanceArchive() : NamedObject(kMemBaseObject, kCreateObjectDefault) {}
    ~SubstanceArchive() override;
    SubstanceArchive(const SubstanceArchive&) = delete;
    SubstanceArchive& operator=(const SubstanceArchive&) = delete;

    // Replaces the package; false when memory runs out.
    bool SetPackage(const void* bytes, uint32_t size);
    SubstancePackageData* GetPackageData() const { return m_Data; }

    bool HasLinkedBinaryData(const EngineString& prototype) const;
    bool SaveLinkedBinaryData(const EngineString& prototype, const void* data, uint32_t size);
    const void* GetLinkedBinaryData(const EngineString& prototype) const;

private:
    SubstancePackageData* m_Data = nullptr;
};
