// libFuzzer entry for the XML text dictionary reader: any bytes are read as a
// dictionary file in each language code and in one the file cannot offer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "localization/TextDictionary.h"

namespace {

// A text in markup form: no bare '<' or '>', and every '&' starts one of the
// three entities the reader writes.
bool IsMarkupForm(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' || text[i] == '>') return false;
        if (text[i] == '&') {
            const std::string_view rest = std::string_view(text).substr(i);
            if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") &&
                !rest.starts_with("&gt;"))
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using localization::DictionaryXml;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view language : {"EN", "RU", "JP", "KO", ""}) {
        localization::TextDictionary dictionary;
        const DictionaryXml::Report report = DictionaryXml::Load(text, language, dictionary);
        // A fault is counted and said; a file with entries offers the
        // language they were loaded in.
        if ((report.faults > 0) != !report.fault.empty()) __builtin_trap();
        if (dictionary.size() > 0 && !DictionaryXml::IsLanguageCode(report.language))
            __builtin_trap();
        for (std::size_t i = 0; i < dictionary.size(); ++i) {
            const auto* entry = dictionary.At(i);
            if (entry == nullptr || !IsMarkupForm(entry->second)) __builtin_trap();
            if (dictionary.Find(entry->first) != &entry->second) __builtin_trap();
            if (entry->first.allKeys().size() != report.extraKeys.size() + 1) __builtin_trap();
        }
        if (dictionary.At(dictionary.size()) != nullptr) __builtin_trap();
    }
    return 0;
}
