/*
 * Loads one language of an XML dictionary into memory and answers lookups by key or by index,
 * logging what goes wrong. Init reads the resource, hands it to DictionaryXml::Load and copies the
 * report's language, codes and extra keys into the component. Lookups then read `dictionary`, and
 * `_loadFault` decides whether a miss is logged. The shared manager is registered by its creation
 * hook or by Instance(), and unregistered when it is destroyed.
 */
#include "localization/DTextSource.h"

#include <algorithm>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"

namespace localization {

using Language = platform::Application::Language;

DLocalizationManager* DLocalizationManager::instance = nullptr;

DTextSource::DTextSource()
    : _SystemLanguagesToCodes{{Language::English, "EN"},
                              {Language::Russian, "RU"},
                              {Language::ChineseSimplified, "CN"},
                              {Language::Japanese, "JP"},
                              {Language::German, "DE"},
                              {Language::Portuguese, "PT"}} {}

void DTextSource::Init(bool forced) {
    if (inited && !forced) return;
    if (runtimeLanguageDefinition) {
        const auto code = _SystemLanguagesToCodes.find(platform::Application::SystemLanguage());
        language = code == _SystemLanguagesToCodes.end() ? DictionaryXml::DEFAULT_LANGUAGE_CODE
                                                         : code->second;
    }
    dictionary.Clear();
    extraKeys.clear();
    languageCodes.clear();
    // Set before the file is read, so a missing or broken file is tried once and not again on
    // every lookup; a forced Init or ChangeLanguage tries again.
    inited = true;
    // Counts as failed until the report says otherwise, so the early return for a missing file
    // leaves it set.
    _loadFault = true;

    const std::string name = RESOURCE_FOLDER + resource;
    const auto file =
        platform::Resources::DataFile(name, "Словарь локализации", "его тексты будут пустыми");
    if (!file) return;

    const DictionaryXml::Report report = DictionaryXml::Load(file->text, language, dictionary);
    languageCodes = report.languageCodes;
    extraKeys = report.extraKeys;
    // Keeps the code really loaded: "FR" in a file that offers EN and RU becomes "EN" here.
    language = report.language;
    for (const std::string& where : report.duplicates) {
        platform::Log::Warning("В словаре локализации есть дубликаты! Они будут пропущены. (" +
                               file->file.string() + ": " + where + ")");
    }
    _loadFault = report.faults > 0;
    if (_loadFault) {
        std::string line = "Словарь локализации " + file->file.string() + ": " + report.fault;
        // With three faults the line names the first and adds a count of 2.
        if (report.faults > 1) line += " (и ещё ошибок: " + std::to_string(report.faults - 1) + ")";
        platform::Log::Error(line);
    }
}

std::string DTextSource::GetLocalText(const Key& key) {
    if (const std::string* text = dictionary.Find(key)) return *text;
    if (!_loadFault) platform::Log::Error("Не найден ключ локализации: " + key.ToString());
    return {};
}

std::string DTextSource::GetLocalText(int index) {
    Init();
    if (index < 0) return {};
    const auto* entry = dictionary.At(static_cast<std::size_t>(index));
    return entry ? entry->second : std::string();
}

void DTextSource::ChangeLanguage(const std::string& other) {
    // Checked against the codes of the last load.
    if (std::find(languageCodes.begin(), languageCodes.end(), other) == languageCodes.end())
        platform::Log::Warning("Язык сменён на неизвестый, будет использован язык по умолчанию.");
    language = other;
    // Without this reset Init would return at once and keep the old texts.
    inited = false;
    Init();
}

DLocalizationManager* DLocalizationManager::Instance() {
    if (instance == nullptr)
        instance = platform::SceneManager::Current().FindObjectOfType<DLocalizationManager>();
    if (instance == nullptr) {
        platform::GameObject* object =
            platform::SceneManager::Current().CreateObject(AUTO_OBJECT_NAME);
        // Made inactive so that the settings are in place before its
        // creation hook registers it.
        object->SetActive(false);
        auto* manager = object->AddComponent<DLocalizationManager>();
        manager->resource = DEFAULT_RESOURCE;
        manager->runtimeLanguageDefinition = true;
        object->SetActive(true);
        instance = manager;
        manager->Init();
    }
    return instance;
}

void DLocalizationManager::OnCreate() {
    // The first manager created stays the shared one; a later one does not replace it.
    if (instance == nullptr) instance = this;
}

void DLocalizationManager::OnDestroy() {
    // Destroying a second manager leaves the registered one in place.
    if (instance == this) instance = nullptr;
}

}  // namespace localization
