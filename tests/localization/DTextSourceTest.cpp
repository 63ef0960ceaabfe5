// The XML text dictionary: the language choice, the entries' edge cases,
// lookups by key and by index, the faults of a file, and the components that
// write looked-up texts into labels.
#include "localization/DTextSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/DLocalizeMe.h"
#include "localization/GUILocalizationTool.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/app/TempDir.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace {

using localization::DLocalizationManager;
using localization::DTextSource;
using localization::Key;
using platform::Application;
using platform::Log;

// The gaps here are deliberate. only_en has an empty RU while no_ru has no RU at all, and hello
// stands three times, so an English load keeps four entries and a Russian one three. The line
// break inside marks is part of the raw string and must stay there.
constexpr const char* SIX_LANGUAGES = R"(<texts>
  <hello EN="Hello" RU="Привет" CN="你好" JP="こんにちは" DE="Hallo" PT="Olá"/>
  <only_en EN="English only" RU=""/>
  <no_ru EN="Not in Russian"/>
  <marks EN="R&amp;B &lt;b&gt; a
b" RU="R&amp;B"/>
  <hello EN="Hello again" RU="Снова"/>
  <hello EN="Third" RU="Третий"/>
</texts>)";

// Gives each test a resource root in a temporary folder and English as the language, so neither
// the real assets nor the host's locale decides a result.
class DTextSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetEngineRunState();
        DLocalizationManager::ResetRunState();
        platform::Resources::SetRoot(_tmp.Path());
        Language("en");
    }
    void TearDown() override {
        platform::ResetEngineRunState();
        DLocalizationManager::ResetRunState();
        // Drops the root while _tmp still exists, since members are destroyed after TearDown;
        // otherwise later tests would inherit a root that belongs to this fixture.
        platform::Resources::SetRoot({});
    }

    // A failed ASSERT returns from this helper alone, not from the test that called it, and it
    // needs a function returning void.
    static void Language(const char* name) { ASSERT_TRUE(Application::SetLanguageOverride(name)); }

    // Adds the folder and the extension that a source's resource leaves out: "Texts" is written as
    // resources/Texts.xml.
    void File(const std::string& name, const std::string& xml) {
        _tmp.Write("resources/" + name + ".xml", xml);
    }

    // A dictionary component on an object of its own, reading `resource`.
    static DTextSource* Source(const std::string& resource) {
        platform::GameObject* object =
            platform::SceneManager::Current().CreateObject("Texts " + resource);
        auto* source = object->AddComponent<DTextSource>();
        // Setting the resource after the component exists works because the file is read at the
        // first lookup or Init, not when the component is added.
        source->resource = resource;
        return source;
    }

    testutil::TempDir _tmp;
};

