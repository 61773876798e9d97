/*
 * Checks how WAV data becomes an AudioClip, from raw bytes up to the sounds used by a scene.
 * WavImage writes a small WAV file into memory; its bytes go straight to FromWav, or through
 * WriteFile into the fixture's folder, from where Load finds them by content path. Failure texts
 * are compared word for word, so a change of wording in the decoder or loader has to be made here
 * too. The last test reads the sounds generated by the build and measures their samples.
 */
#include "engine/audio/AudioClip.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/data/SceneSerializer.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using engine::AudioClip;
using engine::LogLevel;

// A WAV image built field by field, so each test states exactly what the file holds.
struct WavImage {
    // The encoding tag: 1 is PCM and 3 is floating point.
    std::uint16_t Format = 1;
    std::uint16_t Channels = 1;
    std::uint32_t Rate = 8000;
    // Only the header uses this. Samples are written as 16 bits whatever it says, so 8 or 32 makes
    // a file that declares an encoding it does not hold.
    std::uint16_t Bits = 16;
    int BlockAlign = -1;          // -1: channels * 2
    std::vector<std::int16_t> Samples = {1, -2, 3, -4};
    int DataSize = -1;            // -1: the real size
    bool Extensible = false;      // a 40-byte "fmt " carrying PCM in its GUID
    bool OddChunkFirst = false;   // a 3-byte chunk (padded to 4) before "fmt "
    // Puts "data" ahead of "fmt ", so a reader meets samples before it knows their layout.
    bool DataFirst = false;
    bool OmitFormat = false;
    bool OmitData = false;
    bool OddTrailingByte = false; // one byte of a next sample in "data"

    // Builds the "fmt " and "data" chunks apart, joins them in the order the flags ask for, and
    // adds the RIFF header last because it holds the size of the body. The default image is 52
    // bytes: 12 of header, 24 of "fmt " and 16 of "data".
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> body;
        // WAV numbers are stored low byte first. The casts drop the higher bits, so 0x1234 becomes
        // 0x34, 0x12.
        const auto put16 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        const auto put32 = [&](std::vector<std::uint8_t>& out, std::uint32_t v) {
            put16(out, v & 0xffff);
            put16(out, v >> 16);
        };
        const auto id = [](std::vector<std::uint8_t>& out, const char* text) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
        };

        std::vector<std::uint8_t> fmt;
        id(fmt, "fmt ");
        // The extensible form adds 24 bytes to the basic 16: a 2-byte size field and the 22 bytes
        // it announces.
        put32(fmt, Extensible ? 40 : 16);
        // 0xFFFE marks the extensible form; the real encoding then follows in the GUID.
        put16(fmt, Extensible ? 0xFFFE : Format);
        put16(fmt, Channels);
        put32(fmt, Rate);
        // Bytes in one frame at 2 bytes a sample: 2 for mono, 4 for stereo.
        const std::uint32_t align = BlockAlign < 0 ? Channels * 2u : static_cast<std::uint32_t>(BlockAlign);
        put32(fmt, Rate * align);
        put16(fmt, align);
        put16(fmt, Bits);
        if (Extensible) {
            // The 22 bytes that follow are valid bits (2), speaker mask (4) and GUID (16).
            put16(fmt, 22);
            put16(fmt, Bits);
            // Speaker mask: 3 is front left plus front right, 4 is front centre.
            put32(fmt, Channels == 2 ? 3 : 4);
            put16(fmt, Format); // the GUID's first two bytes name the encoding
            // Filler and not a real GUID tail, so the extensible case decodes only if the reader
            // goes by the first two bytes.
            for (int i = 0; i < 14; ++i) fmt.push_back(static_cast<std::uint8_t>(i));
        }
        std::vector<std::uint8_t> data;
        id(data, "data");
        const std::uint32_t real = static_cast<std::uint32_t>(Samples.size() * 2 + (OddTrailingByte ? 1 : 0));
        // The declared size may differ from the real one, which is how the truncated files are
        // made.
        put32(data, DataSize < 0 ? real : static_cast<std::uint32_t>(DataSize));
        for (std::int16_t s : Samples) put16(data, static_cast<std::uint16_t>(s));
        if (OddTrailingByte) data.push_back(0x7f);

        if (OddChunkFirst) {
            id(body, "LIST");
            // The size says 3 although 4 bytes follow: the padding byte is not counted, and a
            // reader that forgets it starts one byte early on the next chunk.
            put32(body, 3);
            body.insert(body.end(), {'a', 'b', 'c', 0});
        }
        if (DataFirst && !OmitData) body.insert(body.end(), data.begin(), data.end());
        if (!OmitFormat) body.insert(body.end(), fmt.begin(), fmt.end());
        if (!DataFirst && !OmitData) body.insert(body.end(), data.begin(), data.end());

        std::vector<std::uint8_t> file;
        id(file, "RIFF");
        // The RIFF size counts the "WAVE" tag (4 bytes) and the body, but not its own 8-byte chunk
        // header.
        put32(file, static_cast<std::uint32_t>(body.size() + 4));
        id(file, "WAVE");
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // An output stream creates a file but not the folders above it.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class AudioClipTest : public audiotest::AudioFixture {};

