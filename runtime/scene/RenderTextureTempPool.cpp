/*
 * Ages out temporary render textures by counting clean-up calls, and destroys them through their
 * instance IDs, so one that is already gone is skipped. The single pool exists between the create
 * and destroy functions.
 */
#include "runtime/scene/RenderTextureTempPool.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/DestroyObject.h"

namespace
{
RenderTextureTempPool* g_Pool = nullptr;

void DestroyTexture(int32_t instanceID)
{
    if (Object* texture = FindLiveObjectByInstanceID(instanceID))
        DestroyObjectWithChecks(texture, false);
}
} // namespace

void RenderTextureTempPool::CleanupUnused(int32_t limit)
{
    ++m_FrameCounter;
    for (FreeList::iterator it = m_Free.begin(); it != m_Free.end();)
    {
        // Unsigned subtraction keeps the age right when the counter wraps. With limit 15, an age
        // of 15 stays and 16 goes.
        int32_t age = int32_t(uint32_t(m_FrameCounter) - uint32_t(it->frameReturned));
        if (age > limit || age < 0)
        {
            int32_t texture = it->textureInstanceID;
            it = m_Free.erase(it);
            DestroyTexture(texture);
        }
        else
        {
            ++it;
        }
    }
}

void RenderTextureTempPool::DestroyAll()
{
    // Both containers are emptied before the first texture is destroyed.
    LentMap lent;
    lent.swap(m_LentOut);
    FreeList free;
    free.swap(m_Free);
    for (const auto& entry : lent)
        DestroyTexture(entry.first);
    for (const FreeEntry& entry : free)
        DestroyTexture(entry.textureInstanceID);
}

RenderTextureTempPool* CreateRenderTextureTempPool()
{
    if (g_Pool != nullptr)
        return g_Pool;
    g_Pool = TavroNew<RenderTextureTempPool>(kMemNewDelete);
    return g_Pool;
}

void DestroyRenderTextureTempPool()
{
    TavroDelete(g_Pool, kMemNewDelete);
    g_Pool = nullptr;
}

RenderTextureTempPool* GetRenderTextureTempPool()
{
    return g_Pool;
}