TEST_F(DTextSourceTest, TheSystemLanguageChoosesTheTextsAndEveryOtherGetsEnglish) {
    File("Texts", SIX_LANGUAGES);
    struct Case {
        const char* language;
        const char* code;
        const char* hello;
    };
    // The region is ignored for German and Portuguese but matters for Chinese: zh_CN and zh-Hans
    // take CN, while zh_TW and a bare zh have no column and get English. Ukrainian does not borrow
    // the Russian texts either.
    const Case cases[] = {
        {"en_US", "EN", "Hello"},  {"ru_RU.UTF-8", "RU", "Привет"}, {"zh_CN", "CN", "你好"},
        {"zh-Hans", "CN", "你好"}, {"ja", "JP", "こんにちは"},      {"de_AT", "DE", "Hallo"},
        {"pt_BR", "PT", "Olá"},    {"ko", "EN", "Hello"},           {"zh", "EN", "Hello"},
        {"zh_TW", "EN", "Hello"},  {"fr", "EN", "Hello"},           {"uk", "EN", "Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Language(c.language);
        // A new source for each case makes the lookup below load the file under the language just
        // set.
        DTextSource* source = Source("Texts");
        EXPECT_EQ(source->GetLocalText("hello"), c.hello);
        EXPECT_EQ(source->language, c.code);
        EXPECT_EQ(source->languageCodes,
                  (std::vector<std::string>{"EN", "RU", "CN", "JP", "DE", "PT"}));
    }
}

TEST_F(DTextSourceTest, EntriesFallBackToEnglishOnlyWhenTheirTextIsEmpty) {
    File("Texts", SIX_LANGUAGES);
    Language("ru");
    DTextSource* source = Source("Texts");
    // Must be opened before the first lookup, because that lookup loads the file and the lines
    // about duplicates are logged during the load.
    Log::Capture log;
    EXPECT_EQ(source->GetLocalText("only_en"), "English only");
    // No RU attribute at all: the entry is not loaded, not taken in English.
    EXPECT_EQ(source->GetLocalText("no_ru"), "");
    EXPECT_TRUE(log.Contains({"Не найден ключ локализации: [no_ru]"}));
    // The first of three entries wins; each repeat is one line.
    EXPECT_EQ(source->GetLocalText("hello"), "Привет");
    int duplicates = 0;
    for (const auto& line : log.Lines())
        duplicates +=
            line.text.find("В словаре локализации есть дубликаты! Они будут пропущены.") !=
            std::string::npos;
    EXPECT_EQ(duplicates, 2);
    // hello, only_en and marks. The entry without RU and the two repeats of hello are not counted.
    EXPECT_EQ(source->KeysTotal(), 3);
}

TEST_F(DTextSourceTest, TextsComeOutInMarkupFormWithTheirLineBreaks) {
    File("Texts", SIX_LANGUAGES);
    DTextSource* source = Source("Texts");
    // The escapes come back as they stand in the file, so a label that reads markup shows <b> as
    // characters and does not turn it into a tag. The line break survives too, although standard
    // XML attribute normalisation would make it a space.
    EXPECT_EQ(source->GetLocalText("marks"), "R&amp;B &lt;b&gt; a\nb");
    // Ampersands and angle brackets are escaped, and double quotes stay as they are.
    EXPECT_EQ(localization::DictionaryXml::Markup("<a href=\"x\">&</a>"),
              "&lt;a href=\"x\"&gt;&amp;&lt;/a&gt;");
}

TEST_F(DTextSourceTest, IndexLookupsFollowTheFilesOrderAndAreEmptyOutOfRange) {
    File("Texts", SIX_LANGUAGES);
    DTextSource* source = Source("Texts");
    // Asking for the total does not itself load the file, so it is 0 until a lookup or Init has
    // run.
    EXPECT_EQ(source->KeysTotal(), 0) << "loaded before the first use";
    struct Case {
        int index;
        const char* text;
    };
    // Loaded at the first index lookup: hello, only_en, no_ru, marks.
    for (const Case& c :
         {Case{0, "Hello"}, Case{2, "Not in Russian"}, Case{4, ""}, Case{-1, ""}, Case{1000, ""}}) {
        SCOPED_TRACE(c.index);
        // Index 4 is one past the end because repeats take no index: it gives an empty text, not
        // "Hello again". Negative and far too large indices are empty as well.
        EXPECT_EQ(source->GetLocalText(c.index), c.text);
    }
    EXPECT_EQ(source->KeysTotal(), 4);
    EXPECT_EQ(source->GetLocalText(source->KeysTotal()), "");
}

// Attributes that are not language codes become further key parts, in the order of the first
// entry. The second entry writes n before mode, yet its key is still level, melody, 2.
TEST_F(DTextSourceTest, ExtraAttributesArePartsOfTheKey) {
    File("Texts", R"(<d>
      <level mode="chords" n="1" EN="Chords one"/>
      <level n="2" mode="melody" EN="Melody two"/>
      <level mode="chords" n="2" EN="Chords two"/>
    </d>)");
    DTextSource* source = Source("Texts");
    EXPECT_EQ(source->GetLocalText("level", "chords", "2"), "Chords two");
    EXPECT_EQ(source->GetLocalText("level", "melody", "2"), "Melody two");
    EXPECT_EQ(source->extraKeys, (std::vector<std::string>{"mode", "n"}));
    Log::Capture log;
    EXPECT_EQ(source->GetLocalText("level"), "") << "a one-part lookup finds nothing";
    // The parts are matched by position, so swapping mode and n misses. The logged line puts the
    // name in brackets and lists the other parts after it, in the order they were asked for.
    EXPECT_EQ(source->GetLocalText("level", "2", "chords"), "");
    EXPECT_TRUE(log.Contains({"[level], 2, chords"}));

    // Keys are compared part by part and with case. Equal keys built separately must hash alike,
    // or a hash table would not find an entry through a key made for the lookup.
    const Key a(std::vector<std::string>{"level", "chords"});
    const Key b(std::vector<std::string>{"level", "chords"});
    EXPECT_TRUE(Key::EqualityComparer{}(a, b));
    EXPECT_EQ(Key::EqualityComparer::Hash(a), Key::EqualityComparer::Hash(b));
    EXPECT_FALSE(Key::EqualityComparer{}(a, Key("level")));
    EXPECT_FALSE(Key::EqualityComparer{}(Key("Level"), Key("level")));
    EXPECT_EQ(Key().ToString(), "");
    // A key with no parts can still be hashed, and its value is fixed here.
    EXPECT_EQ(Key::EqualityComparer::Hash(Key()), 19u);
}

// A file that is missing, not XML or partly wrong: one line naming the file
// and the fault (with its line and column where there is one), the sound
// entries still load, and the lookups that miss add no line.
TEST_F(DTextSourceTest, AFaultyFileGivesOneLineNamingTheFileAndTheFault) {
    struct Case {
        const char* name;
        const char* xml;  // nullptr: no file
        // Pieces that must all occur in the one logged line.
        std::vector<std::string> fault;
        // Entries that remain usable after the fault.
        int loaded;
    };
    const Case cases[] = {
        {"missing", nullptr, {"resources/missing", "Словарь локализации"}, 0},
        {"not_xml", "<d>\n  <a EN=\"x\">\n  <b EN=\"y\"/>\n</d>", {"not_xml.xml", "строка 4"}, 0},
        {"not_closed", "<d><a EN=\"x\"/>", {"not_closed.xml", "не XML", "строка 1, столбец"}, 0},
        {"empty_root", "<d>\n</d>", {"empty_root.xml", "нет ни одной записи", "строка 1"}, 0},
        {"no_root", "<!-- nothing -->", {"no_root.xml", "не XML"}, 0},
        {"no_extra",
         "<d>\n<a k=\"1\" EN=\"x\"/>\n<b EN=\"y\"/>\n<c k=\"3\" EN=\"z\"/></d>",
         {"no_extra.xml", "<b>", "\"k\"", "строка 3, столбец 1"},
         2},
        {"no_english", "<d><a DE=\"x\"/></d>", {"no_english.xml", "EN", "строка 1, столбец 4"}, 0},
        {"empty_no_english",
         "<d><a EN=\"x\" RU=\"a\"/><b RU=\"\"/><c RU=\"\"/></d>",
         {"empty_no_english.xml", "<b>", "ещё ошибок: 1"},
         1},
    };
    // Russian makes the RU="" entries of empty_no_english reach for the English text they do not
    // have.
    Language("ru");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xml != nullptr) File(c.name, c.xml);
        DTextSource* source = Source(c.name);
        Log::Capture log;
        source->Init();
        EXPECT_EQ(source->GetLocalText("header_text"), "");
        EXPECT_EQ(source->GetLocalText("b"), "");
        // Has to be an ASSERT, since the loop below reads the first line and there would be none
        // to read in an empty log.
        ASSERT_EQ(log.Lines().size(), 1u);
        for (const std::string& part : c.fault)
            EXPECT_NE(log.Lines()[0].text.find(part), std::string::npos)
                << part << " in: " << log.Lines()[0].text;
        // Set even when some entries loaded, as in no_extra with two, so a failed load does not
        // mean an empty dictionary.
        EXPECT_TRUE(source->LoadFailed());
        EXPECT_EQ(source->KeysTotal(), c.loaded);
    }
}

