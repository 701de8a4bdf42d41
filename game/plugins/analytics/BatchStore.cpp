/*
 * Keeps each batch as a folder named after its BatchId in decimal, holding a header file and an
 * events file whose names repeat that number. Save writes both, TakeFirst walks the stored folders
 * and reads them through Load, and Delete removes a folder by its header's BatchId. The number is
 * not in the header's JSON, so the folder's name is its only record.
 */
#include "game/plugins/analytics/BatchStore.h"

#include <charconv>
#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Cast.h"

namespace game
{

PRAVIK_DEFINE_CLASS(BatchStore, {.image = kGameImage, .name = "BatchStore"});

namespace
{
using System::String;

String* BatchStoreText(const std::string& s)
{
    return String::New(s);
}
String* FolderName(BatchHeader* header)
{
    return BatchStoreText(std::to_string(pravik::NotNull(header)->BatchId));
}
} // namespace

void BatchStore::Ctor(AnalyticsDirectory* root, pravik::Object* fileSystem, BatchHeaderFactory* headers,
                      EventQueueFactory* queues)
{
    Root = root;
    FileSystem = fileSystem;
    HeaderFactory = headers;
    QueueFactory = queues;
}

// The header needs its BatchId before this call, because the number names the folder and both
// files: 1234 gives folder 1234 with header_1234 and events_1234. Saving again under the same
// number writes to the same files.
void BatchStore::Save(BatchHeader* header, EventQueue* queue)
{
    String* name = FolderName(header);
    AnalyticsDirectory* folder = Root->Subdirectory(name);
    // The text is made before either file is written, so a header that does not serialize leaves
    // the files of an earlier save as they were.
    String* json = header->ToJson();
    if (json == nullptr)
        return;
    folder->WriteAllText(String::Concat(BatchStoreText(kHeaderPrefix), name), json);
    queue->Save(folder, String::Concat(BatchStoreText(kEventsPrefix), name));
}

void BatchStore::Delete(BatchHeader* header)
{
    String* name = FolderName(header);
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(String::Concat(BatchStoreText("Analytics: deleting batch "), name));
    Root->DeleteSubdirectory(name);
}

// *header may be set even when the result is null, so callers must go by the returned queue.
EventQueue* BatchStore::Load(AnalyticsDirectory* folder, BatchHeader** header)
{
    String* name = folder->get_Name();
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(String::Concat(BatchStoreText("Analytics: loading batch "), name));
    String* json = folder->ReadAllText(String::Concat(BatchStoreText(kHeaderPrefix), name));
    if (json == nullptr)
        return nullptr;
    *header = HeaderFactory->CreateEmpty();
    if (!(*header)->FromJson(json))
        return nullptr;
    // FromJson leaves BatchId at 0, so it is taken from the folder's name. The whole name must be
    // a number: "1234" gives 1234, while "12x" stops at the x and gives 0, as does a number too
    // large for 64 bits.
    if ((*header)->BatchId == 0)
    {
        std::string digits = String::ToUtf8(name);
        int64_t id = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        (*header)->BatchId = error == std::errc() && end == digits.data() + digits.size() ? id : 0;
    }
    EventQueue* queue = QueueFactory->Create();
    if (!queue->Load(folder, String::Concat(BatchStoreText(kEventsPrefix), name)))
        return nullptr;
    return queue;
}

// The folder of the returned batch stays on disk until Delete is called, so a second call without
// that can return the same batch.
EventQueue* BatchStore::TakeFirst(BatchHeader** header)
{
    // One pass over one listing: a damaged folder that will not go away is
    // passed over, not met again and again for ever.
    pravik::Array<String*>* folders = Root->GetDirectories();
    for (uint32_t i = 0; folders != nullptr && i < folders->Length(); ++i)
    {
        auto* folder = pravik::New<AnalyticsDirectory>(FileSystem, folders->Data()[i]);
        BatchHeader* loaded = nullptr;
        EventQueue* queue = Load(folder, &loaded);
        if (queue != nullptr && loaded != nullptr)
        {
            *header = loaded;
            return queue;
        }
        AnalyticsLog::Error(String::Concat(
            BatchStoreText("Analytics: a stored batch that does not load is dropped: "), folder->get_Path()));
        folder->Delete();
    }
    return nullptr;
}

} // namespace game