TEST_F(AudioClipTest, ClipsFromSamplesReportTheirShape) {
    struct Case {
        int Channels, Rate;
        std::size_t Samples;
        std::size_t Frames;
        double Seconds;
    };
    // Frames are samples divided by channels, and seconds are frames divided by rate: 44100 stereo
    // samples give 22050 frames, or 0.5 s at 44100 Hz. An empty clip is valid and has length 0.
    const Case cases[] = {
        {1, 8000, 8000, 8000, 1.0},
        {2, 44100, 44100, 22050, 0.5},
        {2, 48000, 7, 3, 3.0 / 48000}, // the partial frame is dropped
        {1, 22050, 0, 0, 0.0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::to_string(item.Channels) + " channels at " + std::to_string(item.Rate));
        const AudioClip clip(std::vector<std::int16_t>(item.Samples, 5), item.Channels, item.Rate);
        EXPECT_EQ(clip.Channels(), item.Channels);
        EXPECT_EQ(clip.SampleRate(), item.Rate);
        EXPECT_EQ(clip.FrameCount(), item.Frames);
        EXPECT_DOUBLE_EQ(clip.LengthSeconds(), item.Seconds);
        EXPECT_FLOAT_EQ(clip.Length(), static_cast<float>(item.Seconds));
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(AudioClipTest, UnsupportedShapesGiveAnEmptyClipAndOneLine) {
    // 60 samples divide evenly into 6 channels, so the channel count alone is what makes this clip
    // unsupported.
    const AudioClip six(std::vector<std::int16_t>(60), 6, 8000);
    const AudioClip noRate(std::vector<std::int16_t>(60), 1, 0);
    for (const AudioClip* clip : {&six, &noRate}) {
        EXPECT_EQ(clip->FrameCount(), 0u);
        EXPECT_EQ(clip->Length(), 0.f);
    }
    EXPECT_EQ(Logged.Count(LogLevel::Error, "AudioClip: 6 channels at 8000 Hz is not supported (1 or 2 channels, 1..384000 Hz)"), 1);
    // Two bad clips, two errors: no shape is reported twice.
    EXPECT_EQ(Logged.Errors(), 2);
}

TEST_F(AudioClipTest, WellFormedWavFilesDecode) {
    struct Case {
        const char* Name;
        WavImage Image;
        int Channels;
        std::size_t Frames;
    };
    WavImage stereo;
    stereo.Channels = 2;
    // Not the default rate, so a decoder that ignored the header's rate would be caught.
    stereo.Rate = 44100;
    stereo.Samples = {100, -100, 200, -200, 300, -300};
    WavImage extensible;
    extensible.Extensible = true;
    WavImage padded;
    padded.OddChunkFirst = true;
    WavImage oddData;
    // "data" then declares 9 bytes: four whole samples and one byte over, which is dropped and not
    // treated as an error.
    oddData.OddTrailingByte = true;
    const Case cases[] = {
        {"plain mono", WavImage{}, 1, 4},
        {"stereo", stereo, 2, 3},
        {"extensible header", extensible, 1, 4},
        {"odd chunk padded before fmt", padded, 1, 4},
        {"odd byte after the samples", oddData, 1, 4},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        std::string failure;
        const std::unique_ptr<AudioClip> clip = AudioClip::FromWav(item.Image.Bytes(), failure);
        ASSERT_NE(clip, nullptr) << failure;
        EXPECT_EQ(clip->Channels(), item.Channels);
        EXPECT_EQ(clip->SampleRate(), static_cast<int>(item.Image.Rate));
        EXPECT_EQ(clip->FrameCount(), item.Frames);
        // Compares the values too and not just the count, so wrong byte order or a lost sign would
        // show.
        EXPECT_EQ(clip->Samples(), item.Image.Samples);
    }
}

TEST_F(AudioClipTest, MalformedWavFilesNameWhatIsWrong) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Failure;
    };
    WavImage floats;
    floats.Format = 3;
    // The block size stays at 2, which does not fit 32 bits either. The expected text names the
    // encoding, so that check has to come before the block size check.
    floats.Bits = 32;
    WavImage eightBit;
    eightBit.Bits = 8;
    WavImage surround;
    // The block size follows the channels (12), so the channel count is the only thing wrong.
    surround.Channels = 6;
    WavImage noRate;
    noRate.Rate = 0;
    WavImage badAlign;
    // One channel of 16 bits needs a block of 2 bytes.
    badAlign.BlockAlign = 3;
    WavImage truncated;
    // Four samples are 8 bytes, far fewer than the 1000 declared.
    truncated.DataSize = 1000;
    WavImage dataFirst;
    dataFirst.DataFirst = true;
    WavImage noData;
    noData.OmitData = true;
    WavImage onlyList;
    // Leaves a proper RIFF file whose only chunk is "LIST". Both needed chunks are absent, and the
    // missing format is the one reported.
    onlyList.OddChunkFirst = true;
    onlyList.OmitData = true;
    onlyList.OmitFormat = true;
    WavImage extensibleFloat;
    extensibleFloat.Extensible = true;
    // The failure must name the encoding found in the GUID, 3, and not the 0xFFFE in front of it.
    extensibleFloat.Format = 3;
    std::vector<std::uint8_t> shortFormat = WavImage{}.Bytes();
    // Offset 16 is the low byte of the chunk size: 12 bytes of RIFF header plus the 4 of the "fmt
    // " tag. 10 is less than the 16 a format needs.
    shortFormat[16] = 10; // "fmt " declares 10 bytes
    const Case cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file (no RIFF/WAVE header)"},
        {"empty", {}, "not a WAV file (no RIFF/WAVE header)"},
        {"float", floats.Bytes(), "unsupported encoding (format 3, 32 bits); only 16-bit PCM is supported"},
        {"8 bit", eightBit.Bytes(), "unsupported encoding (format 1, 8 bits); only 16-bit PCM is supported"},
        {"extensible float", extensibleFloat.Bytes(), "unsupported encoding (format 3, 16 bits); only 16-bit PCM is supported"},
        {"surround", surround.Bytes(), "6 channels; only mono and stereo are supported"},
        {"no rate", noRate.Bytes(), "sample rate 0 Hz is outside 1..384000"},
        {"block size", badAlign.Bytes(), "block size 3 does not match 1 channels of 16 bits"},
        {"truncated data", truncated.Bytes(), "the \"data\" chunk is truncated (1000 bytes declared, 8 present)"},
        {"data first", dataFirst.Bytes(), "the \"data\" chunk comes before any \"fmt \" chunk"},
        {"no data", noData.Bytes(), "no \"data\" chunk"},
        {"no format", onlyList.Bytes(), "no \"fmt \" chunk"},
        {"short format", shortFormat, "the \"fmt \" chunk is truncated"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        std::string failure;
        EXPECT_EQ(AudioClip::FromWav(item.Bytes, failure), nullptr);
        EXPECT_EQ(failure, item.Failure);
    }
}

