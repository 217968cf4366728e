/*
 * Checks the audio module through its record of requests, which fills even while no device is
 * open, so that sound can be tested without hearing it. Tests make requests and read them back
 * with TakePlayed, which hands out what was added since the last read, or with Played, which
 * leaves the read position where it was. Volumes are recorded as they would be heard, after
 * clamping and after the on/off switches.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.h"

namespace mw {
namespace {

class AudioTest : public test::EngineTest {
  protected:
    Audio& audio() { return engine->GetModule<Audio>(); }
};

TEST_F(AudioTest, RequestsAreRecordedWithTheirVolumeWhileNoDeviceIsOpen) {
    audio().Play("catch", 0.5f);
    audio().Play("coin", 3.0f);   // clamped
    audio().Play("coin", -1.0f);  // clamped
    audio().PlayMusic("music_play");
    audio().PlayMusic("music_play");  // the same track again is not a new request
    EXPECT_FALSE(audio().DeviceOpen());

    const auto played = audio().TakePlayed();
    // Five requests leave four entries, because the repeated music track adds none.
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].name, "catch");
    EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(played[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(played[2].volume, 0.0f);
    EXPECT_EQ(played[3].kind, "music");
    EXPECT_TRUE(audio().TakePlayed().empty()) << "a second read starts where the first ended";
}

TEST_F(AudioTest, SwitchedOffSoundsAreHeardAtVolumeZero) {
    audio().SetEffectsEnabled(false);
    audio().Play("button");
    audio().SetLoopVolume("roll", 0.8f);
    audio().SetMusicEnabled(false);
    audio().PlayMusic("music_menu");
    for (const PlayedSound& s : audio().TakePlayed()) EXPECT_EQ(s.volume, 0.0f) << s.name;
}

TEST_F(AudioTest, TheRollLoopRecordsOnlyAudibleChanges) {
    // 0.31 and 0.32 are too close to the recorded 0.30 to count, and the second 0 changes nothing,
    // which leaves 0.30, 0.50 and 0.
    for (float v : {0.30f, 0.31f, 0.32f, 0.50f, 0.0f, 0.0f}) audio().SetLoopVolume("roll", v);
    const auto played = audio().TakePlayed();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_FLOAT_EQ(played[0].volume, 0.30f);
    EXPECT_FLOAT_EQ(played[1].volume, 0.50f);
    EXPECT_FLOAT_EQ(played[2].volume, 0.0f);
}

TEST_F(AudioTest, TheRecordIsBoundedAndDropsTheOldest) {
    audio().Play("first");
    // Reading moves the read position past "first" before the record overflows, so the position
    // has to stay right when the entries around it are dropped.
    ASSERT_EQ(audio().TakePlayed().size(), 1u);
    for (std::size_t i = 0; i < Audio::kRecordCapacity + 10; ++i) audio().Play("s" + std::to_string(i));
    const auto kept = audio().Played();
    ASSERT_EQ(kept.size(), Audio::kRecordCapacity);
    // Ten more requests than fit push out s0 to s9 as well as "first", so s10 is the oldest one
    // left.
    EXPECT_EQ(kept.front().name, "s10");
    EXPECT_EQ(kept.back().name, "s" + std::to_string(Audio::kRecordCapacity + 9));
    const auto unread = audio().TakePlayed();
    ASSERT_EQ(unread.size(), Audio::kRecordCapacity);
    EXPECT_EQ(unread.front().name, "s10");
    audio().Play("after");
    const auto next = audio().TakePlayed();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].name, "after");
}

}  // namespace
}  // namespace mw