TEST_F(DTextSourceTest, ChangeLanguageReloadsAndTheSystemLanguageStillWins) {
    File("Texts", SIX_LANGUAGES);
    Language("de");
    DTextSource* source = Source("Texts");
    // With this off, the code given to ChangeLanguage decides and the German system language is
    // left aside.
    source->runtimeLanguageDefinition = false;
    source->ChangeLanguage("RU");
    EXPECT_EQ(source->GetLocalText("hello"), "Привет");
    Log::Capture log;
    source->ChangeLanguage("KO");
    EXPECT_TRUE(log.Contains({"Язык сменён на неизвестый, будет использован язык по умолчанию."}));
    // An unknown code falls back to English, neither keeping the Russian chosen before nor taking
    // the system's German.
    EXPECT_EQ(source->language, "EN");
    EXPECT_EQ(source->GetLocalText("hello"), "Hello");

    source->runtimeLanguageDefinition = true;
    // The request for RU is overruled by the system language, so the reload gives the German text.
    source->ChangeLanguage("RU");
    EXPECT_EQ(source->GetLocalText("hello"), "Hallo");
}

TEST_F(DTextSourceTest, TheSharedDictionaryIsFoundOrMadeAndLoaded) {
    File("Localization", SIX_LANGUAGES);
    // The scene has no manager yet, so the call creates an object for one, points it at
    // "Localization" and loads it before returning.
    DLocalizationManager* made = DLocalizationManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "Auto_DLocalizationManager");
    EXPECT_EQ(made->resource, "Localization");
    EXPECT_TRUE(made->inited);
    EXPECT_EQ(DLocalizationManager::Instance(), made);

    // A scene load takes it away; the next use finds the new scene's own.
    platform::SceneManager::Register(3, [](platform::Scene& scene) {
        scene.CreateObject("Texts")->AddComponent<DLocalizationManager>()->resource =
            "Localization";
    });
    // The pointer in made must not be used after this load, because its object went with the old
    // scene.
    ASSERT_TRUE(platform::SceneManager::LoadNow(3));
    DLocalizationManager* found = DLocalizationManager::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject().name(), "Texts");
    EXPECT_EQ(found->GetLocalText("hello"), "Hello");
}

