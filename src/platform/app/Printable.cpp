/*
 * Escapes control bytes and backslashes, and cuts long text without splitting a UTF-8 character.
 */
#include "platform/app/Printable.h"

namespace platform {

std::string Printable(std::string_view text, std::size_t maxBytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    std::size_t taken = 0;
    // The limit is tested before each input byte, so an escape may pass it: at 199 of 200 bytes, a
    // newline adds the four of \x0a and gives 203.
    for (; taken < text.size() && out.size() < maxBytes; ++taken) {
        const auto c = static_cast<unsigned char>(text[taken]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xf]);
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    if (taken < text.size()) {
        // Do not end inside a UTF-8 sequence.
        std::size_t lead = out.size();
        std::size_t following = 0;
        while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xc0) == 0x80) {
            --lead;
            ++following;
        }
        if (lead > 0) {
            const auto first = static_cast<unsigned char>(out[lead - 1]);
            // The lead byte tells how many bytes must follow: after a cut behind 0xe2 0x82, needs
            // is 2 and following is 1, so both bytes are dropped.
            const std::size_t needs = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : first >= 0xc0 ? 1 : 0;
            if (following < needs) out.resize(lead - 1);
        }
        out += "...";
    }
    return out;
}

}  // namespace platform
