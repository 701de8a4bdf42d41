#pragma once

#include <vector>

class Object;

// The progress record of one batch load: the float that receives the
// progress (may be null), the batch's weight, its object count and how many
// are done, and callbacks run with each object read.
struct LoadProgress
{
    using ObjectCallback = void (*)(Object* object, void* userData);
    struct Callback
    {
        ObjectCallback function;
        void* userData;
    };

    float* progress = nullptr;
    float weight = 0.0f;
    float totalItems = 0.0f;
    float processedItems = 0.0f;
    std::vector<Callback> callbacks;

    LoadProgress() = default;
    LoadProgress(float* output, float weightOfBatch, float total)
        : progress(output), weight(weightOfBatch), totalItems(total)
    {
    }

    void AddCallback(ObjectCallback function, void* userData)
    {
        callbacks.push_back(Callback{function, userData});
    }

    // One object position has been passed.
    void ItemProcessed()
    {
        processedItems = processedItems + 1.0f < totalItems ? processedItems + 1.0f : totalItems;
        if (progress != nullptr)
            *progress = totalItems == 0.0f ? 1.0f : processedItems * weight / totalItems;
    }
    void RunCallbacks(Object* object) const
    {
        for (const Callback& callback : callbacks)
            callback.function(object, callback.userData);
    }
};
