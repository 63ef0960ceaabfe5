/*
 * Checks which text the localization code hands out for a given system language, both by key and
 * through a component on a scene object. Each test forces the language with an override on
 * Application, then reads the text back. That override is state of the whole process, so the
 * fixture resets the engine before and after each test.
 */
#include "localization/LanguageController.h"

#include <gtest/gtest.h>

#include <string>

#include "localization/LocalizeText.h"
#include "platform/app/Application.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"

namespace {

using localization::LanguageController;
using platform::Application;

class LanguageControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ResetEngineRunState(); }
    void TearDown() override { platform::ResetEngineRunState(); }

    // On failure the assertion leaves only this helper; the calling test records the failure and
    // still goes on to its own checks.
    static void Language(const char* name) { ASSERT_TRUE(Application::SetLanguageOverride(name)); }
};

TEST_F(LanguageControllerTest, RussianSystemsGetTheRussianTextEveryOtherTheEnglish) {
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    // Covers bare codes as well as ones with a region and codeset. "uk" shows that another
    // language written in Cyrillic still gets the English text.
    const Case cases[] = {
        {"ru", "yes", "Да"},
        {"ru_RU.UTF-8", "adnet_failed",
         "Не удалось загрузить видео. Проверьте соединение с интернетом"},
        {"ru", "conversion_error", "Некоторые проблемы. Не удалось сохранить запись."},
        {"de", "yes", "Yes"},
        {"ja", "yes", "Yes"},
        {"uk", "yes", "Yes"},
        {"en_GB", "adnet_failed", "Failed to load the video. Check internet connection"},
        {"pt_BR", "conversion_error", "Some problems. Failed to save the record."},
        {"zh-Hans", "play_now", "PLAY NOW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        Language(c.language);
        EXPECT_EQ(LanguageController::GetString(c.key), c.expected);
    }
}

TEST_F(LanguageControllerTest, AKeyNotInTheTableIsReturnedAsItIs) {
    // Keys match exactly: "Yes" is not "yes".
    for (const char* language : {"ru", "en"}) {
        Language(language);
        EXPECT_EQ(LanguageController::GetString("Yes"), "Yes");
        EXPECT_EQ(LanguageController::GetString("no_such_message"), "no_such_message");
        EXPECT_EQ(LanguageController::GetString(""), "");
    }
}

TEST_F(LanguageControllerTest, LocalizeTextSetsTheRussianTextOnlyOnARussianSystem) {
    struct Case {
        const char* language;
        const char* expected;
    };
    const Case cases[] = {{"ru", "ИГРАТЬ"}, {"de", "PLAY NOW"}, {"en", "PLAY NOW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Started anew for each case, since all three create an object with the same name.
        platform::ResetEngineRunState();
        Language(c.language);
        platform::Scene& scene = platform::SceneManager::Current();
        // Made inactive, so that the component is created when the object
        // first becomes active, as at a scene load.
        platform::GameObject* object = scene.CreateObject("Play");
        object->SetActive(false);
        auto* label = object->AddComponent<platform::Text>();
        label->text = "PLAY NOW";
        // The Russian text has to be in place before SetActive(true): no frame runs before the
        // check, so the swap must happen during activation itself.
        object->AddComponent<localization::LocalizeText>()->ru = "ИГРАТЬ";
        object->SetActive(true);
        EXPECT_EQ(label->text, c.expected);
    }
}

}  // namespace
