/*
 * Walks the bytes once, taking the sequence length from each lead byte, gathering six bits per
 * continuation byte and checking the result before appending it. The output vector is never
 * cleared, so a caller reusing one must empty it.
 */
#include "engine/ui/Utf8.h"

namespace engine {

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    constexpr char32_t replacement = 0xFFFD;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codepoint = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codepoint = lead & 0x1F;
            // The smallest value that needs this length; anything below it is overlong, as C0 80
            // would give 0.
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codepoint = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codepoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(replacement);
            ++i;
            continue;
        }
        // Checked before the loop reads ahead, so a sequence cut off by the end of the text is
        // never read past it.
        bool valid = i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // For E2 82 AC the value grows from 2 to 0x82 to 0x20AC.
            if ((next & 0xC0) != 0x80) valid = false;
            else codepoint = (codepoint << 6) | (next & 0x3F);
        }
        if (valid && (codepoint < minimum || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(replacement);
            // Skipping only the lead byte lets decoding resume at the next one: E2 41 gives U+FFFD
            // and then 'A'.
            ++i;
            continue;
        }
        out.push_back(codepoint);
        i += static_cast<std::size_t>(length);
    }
}

} // namespace engine
