// The texts of one language of an XML dictionary file, and the reader that
// fills them.
//
// The file: the root element may have any name; each child element of the
// root is one entry, named by its key. An entry's attributes are language
// attributes, named by one of LANGUAGE_CODES, whose value is the entry's
// text in that language, or extra attributes, with any other name, whose
// values are further parts of the entry's key:
//
//   <texts>
//     <header_text EN="Privacy" RU="Конфиденциальность"/>
//     <button_ok EN="OK" RU="OK"/>
//   </texts>
//
// The first entry decides which languages the file offers and which extra
// attribute names exist (in the order they stand on it). Every entry carries
// every extra attribute of the first entry. An entry whose text in the
// chosen language is empty carries an "EN" attribute, which then supplies
// the text; an entry without an attribute for the chosen language is left
// out. A text comes out in markup form: "&", "<" and ">" as "&amp;", "&lt;"
// and "&gt;", everything else (line breaks included) unchanged, so a rich
// text label shows it as written.
//
// Values; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "localization/Key.h"

namespace localization {

// Texts by key, in the order they were added.
class TextDictionary {
  public:
    // Adds the entry; false (and nothing changes) when the key is there.
    bool Add(Key key, std::string text);
    // The text of `key`, or nullptr.
    const std::string* Find(const Key& key) const;
    // The entry at `index` in insertion order; nullptr when out of range.
    const std::pair<Key, std::string>* At(std::size_t index) const;
    std::size_t size() const { return _entries.size(); }
    void Clear();
    void Reserve(std::size_t count);

  private:
    std::vector<std::pair<Key, std::string>> _entries;
    std::unordered_map<Key, std::size_t, Key::EqualityComparer, Key::EqualityComparer> _index;
};

class DictionaryXml {
  public:
    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";
    // The codes a file may offer, in the order of the system languages
    // that select them (English, Russian, Chinese (Simplified), Japanese,
    // German, Portuguese).
    static constexpr std::string_view LANGUAGE_CODES[] = {"EN", "RU", "CN", "JP", "DE", "PT"};
    static bool IsLanguageCode(std::string_view name);

    // What a load found besides the texts.
    struct Report {
        std::vector<std::string> languageCodes;  // the codes the file offers
        std::vector<std::string> extraKeys;      // its extra attribute names
        std::string language;                    // the code whose texts were loaded
        // The keys met again after their first entry (the first text wins),
        // with where each stands ("line L, column C").
        std::vector<std::string> duplicates;
        // The first fault of a file that is not as described above (not XML,
        // no entry, an entry without an extra attribute or without the "EN"
        // text it needs, no texts in the language or in "EN"), with its line
        // and column where there is one; empty for a sound file. Entries
        // with a fault are left out; the others load.
        std::string fault;
        int faults = 0;
    };

    // Parses `text` and fills `out` (emptied first) with the texts of
    // `language`, or of "EN" when the file does not offer `language`.
    static Report Load(std::string_view text, std::string_view language, TextDictionary& out);

    // `value` in markup form.
    static std::string Markup(std::string_view value);

    // "line L, column C" of a byte offset into `text` (both from 1; the
    // column counts characters, not bytes).
    static std::string Where(std::string_view text, std::size_t offset);
};

}  // namespace localization
