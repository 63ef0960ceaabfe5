// The player's settings in the store: written at once, read back in the
// next run, and defaults for what is missing or out of range.
#include "catalog/Settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"

namespace {

using catalog::Settings;
using platform::PlayerPrefs;

class SettingsTest : public prefstest::PlayerPrefsTest {
  protected:
    void SetUp() override {
        PlayerPrefsTest::SetUp();
        Settings::ResetRunState();
    }
    void TearDown() override {
        Settings::ResetRunState();
        PlayerPrefsTest::TearDown();
    }
    // A new run on the same data folder: the store opened afresh, the
    // values read from it.
    void NextRun() {
        PlayerPrefs::ResetRunState();
        Settings::ResetRunState();
        Settings::Load();
    }
};

TEST_F(SettingsTest, WhatIsSetIsStoredAndReadBackInTheNextRun) {
    Settings::Load();
    EXPECT_FALSE(Settings::leftHanded.Value());
    EXPECT_EQ(Settings::uiVolume.Value(), Settings::DEFAULT_UI_VOLUME);

    int published = 0;
    auto watch = Settings::leftHanded.AsStream().Subscribe([&](bool) { ++published; });
    Settings::SetLeftHanded(true);
    Settings::SetUiVolume(0.25f);
    EXPECT_EQ(published, 2);  // the value at once, then the change
    watch.Dispose();

    NextRun();
    EXPECT_TRUE(Settings::leftHanded.Value());
    EXPECT_FLOAT_EQ(Settings::uiVolume.Value(), 0.25f);
    Settings::SetLeftHanded(false);
    Settings::SetUiVolume(7.0f);  // clamped
    NextRun();
    EXPECT_FALSE(Settings::leftHanded.Value());
    EXPECT_EQ(Settings::uiVolume.Value(), 1.0f);
}

TEST_F(SettingsTest, StoredValuesOutOfRangeReadAsTheDefaults) {
    struct Case {
        const char* name;
        void (*store)();
    };
    const Case cases[] = {
        {"too loud", [] { PlayerPrefs::SetFloat(Settings::UI_VOLUME_KEY, 3.0f); }},
        {"negative", [] { PlayerPrefs::SetFloat(Settings::UI_VOLUME_KEY, -0.5f); }},
        {"not a number",
         [] {
             PlayerPrefs::SetFloat(Settings::UI_VOLUME_KEY,
                                   std::numeric_limits<float>::quiet_NaN());
         }},
        {"text", [] { PlayerPrefs::SetString(Settings::UI_VOLUME_KEY, "loud"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        PlayerPrefs::SetInt(Settings::LEFT_HANDED_KEY, 2);
        NextRun();
        EXPECT_EQ(Settings::uiVolume.Value(), Settings::DEFAULT_UI_VOLUME);
        EXPECT_FALSE(Settings::leftHanded.Value());
    }
}

}  // namespace