TEST_F(AudioClipTest, EveryTruncationOrCorruptionIsHandled) {
    WavImage image;
    image.Channels = 2;
    image.OddChunkFirst = true;
    image.Samples = std::vector<std::int16_t>(64, 1234);
    // 184 bytes: 12 of RIFF header, 12 of "LIST", 24 of "fmt ", 8 of "data" header and 128 of
    // samples. The headers end at byte 56, so damaging the first 60 below reaches the headers in
    // full and two samples.
    const std::vector<std::uint8_t> bytes = image.Bytes();
    int decoded = 0;
    // Stops one short of the full length, as the whole file would decode.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::string failure;
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        const std::unique_ptr<AudioClip> clip = AudioClip::FromWav(prefix, failure);
        // A cut file never yields a clip longer than what is there, and a refusal says why.
        if (clip != nullptr) {
            ++decoded;
            EXPECT_LE(clip->Samples().size() * 2, length);
        } else {
            EXPECT_FALSE(failure.empty()) << length;
        }
    }
    EXPECT_EQ(decoded, 0); // the data size is checked, so no prefix passes as whole
    // Every byte flipped in turn: decoding must end, whatever it decides.
    for (std::size_t at = 0; at < 60; ++at) {
        std::vector<std::uint8_t> damaged = bytes;
        // Inverts the eight bits of one byte, on a new copy each time, so damage does not add up.
        damaged[at] ^= 0xff;
        std::string failure;
        const std::unique_ptr<AudioClip> clip = AudioClip::FromWav(damaged, failure);
        if (clip != nullptr) {
            EXPECT_LE(clip->Samples().size(), 128u);
        }
    }
}

