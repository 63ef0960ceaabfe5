// A text dictionary of the scene: the XML file (TextDictionary.h) of the
// text resource `resource`, in one language, loaded on first use.
//
// The language: with runtimeLanguageDefinition (the default) the code of the
// system language at every load (_SystemLanguagesToCodes; "EN" for every
// other language), else `language` as set in the scene; a code the file
// does not offer becomes "EN".
//
// Faults are logged in the diagnostic log (in Russian, as every line of the
// localization code) and nothing is shown to the player:
// - a missing key: one line naming the key, and the lookup yields "";
// - a key met again in the file: one line per repeat, the first text wins;
// - a file that is missing, not XML or partly wrong (see TextDictionary.h):
//   one line per load naming the file and the first fault, with its line and
//   column; the sound entries still load. Lookups that then miss write no
//   line of their own: the fault line has said why.
//
// DLocalizationManager is the shared dictionary, found in the scene or made
// on demand. main thread
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "localization/Key.h"
#include "localization/TextDictionary.h"
#include "platform/app/Application.h"
#include "platform/scene/Component.h"

namespace localization {

class DTextSource : public platform::Component {
  public:
    // Text resources are looked up under this folder of the assets.
    static constexpr const char* RESOURCE_FOLDER = "resources/";

    // The system languages that select a code of their own.
    std::map<platform::Application::Language, std::string> _SystemLanguagesToCodes;
    TextDictionary dictionary;
    // The name of the text resource (scene setting): "Localization" finds
    // assets/resources/Localization.xml.
    std::string resource;
    std::vector<std::string> extraKeys;
    std::vector<std::string> languageCodes;
    std::string language;
    bool runtimeLanguageDefinition = true;
    bool inited = false;

    DTextSource();
    DTextSource(const DTextSource&) = default;

    // Loads the file; nothing when already loaded, unless `forced`.
    void Init(bool forced = false);

    // Loads if needed, then looks up the one-part key `key`, or with
    // `moreKeys` the key made of `key` followed by them.
    template <class... More>
    std::string GetLocalText(const std::string& key, const More&... moreKeys) {
        Init();
        if constexpr (sizeof...(More) == 0) {
            return GetLocalText(Key(key));
        } else {
            return GetLocalText(Key(std::vector<std::string>{key, std::string(moreKeys)...}));
        }
    }
    std::string GetLocalText(const char* key) { return GetLocalText(std::string(key)); }
    // Looks up in the loaded dictionary; does not load by itself.
    std::string GetLocalText(const Key& key);
    // Loads if needed; the text at `index` in the file's order, "" out of
    // range.
    std::string GetLocalText(int index);
    // The number of loaded entries; 0 before loading.
    int KeysTotal() const { return static_cast<int>(dictionary.size()); }

    // Loads again in `other` (a code the file does not offer is logged); with
    // runtimeLanguageDefinition the system language wins again.
    void ChangeLanguage(const std::string& other);

    // The last load found the file missing or at fault.
    bool LoadFailed() const { return _loadFault; }

  private:
    bool _loadFault = false;
};

// The shared dictionary: a DTextSource with a static instance.
class DLocalizationManager : public DTextSource {
  public:
    static constexpr const char* DEFAULT_RESOURCE = "Localization";
    static constexpr const char* AUTO_OBJECT_NAME = "Auto_DLocalizationManager";

    // The live instance; else an active one of the loaded scene; else a new
    // object "Auto_DLocalizationManager" in the current scene with resource
    // "Localization", loaded at once.
    static DLocalizationManager* Instance();

    static DLocalizationManager* instance;

    // Forgets the instance (for tests that free scenes without their hooks).
    static void ResetRunState() { instance = nullptr; }

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace localization
