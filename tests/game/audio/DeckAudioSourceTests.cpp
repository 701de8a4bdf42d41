// The event sound source: its three modes through the sound manager, the
// delayed play, the subscriptions' binding over the component's life, the
// latch of the visibility pair, the other object's filters and callback
// lists of other components, on real sources mixed on the kit's output.
#include <gtest/gtest.h>

#include <cfloat>
#include <set>

#include "game/audio/DeckAudioSource.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/TagManager.h"
#include "tests/game/plugins/sound/SoundSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace GameTests
{
// A component with callback lists of its own: a parameterless one, one
// taking an argument, and a method whose name a subscription may name.
class BellRope final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(BellRope, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    // A list without subscribers is null, so it is tested before the call; pulling an unbound rope
    // does nothing.
    void Pull()
    {
        if (pulled != nullptr)
            pulled->Invoke();
    }
    System::Action* pulled;
    System::ActionOf<int32_t>* counted;
};

namespace
{
// Both fields and the method are registered by name, since a subscription names its member by a
// string. This lets the tests tell a callback list from a method and from a name that does not
// exist.
pravik::FieldInfo kBellRopeFields[] = {
    PRAVIK_FIELD(BellRope, pulled, pravik::kFieldPublic),
    PRAVIK_FIELD(BellRope, counted, pravik::kFieldPublic),
};
pravik::MethodInfo kBellRopeMethods[] = {
    PRAVIK_CTOR(BellRope, game::kPublicMethod),
    PRAVIK_METHOD(BellRope, Pull, game::kPublicMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(BellRope, {.image = game::kGameImage,
                               .nameSpace = "GameTests",
                               .name = "BellRope",
                               .fields = kBellRopeFields,
                               .methods = kBellRopeMethods});
} // namespace GameTests

namespace DeckAudioSourceTests
{
namespace
{
using SoundDeck::AudioSubscription;
using SoundDeck::DeckAudioSource;
using SoundDeck::SoundManager;
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::AudioSource;
using TavroEngine::GameObject;

String* Text(const char* text)
{
    return String::New(text);
}

class DeckAudio : public SoundSceneTest
{
protected:
    // The scene is set up first, then the tag manager is placed in the manager table, so that it
    // is there before any test object is given a tag.
    void SetUp() override
    {
        SoundSceneTest::SetUp();
        // The built-in tags, which the filters compare.
        m_Tags = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID));
        m_Tags->Reset();
        SetManagerPtrInTable(kManagerTagManager, m_Tags);
        Manager();
        // A clip of one second, saved with the sound manager so that a source can find it by the
        // name "ring". It is long enough to be still playing when the tests look shortly after a
        // start.
        m_Ring = Clip("ring", 1.0f);
        SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({m_Ring}));
    }

    // A source in mode 1 playing "ring", with the subscriptions given; the
    // object starts inactive so that the caller finishes it first.
    DeckAudioSource* MakeSource(std::initializer_list<AudioSubscription*> subscriptions, int32_t mode = 1)
    {
        GameObject* holder = MakeGameObject("bell");
        holder->SetActive(false);
        auto* deck = holder->AddComponent<DeckAudioSource>();
        deck->Mode = mode;
        deck->ClipName = Text("ring");
        for (AudioSubscription* subscription : subscriptions)
            deck->Subscriptions->Add(subscription);
        return deck;
    }
    // Builds a subscription to a standard event. The event number also selects the member name, so
    // it must be a valid index into kEventNames.
    static AudioSubscription* On(int32_t event, int32_t action = AudioSubscription::kPlay)
    {
        auto* subscription = pravik::New<AudioSubscription>();
        subscription->StandardEvent = event;
        subscription->MemberName = Text(AudioSubscription::kEventNames[event]);
        subscription->Action = action;
        return subscription;
    }
    // A 2-D collision with an object of that layer, tag and name.
    TavroEngine::Collision2D* HitBy(int32_t layer, const char* tag, const char* name)
    {
        GameObject* other = MakeGameObject(name);
        other->set_layer(layer);
        other->set_tag(Text(tag));
        auto* collision = pravik::New<TavroEngine::Collision2D>();
        // The collision leads to the other object through this collider, so the layer, tag and
        // name set above are what the filters get to see.
        collision->m_Collider = other->AddComponent<TavroEngine::BoxCollider2D>();
        return collision;
    }

    void TearDown() override
    {
        // The sources go while the manager still stands: a disable sound
        // played during the scene's teardown would otherwise make a new
        // manager that outlives this test's audio system.
        auto* sources = pravik::As<pravik::Array<DeckAudioSource*>>(
            TavroEngine::Object::FindObjectsOfType(pravik::Typeof<DeckAudioSource>()));
        for (DeckAudioSource* source : *sources)
            TavroEngine::Object::DestroyImmediate(source->get_gameObject());
        SoundSceneTest::TearDown();
        // The table entry is cleared before the object is destroyed, so it never points to a dead
        // manager. Both wait until the scene, whose objects carry tags, is gone.
        SetManagerPtrInTable(kManagerTagManager, nullptr);
        DestroyObjectUnchecked(m_Tags);
    }

    AudioClip* m_Ring = nullptr;
    // Created in SetUp and destroyed in TearDown by the fixture itself.
    TagManager* m_Tags = nullptr;
};

TEST_F(DeckAudio, AManagerClipPlaysOnWakingWhateverPlayOnAwakeSays)
{
    // The object stays inactive while its components are added and filled in; activating it is
    // then what wakes them, with mode, clip name and source already set.
    GameObject* holder = MakeGameObject("bell");
    holder->SetActive(false);
    AudioSource* own = holder->AddComponent<AudioSource>();
    // With the engine's own start switched off, the playing seen below can come just from the
    // manager mode.
    own->set_playOnAwake(false);
    auto* deck = holder->AddComponent<DeckAudioSource>();
    deck->Mode = DeckAudioSource::kManagerClip;
    deck->ClipName = Text("ring");
    deck->Source = own;
    holder->SetActive(true); // awake
    EXPECT_TRUE(deck->Source->get_isPlaying());
    EXPECT_EQ(deck->Source->get_clip(), m_Ring);
}

TEST_F(DeckAudio, SettingAClipInAManagerModeWarnsAndFallsBackToTheOwnClip)
{
    SoundManager::CreateGroup(Text("chimes"));
    for (const char* name : {"c1", "c2", "c3", "c4"})
        SoundManager::SaveSfx(Clip(name, 0.2f), Text("chimes"));
    DeckAudioSource* deck = MakeSource({}, DeckAudioSource::kManagerGroup);
    deck->GroupName = Text("chimes");
    deck->get_gameObject()->SetActive(true);
    std::set<AudioClip*> drawn;
    // In group mode each read draws from the four clips. If the draws are even, forty equal ones
    // have a chance of (1/4)^39, so the test does not fail by bad luck in practice.
    for (int i = 0; i < 40; ++i)
        drawn.insert(deck->get_clip());
    EXPECT_GT(drawn.size(), 1u); // a new pick on each read
    // Opened after the draws, so the count below covers the single set_clip call.
    ReportCapture reports;
    deck->set_clip(m_Ring);
    EXPECT_EQ(deck->Mode, DeckAudioSource::kOwnClip);
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(deck->get_clip(), m_Ring);
}

TEST_F(DeckAudio, ADelayedPlayReadsTheModeWhenItsDelayEnds)
{
    DeckAudioSource* deck = MakeSource({});
    deck->get_gameObject()->SetActive(true);
    // Waking has already started the ring, which must be silenced before the delayed play can be
    // observed.
    deck->Source->Stop();
    deck->PlayDelayed(0.5f);
    // Frames last 0.02 s: ten make 0.2 s, short of the 0.5 s delay, and twenty more make 0.6 s,
    // just past it. The one-second ring started at 0.5 s is then still playing.
    Frames(10);
    EXPECT_FALSE(deck->Source->get_isPlaying());
    Frames(20);
    EXPECT_TRUE(deck->Source->get_isPlaying()); // still mode 1
    deck->Source->Stop();
    deck->PlayDelayed(0.5f);
    Frames(10);
    // The mode changes at 0.2 s, while the play is waiting. Silence after the delay shows that the
    // mode in force at the end counts, not the one at the call.
    deck->Mode = DeckAudioSource::kOwnClip;
    Frames(20);
    EXPECT_FALSE(deck->Source->get_isPlaying());
}

TEST_F(DeckAudio, StopEndsTheEngineSourceOrTheManagersEffect)
{
    DeckAudioSource* own = MakeSource({}, DeckAudioSource::kOwnClip);
    // In this mode the test supplies the engine source and its clip itself, before activation. The
    // managed case below finds its Source filled in after waking.
    own->Source = own->get_gameObject()->AddComponent<AudioSource>();
    own->Source->set_clip(m_Ring);
    own->get_gameObject()->SetActive(true);
    own->Play();
    ASSERT_TRUE(own->Source->get_isPlaying());
    own->Stop();
    EXPECT_FALSE(own->Source->get_isPlaying());

    DeckAudioSource* managed = MakeSource({});
    managed->get_gameObject()->SetActive(true);
    ASSERT_TRUE(managed->Source->get_isPlaying());
    // A managed play registers the game object with the manager, so stopping has two effects: the
    // source falls silent at once, and the entry goes with the next frame's upkeep.
    ASSERT_TRUE(Manager()->externalEffectObjects->Contains(managed->get_gameObject()));
    managed->Stop();
    EXPECT_FALSE(managed->Source->get_isPlaying());
    Frame(); // the manager's upkeep lets the object go
    EXPECT_FALSE(Manager()->externalEffectObjects->Contains(managed->get_gameObject()));
}

TEST_F(DeckAudio, TheOtherObjectsLayerTagAndNameFilterA2DCollision)
{
    struct Case
    {
        const char* what;
        bool filterLayers, filterTags, filterNames;
        std::vector<const char*> tags, names;
        int32_t layer;
        const char* tag;
        const char* name;
        bool rings;
    };
    // Each filter is tried with an accepting and a refusing case. In the second row the tag and
    // the name would pass, so the refusal can come from the layer alone.
    const Case cases[] = {
        {"no filter", false, false, false, {}, {}, 9, "Player", "rat", true},
        {"an ignored layer, whatever else", true, true, true, {"Player"}, {"rat"}, 9, "Player", "rat", false},
        {"a layer not ignored", true, false, false, {}, {}, 3, "Player", "rat", true},
        {"an accepted tag", false, true, false, {"Enemy", "Player"}, {}, 0, "Player", "rat", true},
        {"a tag not in the list", false, true, false, {"Enemy"}, {}, 0, "Player", "rat", false},
        {"an empty tag list accepts none", false, true, false, {}, {}, 0, "Player", "rat", false},
        {"an accepted name", false, false, true, {}, {"rat", "bat"}, 0, "Player", "bat", true},
        {"a name compared exactly", false, false, true, {}, {"Bat"}, 0, "Player", "bat", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Event 11 is the one that OnCollisionEnter2D raises, and its action is the default play.
        AudioSubscription* hit = On(11);
        hit->FilterLayers = c.filterLayers;
        // The layers are a bit mask: 1 << 9 is 512, which covers layer 9, while layer 3 has the
        // value 8 and is not covered.
        hit->IgnoredLayers = 1 << 9;
        hit->FilterTags = c.filterTags;
        // Emptied first so that the list holds exactly the tags of the case; the row with no tags
        // depends on this.
        hit->Tags->Clear();
        for (const char* tag : c.tags)
            hit->Tags->Add(Text(tag));
        hit->FilterNames = c.filterNames;
        for (const char* name : c.names)
            hit->Names->Add(Text(name));
        DeckAudioSource* deck = MakeSource({hit});
        deck->get_gameObject()->SetActive(true);
        deck->Source->Stop(); // the wake's own play
        // The handler is called directly, so no physics step is needed and the sources of earlier
        // cases take no part.
        deck->OnCollisionEnter2D(HitBy(c.layer, c.tag, c.name));
        EXPECT_EQ(deck->Source->get_isPlaying(), c.rings);
    }
}

TEST_F(DeckAudio, DisablingPlaysTheDisableSoundBeforeReleasingAndEnablingBindsAgain)
{
    // Event 10 is raised on disabling and plays; event 9 is raised on enabling and stops. Their
    // opposite actions let the playing state tell which of them ran last.
    DeckAudioSource* deck = MakeSource({On(10), On(9, AudioSubscription::kStop)});
    deck->get_gameObject()->SetActive(true);
    EXPECT_TRUE(deck->SubscriptionsBound);
    EXPECT_FALSE(deck->Source->get_isPlaying()); // the enable sound stops the wake's play
    // The disable event has to run while the subscriptions are still bound; released first, they
    // would leave nothing to play the sound. Afterwards both the bound flag and the flag of event
    // 10 are cleared.
    deck->set_enabled(false);
    EXPECT_TRUE(deck->Source->get_isPlaying());
    EXPECT_FALSE(deck->SubscriptionsBound);
    EXPECT_FALSE(deck->PlayOnEvent->Data()[10]);
    deck->set_enabled(true);
    EXPECT_TRUE(deck->SubscriptionsBound);
    // Enabling binds again and raises event 9, whose stop action ends the ring begun by the
    // disable sound.
    EXPECT_FALSE(deck->Source->get_isPlaying());
}

TEST_F(DeckAudio, TheFirstVisibilityPlaysOnceUntilTheSecondClearsItsLatch)
{
    // The second subscription makes no sound. It is there so that becoming invisible is handled at
    // all, which is what clears the latch.
    DeckAudioSource* deck = MakeSource({On(1), On(2, AudioSubscription::kNoAction)});
    deck->get_gameObject()->SetActive(true);
    deck->Source->Stop();
    const bool want[] = {true, false, false};
    for (bool rings : want)
    {
        deck->OnBecameVisible();
        EXPECT_EQ(deck->Source->get_isPlaying(), rings);
        // Stopped after each round, so that playing in the next round could come just from a new
        // start.
        deck->Source->Stop();
    }
    deck->OnBecameInvisible();
    deck->OnBecameVisible();
    EXPECT_TRUE(deck->Source->get_isPlaying());
}

TEST_F(DeckAudio, ACallbackListOfAnotherComponentPlaysItsActionUntilUnbound)
{
    auto* rope = MakeGameObject("rope")->AddComponent<GameTests::BellRope>();
    auto* custom = pravik::New<AudioSubscription>();
    // A custom entry is described by a target component and a member name instead of an event
    // number.
    custom->IsStandardEvent = false;
    custom->Target = rope;
    custom->MemberName = Text("pulled");
    custom->Action = AudioSubscription::kPlayLooped;
    DeckAudioSource* deck = MakeSource({custom});
    deck->get_gameObject()->SetActive(true);
    deck->Source->Stop();
    // Activation has bound the entry, which puts a handler into the rope's list; Pull then reaches
    // the source through it.
    ASSERT_TRUE(custom->IsBound);
    rope->Pull();
    EXPECT_TRUE(deck->Source->get_isPlaying());
    EXPECT_TRUE(deck->Source->get_loop());
    deck->Source->Stop();
    deck->set_enabled(false);
    EXPECT_FALSE(custom->IsBound);
    rope->Pull();
    EXPECT_FALSE(deck->Source->get_isPlaying());
    // The source's handler was the list's only one, so removing it leaves the field null again.
    EXPECT_EQ(rope->pulled, nullptr);
}

TEST_F(DeckAudio, ACustomEntryThatCannotBindIsLoggedAndAnEmptyNameSilencesEveryEvent)
{
    auto* rope = MakeGameObject("rope")->AddComponent<GameTests::BellRope>();
    struct Case
    {
        const char* member;
        bool bound;
        bool logged;
    } cases[] = {
        {"Pull", false, true},    // a method, not a callback list
        {"counted", true, false}, // a list with an argument: bound, no handler
        {"nothing", false, true}, // no such member
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.member);
        auto* custom = pravik::New<AudioSubscription>();
        custom->IsStandardEvent = false;
        custom->Target = rope;
        custom->MemberName = Text(c.member);
        custom->Action = AudioSubscription::kPlay;
        // A fresh capture per case, so that the reports counted belong to this one Bind.
        ReportCapture reports;
        // Bind is called directly on a source whose object is still inactive, so waking plays no
        // part in the result.
        custom->Bind(MakeSource({}));
        EXPECT_EQ(custom->IsBound, c.bound);
        EXPECT_EQ(reports.Count() != 0, c.logged);
    }
    // The "counted" entry reported itself bound, yet no handler was added to the list.
    EXPECT_EQ(rope->counted, nullptr);

    // MemberName is left unset. One such entry makes the whole source invalid, so even the
    // well-formed subscription to event 11 stays unbound and the collision below is silent.
    auto* unnamed = pravik::New<AudioSubscription>();
    unnamed->IsStandardEvent = false;
    unnamed->Target = rope;
    DeckAudioSource* deck = MakeSource({On(11), unnamed});
    EXPECT_FALSE(deck->AllSubscriptionsValid());
    deck->get_gameObject()->SetActive(true);
    deck->Source->Stop();
    EXPECT_FALSE(deck->SubscriptionsBound);
    deck->OnCollisionEnter2D(HitBy(0, "Player", "rat"));
    EXPECT_FALSE(deck->Source->get_isPlaying());
}

TEST_F(DeckAudio, ARepeatedShortcutPlaysForItsCountOfClipsOrItsDuration)
{
    using SoundDeck::AudioSourceShortcuts;
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({Clip("ring02", 0.2f)}));
    const struct
    {
        const char* what;
        int32_t count;
        float duration;
        // Three plays of 0.2 s last 0.6 s, or 30 frames. A duration of 0.3 s wins over the count
        // and gives 15, and a single play gives 10.
        int playingFrames; // 0.02 s frames the source still plays after the call
    } cases[] = {
        {"three plays of a 0.2 s clip", 3, 0.0f, 30},
        {"a duration over the count", 3, 0.3f, 15},
        {"one play by default", 1, 0.0f, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* holder = MakeGameObject("repeater");
        AudioSource* source = holder->AddComponent<AudioSource>();
        ASSERT_EQ(AudioSourceShortcuts::PlaySoundRepeated(source, false, Text("ring02"), c.count, FLT_MAX,
                                                          FLT_MAX, c.duration),
                  source);
        // The end is checked with two frames of tolerance on either side: for 30 frames the source
        // must still play after 28 and be silent after 32.
        Frames(c.playingFrames - 2);
        EXPECT_TRUE(source->get_isPlaying());
        Frames(4);
        EXPECT_FALSE(source->get_isPlaying());
    }
    ReportCapture reports;
    GameObject* holder = MakeGameObject("silent");
    AudioSource* source = holder->AddComponent<AudioSource>();
    // A count of zero and an unknown clip name both return null and leave the source untouched,
    // whereas a successful call returns the source it was given.
    EXPECT_EQ(AudioSourceShortcuts::PlaySoundRepeated(source, false, Text("ring02"), 0), nullptr);
    EXPECT_EQ(AudioSourceShortcuts::PlaySoundRepeated(source, false, Text("no-such-clip"), 2), nullptr);
    EXPECT_FALSE(source->get_isPlaying());
}

} // namespace
} // namespace DeckAudioSourceTests
