/*
 * Keeps a camera's filter entries in two lists ordered by component position, and picks between
 * the two textures the chain uses. Add relies on the order earlier calls left, while SelectTexture
 * looks only at which lists are empty and at bit 0 of its arguments.
 */
#include "runtime/graphics/renderloop/ImageFilters.h"

#include "runtime/scene/Component.h"
#include "runtime/scene/GameObject.h"

int GetImageFilterComponentIndex(const Component* behaviour)
{
    if (behaviour == nullptr)
        return -1;
    const GameObject* gameObject = behaviour->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->IndexOfComponent(behaviour) : -1;
}

void ImageFilters::Add(const ImageFilterEntry& entry)
{
    dynamic_array<ImageFilterEntry>& list = entry.opaque != 0 ? opaqueList : finalList;
    const int index = GetImageFilterComponentIndex(entry.behaviour);
    size_t at = list.size();
    while (at > 0 && GetImageFilterComponentIndex(list[at - 1].behaviour) > index)
        --at;
    list.insert(list.begin() + at, entry);
}

void ImageFilters::Remove(const Component* behaviour, ImageFilterEntry::InvokeFunction invoke)
{
    for (dynamic_array<ImageFilterEntry>* list : {&opaqueList, &finalList})
    {
        size_t kept = 0;
        for (size_t i = 0; i < list->size(); ++i)
        {
            const ImageFilterEntry& entry = (*list)[i];
            if (entry.behaviour == behaviour && entry.invoke == invoke)
                continue;
            (*list)[kept++] = entry;
        }
        list->resize_uninitialized(kept);
    }
}

// With both lists filled, a = 0 and b = 0 give the second texture, a = 0 and b = 1 the first, and
// a = 1 the second whatever b is.
RenderTexture* ImageFilters::SelectTexture(uint32_t a, uint32_t b) const
{
    const bool aClear = (a & 1u) == 0;
    if (opaqueList.empty() || (finalList.empty() && aClear) || (aClear && (b & 1u) != 0))
        return firstTexture;
    return secondTexture;
}
