#pragma once
// UTF-8 decoding for text drawing.
#include <string_view>
#include <vector>

namespace engine {

// Appends the code points of `text` to `out`. Malformed or overlong sequences and
// surrogates become U+FFFD, one per offending byte, so bad input never stops a string.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

} // namespace engine