TEST_F(AudioClipTest, LoadsByContentPathOnceWithOrWithoutTheEnding) {
    WriteFile(Folder / "sounds/beep.wav", WavImage{}.Bytes());
    AudioClip* clip = AudioClip::Load("sounds/beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Path, "sounds/beep");
    EXPECT_EQ(clip->Name, "beep");
    EXPECT_EQ(clip->FrameCount(), 4u);
    // The same pointer shows that both spellings lead to one cached clip and not to two copies.
    EXPECT_EQ(AudioClip::Load("sounds/beep.wav"), clip);
    EXPECT_TRUE(AudioClip::IsLoaded("sounds/beep.wav"));
    EXPECT_EQ(AudioClip::FindFile("sounds/beep"), Folder / "sounds/beep.wav");
    EXPECT_EQ(Logged.Errors(), 0);

    // The handle must turn null when the clip is unloaded. The raw `clip` pointer gets no such
    // notice, so it is not used from here on.
    const engine::Ref<AudioClip> held(clip);
    AudioClip::UnloadAll();
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_FALSE(AudioClip::IsLoaded("sounds/beep"));
    // Unloading only empties the cache; the next Load reads the file again.
    EXPECT_NE(AudioClip::Load("sounds/beep"), nullptr);
}

TEST_F(AudioClipTest, FoldersAreSearchedInOrder) {
    const std::filesystem::path first = Folder / "first";
    const std::filesystem::path second = Folder / "second";
    WavImage longer;
    // 10 samples against the default 4 tell which folder a clip came from.
    longer.Samples = std::vector<std::int16_t>(10, 7);
    WriteFile(first / "sounds/a.wav", longer.Bytes());
    WriteFile(second / "sounds/a.wav", WavImage{}.Bytes());
    WriteFile(second / "sounds/b.wav", WavImage{}.Bytes());
    engine::Resources::SetContentFolders({first, second});
    EXPECT_EQ(AudioClip::Load("sounds/a")->FrameCount(), 10u);
    EXPECT_EQ(AudioClip::Load("sounds/b")->FrameCount(), 4u); // falls through to the next folder
    EXPECT_EQ(AudioClip::FindFile("sounds/c"), std::nullopt);
}

TEST_F(AudioClipTest, FailedLoadsGiveOneLineNamingTheFile) {
    // 13 bytes, more than the 12 of a RIFF/WAVE header, so it is refused for its content and not
    // for its length.
    WriteFile(Folder / "sounds/bad.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '!', '!'});
    WavImage truncated;
    truncated.DataSize = 64;
    WriteFile(Folder / "sounds/cut.wav", truncated.Bytes());
    // A folder with a fitting name must count as "not found" and must not be opened as a file.
    std::filesystem::create_directories(Folder / "sounds/folder.wav");
    struct Case {
        const char* Path;
        const char* Line;
    };
    // The last three paths are refused for their form, before it matters whether a file is there.
    // The reported name has ".wav" added where the request left it out, and not added twice where
    // it was given.
    const Case cases[] = {
        {"sounds/none", "sounds/none.wav: file not found in the content folders"},
        {"sounds/folder", "sounds/folder.wav: file not found in the content folders"},
        {"sounds/bad", "sounds/bad.wav: not a WAV file (no RIFF/WAVE header)"},
        {"sounds/cut.wav", "sounds/cut.wav: the \"data\" chunk is truncated (64 bytes declared, 8 present)"},
        {"../sounds/bad", "../sounds/bad.wav: content paths must be relative and stay inside the content folder"},
        {"/etc/passwd", "/etc/passwd.wav: content paths must be relative and stay inside the content folder"},
        {"sounds\\bad", "sounds\\bad.wav: content paths must be relative and stay inside the content folder"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Path);
        // A capture for each case, so the count of one line does not include earlier cases.
        engine::LogCapture log;
        EXPECT_EQ(AudioClip::Load(item.Path), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].Level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].Message, item.Line);

        std::string failure;
        // Passing a failure string moves the report there: nothing is logged. A fresh capture is
        // needed because the first Load has already written a line to `log`.
        engine::LogCapture quiet;
        EXPECT_EQ(AudioClip::Load(item.Path, &failure), nullptr);
        EXPECT_EQ(quiet.Lines().size(), 0u);
        // The string holds the logged line without its "path: " prefix, so the text is cut after
        // the first ": ".
        EXPECT_EQ(std::string(item.Line).substr(std::string(item.Line).find(": ") + 2), failure);
    }
}

