#pragma once
// One pending layout rebuild of a layout root: the topmost rect transform
// whose layout depends on a changed element. Requests equal each other by
// their root, so the registry queues one per root and frame; they come
// from a pool and go back once the layout stages are over.
#include <cstdint>

#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/utility/ComponentQuery.h"
#include "managed/ui/utility/ReusablePool.h"

namespace TavroEngine
{
class RectTransform;
}

namespace TavroEngine::UI
{

class LayoutRebuildRequest final : public pravik::Object, public ICanvasRebuildable
{
    PRAVIK_OBJECT(LayoutRebuildRequest, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    // Null or destroyed: nothing.
    static void RequestLayoutRebuild(RectTransform* rect);
    // Lays the root out at once, with a request of its own.
    static void RebuildLayoutNow(RectTransform* layoutRoot);
    static void QueueLayoutRoot(RectTransform* root);
    static bool HasActiveLayoutGroup(RectTransform* rect, ComponentList* scratch);
    static bool HasActiveLayoutDriver(RectTransform* rect, ComponentList* scratch);
    // Behaviours that are not active and enabled leave the list.
    static void RemoveInactiveBehaviours(ComponentList* components);
    static void OnReapplyDrivenProperties(RectTransform* rect);

    void Bind(RectTransform* rect);
    void Unbind();

    void RebuildForStage(CanvasRebuildStage stage) override;
    Transform* ElementTransform() override;
    void LayoutRebuildDone() override;
    void GraphicRebuildDone() override {}
    bool IsElementDestroyed() override;

    int32_t GetHashCode() override { return m_CachedHash; }
    bool Equals(pravik::Object* other) override
    {
        return other != nullptr && other->GetHashCode() == m_CachedHash;
    }
    System::String* ToString() override;

    static ReusablePool<LayoutRebuildRequest>* Pool();

    RectTransform* m_Target; // null while pooled
    int32_t m_CachedHash;    // the target's instance ID; 0 while pooled

    static inline ReusablePool<LayoutRebuildRequest>* s_Pool = nullptr;
    static inline ReusablePool<LayoutRebuildRequest>::Hook* s_UnbindHook = nullptr;
};

} // namespace TavroEngine::UI
