/*
 * Draws the buttons that write, read, synchronise and remove four values in the cloud key-value
 * store, and reports what comes back as result lines. Until the initialise button is pressed, that
 * button and a note are all that DisplayFeatureFunctionalities adds to the base class's part. The
 * fields hold the values this device last wrote or read. OnChangedExternally prints them beside
 * the stored ones, so a difference between the two sides shows. The store's events reach the demo
 * only between OnEnable and OnDisable.
 */
#include "game/plugins/platform_demos/CloudServicesDemo.h"

#include <iterator>
#include <string>

#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/StringUtility.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/imgui/GUILayout.h"
#include "platform/pravik/io/File.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::GUILayout;

pravik::FieldInfo kCloudDemoFields[] = {
    PRAVIK_FIELD(CloudServicesDemo, initialised, pravik::kFieldPrivate),
    PRAVIK_FIELD(CloudServicesDemo, flagValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(CloudServicesDemo, integerValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(CloudServicesDemo, doubleValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(CloudServicesDemo, textValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(CloudServicesDemo, synchronisedHandler, pravik::kFieldPrivate),
    PRAVIK_FIELD(CloudServicesDemo, changedHandler, pravik::kFieldPrivate),
};
pravik::MethodInfo kCloudDemoMethods[] = {
    PRAVIK_CTOR(CloudServicesDemo, kPublicMethod),
    PRAVIK_METHOD(CloudServicesDemo, OnSynchronised, kPrivateMethod),
    PRAVIK_METHOD(CloudServicesDemo, OnChangedExternally, kPrivateMethod),
};

const char* const kCloudInfoLines[] = {
    "Values written here reach the player's other devices through the cloud store.",
    "Change a value on another device and synchronise to see it arrive.",
};

const char* CloudBoolText(bool value)
{
    return value ? "true" : "false";
}

String* CloudKey(const char* key)
{
    return String::New(key);
}
} // namespace

PRAVIK_DEFINE_CLASS(CloudServicesDemo, {.image = kGameImage,
                                        .name = "CloudServicesDemo",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .fields = kCloudDemoFields,
                                        .methods = kCloudDemoMethods});

void CloudServicesDemo::Ctor()
{
    FeatureDemo::Ctor();
    // An empty text rather than null, so the value has something to show before the first set or
    // get.
    textValue = String::Empty();
}

void CloudServicesDemo::Start()
{
    FeatureDemo::Start();
    // Replaces the empty array that FeatureDemo's constructor left. The info panel draws one box
    // for each entry, so every slot is filled here.
    infoLines = pravik::Array<String*>::New(std::size(kCloudInfoLines));
    for (size_t i = 0; i < std::size(kCloudInfoLines); ++i)
        infoLines->Data()[i] = String::New(kCloudInfoLines[i]);
}

void CloudServicesDemo::OnEnable()
{
    FeatureDemo::OnEnable();
    // Each enabling makes a new pair of delegates and overwrites the fields. The fields must not
    // change again before OnDisable, which hands these same two objects back to the store.
    synchronisedHandler =
        pravik::NewDelegate<KeyValueStoreSynchronisedCallback, &CloudServicesDemo::OnSynchronised>(this);
    changedHandler =
        pravik::NewDelegate<KeyValueStoreChangedCallback, &CloudServicesDemo::OnChangedExternally>(this);
    CloudServices::add_KeyValueStoreDidSynchroniseEvent(synchronisedHandler);
    CloudServices::add_KeyValueStoreDidChangeExternallyEvent(changedHandler);
}

void CloudServicesDemo::OnDisable()
{
    FeatureDemo::OnDisable();
    CloudServices::remove_KeyValueStoreDidSynchroniseEvent(synchronisedHandler);
    CloudServices::remove_KeyValueStoreDidChangeExternallyEvent(changedHandler);
}

void CloudServicesDemo::DisplayFeatureFunctionalities()
{
    FeatureDemo::DisplayFeatureFunctionalities();
    CloudServices* cloud = pravik::NotNull(PlatformBinding::get_CloudServices());
    if (!initialised)
    {
        if (DrawFeatureButton("Initialise"))
        {
            // The sections below are not drawn in the pass that handles this click, because the
            // branch still returns. They appear from the next pass on. Nothing here sets the flag
            // back, so the button is offered once in the demo's lifetime.
            initialised = true;
            cloud->Initialise();
        }
        DrawNote("The store tells about outside changes only once it is initialised.");
        return;
    }
    DrawValueSection(cloud);
    DrawSectionTitle("Synchronisation");
    if (DrawFeatureButton("Synchronise"))
        cloud->Synchronise();
    DrawRemoveSection(cloud);
}

// Each setter changes the field first and then writes that field to the store, and each getter
// overwrites the field with what the store returns. Only the getters add a result line.
void CloudServicesDemo::DrawValueSection(CloudServices* cloud)
{
    DrawSectionTitle("Values");
    if (DrawFeatureButton("Set the flag"))
    {
        flagValue = !flagValue;
        cloud->SetBool(CloudKey(kFlagKey), flagValue);
    }
    if (DrawFeatureButton("Get the flag"))
    {
        flagValue = cloud->GetBool(CloudKey(kFlagKey));
        AddNewResult(String::Format("The flag is {0}.", CloudBoolText(flagValue)));
    }
    if (DrawFeatureButton("Set an integer"))
    {
        integerValue = TavroEngine::Random::Range(0, kIntegerLimit);
        cloud->SetLong(CloudKey(kIntegerKey), integerValue);
    }
    if (DrawFeatureButton("Get the integer"))
    {
        integerValue = cloud->GetLong(CloudKey(kIntegerKey));
        AddNewResult(String::Format("The integer is {0}.", integerValue));
    }
    if (DrawFeatureButton("Set a double"))
    {
        // The random number is drawn in single precision and then widened, so the stored double
        // carries no more digits than a float has.
        doubleValue = double(TavroEngine::Random::Range(0.0f, float(kIntegerLimit)));
        cloud->SetDouble(CloudKey(kDoubleKey), doubleValue);
    }
    if (DrawFeatureButton("Get the double"))
    {
        doubleValue = cloud->GetDouble(CloudKey(kDoubleKey));
        AddNewResult(String::Format("The double is {0}.", doubleValue));
    }
    if (DrawFeatureButton("Set a text"))
    {
        // A random file name serves merely as a text that differs from press to press; no file is
        // opened or made here.
        textValue = System::IO::Path::GetRandomFileName();
        cloud->SetString(CloudKey(kTextKey), textValue);
    }
    if (DrawFeatureButton("Get the text"))
    {
        textValue = cloud->GetString(CloudKey(kTextKey));
        AddNewResult(String::Format("The text is {0}.", StringUtility::GetPrintableString(textValue)));
    }
    DrawNote("Each value is written or read under its own key of this demo.");
}

void CloudServicesDemo::DrawRemoveSection(CloudServices* cloud)
{
    DrawSectionTitle("Removal");
    // One inner row is one column on the screen: the flag above the integer on the left, the
    // double above the text on the right. The begin and end calls below must stay paired for each
    // column.
    const char* const columns[2][2] = {{kFlagKey, kIntegerKey}, {kDoubleKey, kTextKey}};
    GUILayout::BeginHorizontal(NoLayoutOptions());
    for (const auto& column : columns)
    {
        GUILayout::BeginVertical(NoLayoutOptions());
        for (const char* key : column)
            if (GUILayout::Button(String::Format("Remove {0}", key), NoLayoutOptions()))
            {
                // Only the store's entry goes. The field keeps its value, so a later outside
                // change of the key is still shown against it.
                cloud->RemoveKey(CloudKey(key));
                AddNewResult(String::Format("Removed {0}.", key));
            }
        GUILayout::EndVertical();
    }
    GUILayout::EndHorizontal();
}

void CloudServicesDemo::OnSynchronised(bool success)
{
    AddNewResult(String::New(success ? "The store is synchronised." : "The store could not synchronise."));
}

// Lists the reason and the changed keys, then for each of the demo's own keys the stored value
// beside the local one. Without a key array the report ends after the reason.
void CloudServicesDemo::OnChangedExternally(CloudKeyValueStoreChangeReason reason,
                                            pravik::Array<String*>* keys)
{
    AddNewResult(String::New("The store changed elsewhere."));
    AppendResult(String::Format("Reason: {0}", int32_t(reason)));
    if (keys == nullptr)
        return;
    AppendResult(String::Format("Changed keys: {0}", int32_t(keys->Length())));
    AppendResult(String::New("----"));
    CloudServices* cloud = pravik::NotNull(PlatformBinding::get_CloudServices());
    for (uint32_t i = 0; i < keys->Length(); ++i)
    {
        String* key = keys->Data()[i];
        // Null entries and keys that are not this demo's get no line of their own, yet they are
        // included in the count printed above.
        if (key == nullptr)
            continue;
        // Converted to a std::string so that the comparisons with the key constants go by content
        // and not by pointer.
        const std::string name = key->ToUtf8();
        if (name == kFlagKey)
            AppendResult(String::Format("{0}: {1} (here {2})", key, CloudBoolText(cloud->GetBool(key)),
                                        CloudBoolText(flagValue)));
        else if (name == kDoubleKey)
            AppendResult(String::Format("{0}: {1} (here {2})", key, cloud->GetDouble(key), doubleValue));
        else if (name == kTextKey)
            AppendResult(String::Format("{0}: {1} (here {2})", key,
                                        StringUtility::GetPrintableString(cloud->GetString(key)),
                                        StringUtility::GetPrintableString(textValue)));
        else if (name == kIntegerKey)
        {
            const int64_t stored = cloud->GetLong(key);
            AppendResult(String::Format("{0}: {1} (here {2})", key, stored, integerValue));
            // With 70000 stored and 42000 here, 70000 is written back; with the two swapped, the
            // local 70000 replaces the stored 42000. The local field is not changed, so the line
            // above and later reports show this device's own number until the integer is set or
            // read again.
            const int64_t larger = stored > integerValue ? stored : integerValue;
            cloud->SetLong(key, larger);
            AppendResult(String::Format("Kept the larger: {0}", larger));
        }
    }
}

} // namespace game
