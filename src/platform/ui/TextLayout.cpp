/*
 * Splits styled runs into words, spaces and line breaks, and packs them into lines. Build scans
 * the runs and feeds a LineBuilder, which holds the current line and the spaces waiting after it.
 * Those spaces join the line only when a word follows on it, or when the line ends at a '\n' or at
 * the end of the text. Finish measures the pieces, stores the line and clears both.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace platform {

namespace {

// One UTF-8 character (or a stray byte) at `i`: its length in bytes.
std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (c >= 0xF0) {
        n = 4;
    } else if (c >= 0xE0) {
        n = 3;
    } else if (c >= 0xC0) {
        n = 2;
    }
    // At least 1 while `i` is inside the text, so callers advance. A character cut short is
    // limited to the bytes left: a 3-byte lead with 2 bytes remaining gives 2.
    return std::min(n, s.size() - i);
}

struct Piece {
    std::string text;
    int style;
};

// Builds one line at a time.
class LineBuilder {
  public:
    LineBuilder(const TextLayout::Measure& measure, std::optional<float> wrap)
        : _measure(measure), _wrap(wrap) {}

    std::vector<TextLayout::Line> lines;

    // A word (pieces without spaces) after the spaces gathered before it.
    void AddWord(const std::vector<Piece>& word) {
        // Build flushes at every space and '\n', so repeated separators arrive here with no word.
        if (word.empty()) return;
        std::vector<Piece> candidate = _line;
        Append(candidate, _spaces);
        Append(candidate, word);
        if (!_wrap || _line.empty() || Width(candidate) <= *_wrap) {
            if (_wrap && _line.empty() && Width(candidate) > *_wrap) {
                // Too wide even alone: break it between characters.
                Append(_line, _spaces);
                _spaces.clear();
                AddByCharacter(word);
                return;
            }
            _line = std::move(candidate);
            _spaces.clear();
            return;
        }
        // The word does not fit, so the line is closed and its waiting spaces dropped. With 10
        // pixels a character and a width of 50, "aa bbb" needs 60 and gives "aa" and "bbb". The
        // second call finds an empty line, so it goes no deeper.
        Finish();
        AddWord(word);
    }

    void AddSpace(const Piece& space) { _spaces.push_back(space); }

    void NewLine() {
        // Finish discards waiting spaces, so those before a '\n' are added first and count in the
        // line's width.
        Append(_line, _spaces);
        Finish();
    }

    void End() {
        // The last line is stored even when empty, so empty text gives one line and "a\n" gives
        // two.
        Append(_line, _spaces);
        Finish();
    }

  private:
    void AddByCharacter(const std::vector<Piece>& word) {
        for (const Piece& piece : word) {
            for (std::size_t i = 0; i < piece.text.size();) {
                const std::size_t n = CharLength(piece.text, i);
                const std::vector<Piece> ch{{piece.text.substr(i, n), piece.style}};
                std::vector<Piece> candidate = _line;
                Append(candidate, ch);
                // Reached only with a wrap width set. A character goes on an empty line even when
                // it is too wide, so each step makes progress. At 10 pixels each and a width of
                // 25, "abcde" gives "ab" and "cd", and "e" stays open for the next word.
                if (!_line.empty() && Width(candidate) > *_wrap) {
                    Finish();
                    candidate = ch;
                }
                _line = std::move(candidate);
                i += n;
            }
        }
    }

    static void Append(std::vector<Piece>& line, const std::vector<Piece>& more) {
        for (const Piece& p : more) {
            // Joining equal styles lets the text be measured and drawn as one string, and keeps
            // neighbouring segments different in style.
            if (!line.empty() && line.back().style == p.style) {
                line.back().text += p.text;
            } else {
                line.push_back(p);
            }
        }
    }

    float Width(const std::vector<Piece>& line) const {
        float w = 0.0f;
        for (const Piece& p : line) w += _measure(p.text);
        return w;
    }

    void Finish() {
        TextLayout::Line line;
        for (const Piece& p : _line) {
            const float w = _measure(p.text);
            line.segments.push_back({p.text, p.style, line.width, w});
            line.width += w;
        }
        lines.push_back(std::move(line));
        _line.clear();
        _spaces.clear();
    }

    const TextLayout::Measure& _measure;
    std::optional<float> _wrap;
    std::vector<Piece> _line;
    std::vector<Piece> _spaces;
};

}  // namespace

std::vector<TextLayout::Line> TextLayout::Build(const std::vector<TextRun>& runs,
                                                const Measure& measure,
                                                std::optional<float> wrapWidth) {
    LineBuilder builder(measure, wrapWidth);
    // Lives across runs, so a word whose style changes midway stays one word and does not break
    // there.
    std::vector<Piece> word;
    const auto flushWord = [&] {
        builder.AddWord(word);
        word.clear();
    };
    for (const TextRun& run : runs) {
        std::size_t i = 0;
        while (i < run.text.size()) {
            const char c = run.text[i];
            if (c == '\n') {
                flushWord();
                builder.NewLine();
                ++i;
            } else if (c == ' ') {
                flushWord();
                builder.AddSpace({" ", run.style});
                ++i;
            } else {
                std::size_t end = i;
                // Searching by byte is enough, since bytes of a multi-byte UTF-8 character never
                // equal a space or '\n'.
                while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') {
                    ++end;
                }
                word.push_back({run.text.substr(i, end - i), run.style});
                i = end;
            }
        }
    }
    // The last word has no separator after it, so it must be added before End closes the line.
    flushWord();
    builder.End();
    return builder.lines;
}

}  // namespace platform
