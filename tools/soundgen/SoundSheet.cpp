/*
 * Turns the text of a description file into a list of SoundSpec values, line by line. Parse cuts
 * off the comment, splits the rest into words and lets the first word decide: "sound" opens a new
 * entry, "rate" sets the sheet's sample rate, and other keys go to the entry opened last, so line
 * order matters. Problems are collected in the caller's list and parsing goes on, so one run can
 * report several mistakes.
 */
#include "tools/soundgen/SoundSheet.h"

#include <charconv>
#include <cmath>

namespace soundgen {
namespace {

// The returned views point into the caller's text, which must outlive them. Carriage return counts
// as a blank, so files with CRLF line ends parse the same way.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        // The test drops the empty word that trailing blanks would otherwise yield.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word must be consumed, so "12x" fails although from_chars reads the 12. The isfinite
// test is needed because from_chars also accepts "inf" and "nan".
bool ReadNumber(std::string_view word, double& out) {
    if (word == "yes") {
        out = 1;
        return true;
    }
    if (word == "no") {
        out = 0;
        return true;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc{} && end == word.data() + word.size() && std::isfinite(out);
}

bool IsName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

} // namespace

SoundSheet SoundSheet::Parse(std::string_view text, std::string_view file, std::vector<std::string>& errors) {
    SoundSheet sheet;
    int lineNumber = 0;
    std::size_t start = 0;
    // Using <= lets the last line through without a newline. For "a\nb" (size 3) start goes 0, 2,
    // 4, and 4 ends the loop.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        std::string_view line = text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;

        // Only records the message; each caller decides whether to skip the line or carry on.
        const auto fail = [&](const std::string& what) {
            errors.push_back(std::string(file) + ":" + std::to_string(lineNumber) + ": " + what);
        };
        const std::string_view key = words[0];
        if (key == "sound") {
            if (words.size() != 2 || !IsName(words[1])) {
                fail("expected 'sound NAME' with a name of lower-case letters, digits and '_'");
                continue;
            }
            for (const SoundSpec& other : sheet.Sounds) {
                // Names become file names, so a second sound of the same name would overwrite the
                // first one's output. The entry is still added, which lets its own lines be
                // checked too.
                if (other.Name == words[1]) fail("the sound '" + std::string(words[1]) + "' is described twice");
            }
            SoundSpec spec;
            spec.Name = std::string(words[1]);
            spec.Line = lineNumber;
            sheet.Sounds.push_back(std::move(spec));
            continue;
        }
        if (key == "rate") {
            double rate = 0;
            // ReadNumber must run before the range tests, as it fills in rate. The floor test
            // rejects fractions such as 22050.5, which the cast to int would cut.
            if (!sheet.Sounds.empty() || words.size() != 2 || !ReadNumber(words[1], rate) || rate < 8000 || rate > 192000 ||
                rate != std::floor(rate)) {
                fail("expected 'rate HZ' (8000..192000) before the first sound");
                continue;
            }
            sheet.SampleRate = static_cast<int>(rate);
            continue;
        }
        if (sheet.Sounds.empty()) {
            fail("'" + std::string(key) + "' comes before any 'sound NAME' line");
            continue;
        }
        // This reference stays valid because nothing is added to Sounds during the rest of this
        // pass.
        SoundSpec& spec = sheet.Sounds.back();
        if (key == "kind") {
            if (words.size() != 2) fail("expected 'kind NAME'");
            else spec.Kind = std::string(words[1]);
            continue;
        }
        if (words.size() < 2) {
            fail("the key '" + std::string(key) + "' has no value");
            continue;
        }
        std::vector<double> values;
        bool ok = true;
        for (std::size_t i = 1; i < words.size() && ok; ++i) {
            double value = 0;
            ok = ReadNumber(words[i], value);
            if (ok) values.push_back(value);
            else fail("'" + std::string(words[i]) + "' is not a number (key '" + std::string(key) + "')");
        }
        if (!ok) continue;
        // A repeated key is reported, but its later values still replace the earlier ones.
        if (spec.Values.contains(key)) fail("the key '" + std::string(key) + "' is given twice");
        spec.Values[std::string(key)] = std::move(values);
    }
    // The kind may stand anywhere among a sound's lines, so its absence is only certain once the
    // text has ended.
    for (const SoundSpec& spec : sheet.Sounds) {
        if (spec.Kind.empty()) {
            errors.push_back(std::string(file) + ":" + std::to_string(spec.Line) + ": the sound '" + spec.Name + "' has no kind");
        }
    }
    return sheet;
}

} // namespace soundgen