TEST_F(AudioClipTest, ClipFieldsLoadFromScenesAndSaveBackAsPaths) {
    WriteFile(Folder / "sounds/beep.wav", WavImage{}.Bytes());
    WriteFile(Folder / "sounds/bad.wav", {'x'});
    // One object for each outcome: a good clip, a broken file, a missing file, a path with a '#'
    // part, and null. The errors below name objects by their index from 0, so adding or moving an
    // object changes the expected texts.
    const engine::Json scene = engine::Json::parse(R"({"type": "Scene", "objects": [
        {"name": "Good", "components": [{"type": "AudioSource", "Clip": "sounds/beep", "PlayOnAwake": false}]},
        {"name": "Broken", "components": [{"type": "AudioSource", "Clip": "sounds/bad"}]},
        {"name": "Missing", "components": [{"type": "AudioSource", "Clip": "sounds/none.wav"}]},
        {"name": "Part", "components": [{"type": "AudioSource", "Clip": "sounds/beep#Inner"}]},
        {"name": "Empty", "components": [{"type": "AudioSource", "Clip": null}]}
    ]})");
    engine::LoadContext context("scenes/Garage");
    // Loading still succeeds: a clip that cannot be loaded costs an error line and leaves its
    // field null, but does not stop the scene.
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));

    const auto clipOf = [&](const char* name) { return CurrentScene().Find(name)->GetComponent<engine::AudioSource>()->Clip.Get(); };
    // The scene's clip is the very one Load returns, so the field shares the cache.
    EXPECT_EQ(clipOf("Good"), AudioClip::Load("sounds/beep"));
    EXPECT_EQ(clipOf("Broken"), nullptr);
    EXPECT_EQ(clipOf("Missing"), nullptr);
    EXPECT_EQ(clipOf("Empty"), nullptr);
    const std::vector<std::string> expected = {
        "scenes/Garage: /objects/1/components/0/Clip: cannot load 'sounds/bad.wav': not a WAV file (no RIFF/WAVE header)",
        "scenes/Garage: /objects/2/components/0/Clip: cannot load 'sounds/none.wav': file not found in the content folders",
        "scenes/Garage: /objects/3/components/0/Clip: 'sounds/beep#Inner' is a sound; '#' cannot name a part of it",
    };
    const std::vector<std::string> errors = Logged.Messages(LogLevel::Error);
    // Compares the whole list in order, which also proves that "Good" and the null clip of "Empty"
    // log no error.
    EXPECT_EQ(errors, expected);

    engine::SaveContext save;
    const engine::Json saved = engine::SceneSerializer::SaveObject(*CurrentScene().Find("Good"), save);
    // Saved as the content path without the ending, as the scene wrote it.
    EXPECT_EQ(saved["components"][0]["Clip"], "sounds/beep");
}

