/*
 * Checks how a text sheet of sounds is parsed: a well-formed sheet must yield the expected fields,
 * and a malformed one an exact first message. Parse takes the text, a name that prefixes its
 * messages and a list that receives them. The second test runs from a table, so a new rule is
 * covered by adding a row.
 */
#include "tools/soundgen/SoundSheet.h"

#include <gtest/gtest.h>

namespace {

using soundgen::SoundSheet;

TEST(SoundSheetTest, ReadsRateSoundsKindsAndValues) {
    const char* text = R"(# a comment line
rate 44100
sound engine_low   # trailing comment
  kind engine
  firing 34
  harmonics 1 0.5 0.25
sound wind
kind texture
	swell yes
loop no
)";
    std::vector<std::string> errors;
    const SoundSheet sheet = SoundSheet::Parse(text, "sounds.txt", errors);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(sheet.SampleRate, 44100);
    ASSERT_EQ(sheet.Sounds.size(), 2u);
    EXPECT_EQ(sheet.Sounds[0].Name, "engine_low");
    EXPECT_EQ(sheet.Sounds[0].Kind, "engine");
    EXPECT_EQ(sheet.Sounds[0].Line, 3);
    EXPECT_EQ(sheet.Sounds[0].Values.at("firing"), std::vector<double>{34});
    EXPECT_EQ(sheet.Sounds[0].Values.at("harmonics"), (std::vector<double>{1, 0.5, 0.25}));
    EXPECT_EQ(sheet.Sounds[1].Kind, "texture");
    // Switches are stored as numbers, yes as 1 and no as 0.
    EXPECT_EQ(sheet.Sounds[1].Values.at("swell"), std::vector<double>{1});
    EXPECT_EQ(sheet.Sounds[1].Values.at("loop"), std::vector<double>{0});
}

TEST(SoundSheetTest, ProblemsNameTheFileAndLine) {
    struct Case {
        const char* Text;
        const char* Error;
    };
    const Case cases[] = {
        {"firing 3\n", "f.txt:1: 'firing' comes before any 'sound NAME' line"},
        {"sound Engine\nkind engine\n", "f.txt:1: expected 'sound NAME' with a name of lower-case letters, digits and '_'"},
        {"sound a b\n", "f.txt:1: expected 'sound NAME' with a name of lower-case letters, digits and '_'"},
        {"sound a\nkind engine\nfiring fast\n", "f.txt:3: 'fast' is not a number (key 'firing')"},
        {"sound a\nkind engine\nfiring\n", "f.txt:3: the key 'firing' has no value"},
        {"sound a\nkind engine\nfiring 1\nfiring 2\n", "f.txt:4: the key 'firing' is given twice"},
        {"sound a\nkind engine\n\nsound a\nkind engine\n", "f.txt:4: the sound 'a' is described twice"},
        {"sound a\n", "f.txt:1: the sound 'a' has no kind"},
        {"sound a\nkind\n", "f.txt:2: expected 'kind NAME'"},
        {"rate 100\n", "f.txt:1: expected 'rate HZ' (8000..192000) before the first sound"},
        {"sound a\nkind engine\nrate 22050\n", "f.txt:3: expected 'rate HZ' (8000..192000) before the first sound"},
        {"sound a\nkind engine\nfiring nan\n", "f.txt:3: 'nan' is not a number (key 'firing')"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Text);
        std::vector<std::string> errors;
        SoundSheet::Parse(item.Text, "f.txt", errors);
        // Stops here on an empty list, because front() below needs an element.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), item.Error);
    }
}

} // namespace
