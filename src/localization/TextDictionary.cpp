/*
 * Reads a dictionary file into an ordered list of texts with a hash index over it. Load parses the
 * XML, lets the first entry settle languages and extra attributes, then turns each usable entry
 * into a key and an escaped text. Problems do not throw from here but gather in the report: faults
 * are counted with the first one described, and repeated keys are listed apart.
 */
#include "localization/TextDictionary.h"

#include <pugixml.hpp>

#include <algorithm>

namespace localization {

namespace {

// Literal line breaks in an attribute stay line breaks (the standard XML
// normalisation would turn them into blanks); "\r\n" still becomes "\n".
constexpr unsigned PARSE_OPTIONS = pugi::parse_default & ~pugi::parse_wconv_attribute;

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class Faults {
  public:
    explicit Faults(DictionaryXml::Report& report) : _report(report) {}

    void Add(std::string fault) {
        // Later faults only raise the count; the first description is kept.
        if (_report.faults++ == 0) _report.fault = std::move(fault);
    }

  private:
    DictionaryXml::Report& _report;
};

}  // namespace

bool TextDictionary::Add(Key key, std::string text) {
    if (_index.contains(key)) return false;
    // The size before the append is the new entry's position. The key is copied here because the
    // next line moves it away. Entries are never removed singly, so stored positions stay valid
    // until Clear.
    _index.emplace(key, _entries.size());
    _entries.emplace_back(std::move(key), std::move(text));
    return true;
}

const std::string* TextDictionary::Find(const Key& key) const {
    const auto found = _index.find(key);
    // The pointer leads into the entry list, so a later Add or Clear can invalidate it.
    return found == _index.end() ? nullptr : &_entries[found->second].second;
}

const std::pair<Key, std::string>* TextDictionary::At(std::size_t index) const {
    return index < _entries.size() ? &_entries[index] : nullptr;
}

void TextDictionary::Clear() {
    _entries.clear();
    _index.clear();
}

void TextDictionary::Reserve(std::size_t count) {
    _entries.reserve(count);
    _index.reserve(count);
}

bool DictionaryXml::IsLanguageCode(std::string_view name) {
    return std::find(std::begin(LANGUAGE_CODES), std::end(LANGUAGE_CODES), name) !=
           std::end(LANGUAGE_CODES);
}

// Each input character is looked at once, so the ampersand of an escape just written is not
// escaped again. Quotes pass through unchanged.
std::string DictionaryXml::Markup(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DictionaryXml::Where(std::string_view text, std::size_t offset) {
    // An offset past the end is treated as the end of the text.
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xc0) != 0x80) {
            ++column;  // a character starts here (not a UTF-8 continuation byte)
        }
    }
    return "строка " + std::to_string(line) + ", столбец " + std::to_string(column);
}

DictionaryXml::Report DictionaryXml::Load(std::string_view text, std::string_view language,
                                          TextDictionary& out) {
    // Emptied before parsing, so every early return below leaves an empty dictionary and not the
    // previous texts.
    out.Clear();
    Report report;
    report.language = std::string(language);
    Faults faults(report);

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), PARSE_OPTIONS, pugi::encoding_utf8);
    const auto where = [&](const pugi::xml_node& node) {
        // The offset of an element is that of its name: its '<' stands before.
        const std::ptrdiff_t offset = node.offset_debug();
        return offset <= 0 ? std::string("?") : Where(text, static_cast<std::size_t>(offset - 1));
    };
    if (!parsed) {
        faults.Add(
            "не XML (" + std::string(parsed.description()) + "), " +
            Where(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0))));
        return report;
    }
    const pugi::xml_node root = document.document_element();
    if (!root) {
        faults.Add("нет корневого элемента");
        return report;
    }
    // Text between the entries also forms child nodes, so the first element is searched for
    // instead of taking the first child.
    const pugi::xml_node first = root.find_child(
        [](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
    if (!first) {
        faults.Add("в корневом элементе <" + std::string(root.name()) + "> нет ни одной записи, " +
                   where(root));
        return report;
    }
    // A first entry "item" with attributes EN and kind="big" offers the language EN and the extra
    // attribute kind; its key prints as "[item], big".
    for (const pugi::xml_attribute& attribute : first.attributes()) {
        (IsLanguageCode(attribute.name()) ? report.languageCodes : report.extraKeys)
            .emplace_back(attribute.name());
    }
    if (report.language.empty() || !Contains(report.languageCodes, report.language))
        report.language = DEFAULT_LANGUAGE_CODE;
    // Reached with "EN" chosen but not offered, for instance when "DE" is asked of a file whose
    // first entry has only RU.
    if (!Contains(report.languageCodes, report.language)) {
        faults.Add("первая запись <" + std::string(first.name()) + "> не даёт текстов на " +
                   DEFAULT_LANGUAGE_CODE + ", " + where(first));
        return report;
    }

    // An upper bound for the reservation: repeats and entries with faults are counted too.
    std::size_t selected = 0;
    for (const pugi::xml_node& entry : root.children()) {
        if (entry.type() == pugi::node_element && entry.attribute(report.language.c_str()))
            ++selected;
    }
    out.Reserve(selected);

    for (const pugi::xml_node& entry : root.children()) {
        if (entry.type() != pugi::node_element) continue;
        const pugi::xml_attribute own = entry.attribute(report.language.c_str());
        // No text in this language is not a fault; the entry is left out silently.
        if (!own) continue;
        std::vector<std::string> parts{entry.name()};
        std::string missing;
        for (const std::string& extra : report.extraKeys) {
            const pugi::xml_attribute value = entry.attribute(extra.c_str());
            if (!value) {
                missing = extra;
                break;
            }
            // Parts follow the first entry's attribute order, not this entry's own, so equal
            // values give equal keys.
            parts.emplace_back(value.value());
        }
        if (!missing.empty()) {
            faults.Add("у записи <" + std::string(entry.name()) + "> нет атрибута \"" + missing +
                       "\", " + where(entry));
            continue;
        }
        std::string_view value = own.value();
        // When the chosen language is EN itself, the attribute is found again and the entry is
        // kept with an empty text.
        if (value.empty()) {
            const pugi::xml_attribute english = entry.attribute(DEFAULT_LANGUAGE_CODE);
            if (!english) {
                faults.Add("у записи <" + std::string(entry.name()) +
                           "> пустой текст и нет текста на " + DEFAULT_LANGUAGE_CODE + ", " +
                           where(entry));
                continue;
            }
            value = english.value();
        }
        Key key(std::move(parts));
        // Taken before the key is moved into the dictionary, since the duplicate line still needs
        // it.
        std::string keyText = key.ToString();
        // A repeat does not raise the fault count, so a file with repeats alone still counts as
        // loaded.
        if (!out.Add(std::move(key), Markup(value)))
            report.duplicates.push_back(keyText + ", " + where(entry));
    }
    return report;
}

}  // namespace localization
