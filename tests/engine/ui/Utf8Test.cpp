/*
 * Runs DecodeUtf8 over a table of strings and compares code points; in the broken cases each
 * offending byte yields its own U+FFFD, so F4 90 80 80 gives four.
 */
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Utf8, DecodesWellFormedAndReplacesBrokenSequences) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<char32_t> Expected;
    };
    // Some literals are split because a hex escape would otherwise swallow the following letter as
    // another digit.
    const Case cases[] = {
        {"ascii", "Go!", {U'G', U'o', U'!'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x9A\x97", {0x1F697}},
        {"a lone continuation byte",
         "a\x80"
         "b",
         {U'a', 0xFFFD, U'b'}},
        {"cut short at the end", "\xE2\x82", {0xFFFD, 0xFFFD}},
        {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"an invalid lead byte",
         "\xFF"
         "a",
         {0xFFFD, U'a'}},
    };
    for (const Case& c : cases) {
        // The leading 'x' proves that decoding appends: a decoder that cleared the vector would
        // lose it.
        std::vector<char32_t> out{U'x'};
        DecodeUtf8(c.Text, out);
        std::vector<char32_t> expected{U'x'};
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        EXPECT_EQ(out, expected) << c.Name;
    }
}

} // namespace
} // namespace engine