// Every sound the build generates loads, and every loop repeats without a click.
TEST_F(AudioClipTest, GeneratedSoundsLoadAndLoopCleanly) {
    engine::Resources::SetContentFolders({WHEELHOUSE_GENERATED_CONTENT_DIR});
    struct Expected {
        const char* Name;
        bool Loop;
    };
    const std::vector<Expected> sounds = {
        {"engine_low", true}, {"engine_mid", true}, {"engine_high", true}, {"engine_low_off", true},
        {"engine_mid_off", true}, {"engine_high_off", true}, {"engine_start", false}, {"engine_stop", false},
        {"engine_truck_low", true}, {"engine_truck_mid", true}, {"engine_truck_high", true},
        {"engine_truck_low_off", true}, {"engine_truck_mid_off", true}, {"engine_truck_high_off", true},
        {"crash_1", false}, {"crash_2", false},
        {"knock_1", false}, {"knock_2", false}, {"knock_3", false}, {"hit_light", false}, {"hit_heavy", false},
        {"hit_metal", false}, {"scrape_metal", true}, {"scrape_soft", true}, {"glass_break_1", false},
        {"glass_break_2", false}, {"glass_break_3", false}, {"backfire_1", false}, {"backfire_2", false},
        {"backfire_3", false}, {"backfire_4", false}, {"turbo_whine", true}, {"blow_off", false}, {"boost", true},
        {"wind", true},
    };
    std::vector<std::string> names;
    for (const Expected& sound : sounds) names.emplace_back(sound.Name);
    // Runs parallel to `names`: entry i says whether names[i] is a loop, so the two must grow
    // together.
    std::vector<bool> loops;
    for (const Expected& sound : sounds) loops.push_back(sound.Loop);
    // 7 surfaces with a roll and a skid sound each add 14 names, and these are loops throughout.
    for (const char* surface : {"asphalt", "dirt", "gravel", "sand", "grass", "snow", "ice"}) {
        for (const char* what : {"roll_", "skid_"}) {
            names.push_back(std::string(what) + surface);
            loops.push_back(true);
        }
    }

    std::uintmax_t totalBytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const AudioClip* clip = AudioClip::Load("sounds/" + names[i]);
        ASSERT_NE(clip, nullptr);
        // FindFile's result can be dereferenced here because the clip was loaded from that file
        // just above.
        totalBytes += std::filesystem::file_size(*AudioClip::FindFile("sounds/" + names[i]));
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GT(clip->Length(), 0.2f);
        const std::vector<std::int16_t>& s = clip->Samples();
        double meanStep = 0;
        int largestStep = 0;
        int peak = 0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            // The subtraction is done in int, so even a jump from -32768 to 32767, a step of
            // 65535, does not overflow.
            const int step = std::abs(s[k] - s[k - 1]);
            meanStep += step;
            largestStep = std::max(largestStep, step);
            peak = std::max(peak, std::abs(static_cast<int>(s[k])));
        }
        // n samples have n - 1 steps between them.
        meanStep /= static_cast<double>(s.size() - 1);
        EXPECT_GT(peak, 16000); // audible, and
        EXPECT_LT(peak, 32767); // not clipped
        // The step a loop makes when it goes from its last sample back to its first.
        const int wrap = std::abs(s.front() - s.back());
        if (loops[i]) {
            // The seam is a step like any inside the clip.
            EXPECT_LE(wrap, largestStep);
            // Stricter than the check above, as one loud jump inside the clip would let a bad seam
            // through there. A mean step of 100 allows a seam of 602; the 2 leaves room for
            // rounding in very smooth clips.
            EXPECT_LE(wrap, 6 * meanStep + 2);
        } else {
            // One-shots start and end at silence.
            EXPECT_LE(std::abs(static_cast<int>(s.front())), 1);
            // Ending away from zero would be heard as a click when playback stops; 1 allows for
            // rounding.
            EXPECT_LE(std::abs(static_cast<int>(s.back())), 1);
        }
    }
    // The generated files together must stay under 4 MiB (4194304 bytes), so a longer sound or a
    // higher rate can fail here.
    EXPECT_LT(totalBytes, 4u * 1024 * 1024);
}

} // namespace