TEST_F(DTextSourceTest, LabelsGetTheirTextsAndTemplatesTheirSubstitutes) {
    File("Localization", SIX_LANGUAGES);
    File("Other", "<d><name EN=\"Fretline\"/><hello EN=\"Hi\"/></d>");
    platform::Scene& scene = platform::SceneManager::Current();
    // Both dictionaries have hello, with the texts "Hi" and "Hello", so a label's text shows which
    // one it was read from.
    DTextSource* other = Source("Other");

    struct Case {
        const char* name;
        const char* code;
        std::vector<localization::Substitute> substitutes;
        bool ownSource;
        const char* text;
    };
    // Without substitutes the code is a key; with them it is a template. In "{n} says {h} {h}" the
    // first mark becomes the text of name and both {h} become that of hello, giving "Fretline says
    // Hi Hi". A substitute whose mark is blank is passed over.
    const Case cases[] = {
        {"key", "hello", {}, false, "Hello"},
        {"own source", "hello", {}, true, "Hi"},
        {"template",
         "{n} says {h} {h}",
         {{"{n}", "name"}, {"{h}", "hello"}},
         true,
         "Fretline says Hi Hi"},
        {"blank code", "hello {h}", {{"  ", "name"}, {"{h}", "hello"}}, false, "hello Hello"},
    };
    std::vector<std::pair<platform::Text*, const char*>> plain;
    std::vector<std::pair<platform::RichText*, const char*>> rich;
    for (const Case& c : cases) {
        platform::GameObject* object = scene.CreateObject(c.name);
        // Kept inactive until its fields are filled, so the component does not become active with
        // an empty code or without its source.
        object->SetActive(false);
        auto* label = object->AddComponent<platform::Text>();
        label->text = "scene text";
        // The rich-text label gets the text, the plain one keeps its own.
        auto* richLabel = object->AddComponent<platform::RichText>();
        auto* me = object->AddComponent<localization::DLocalizeMe>();
        me->code = c.code;
        me->substitutes = c.substitutes;
        // Where no source is set, the text comes from the shared "Localization" dictionary.
        if (c.ownSource) me->textSource = other;
        object->SetActive(true);
        plain.emplace_back(label, "scene text");
        rich.emplace_back(richLabel, c.text);
    }
    platform::GameObject* toolObject = scene.CreateObject("Tool");
    toolObject->SetActive(false);
    auto* a = scene.CreateObject("A")->AddComponent<platform::Text>();
    auto* b = scene.CreateObject("B")->AddComponent<platform::RichText>();
    auto* tool = toolObject->AddComponent<localization::GUILocalizationTool>();
    tool->localizedTexts.emplace_back("only_en", a);
    tool->localizedTextMPs.emplace_back("hello", b);
    toolObject->SetActive(true);

    // The labels are checked after one scene update, which lets the newly activated components do
    // their work first.
    platform::SceneManager::Update();
    for (const auto& [label, text] : plain) EXPECT_EQ(label->text, text);
    // Each case pushed one rich label, so the same index finds its name in cases.
    for (std::size_t i = 0; i < rich.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rich[i].first->text, rich[i].second);
    }
    EXPECT_EQ(a->text, "English only");
    EXPECT_EQ(b->text, "Hello");
}

}  // namespace
