/*
 * Loads assets by content path through Resources and checks both the returned objects and the
 * logged errors. Several tests start from settings/First, which refers to settings/Second and is
 * referred to in return, so sharing, unloading and saving can be followed across a reference. The
 * last two tests go a step further: BuildList reads its scene entries, and Runtime then loads
 * scenes from that list by name and by index.
 */
#include "engine/data/Resources.h"

#include <gtest/gtest.h>

#include "engine/data/BuildList.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneSerializer.h"
#include "tests/engine/data/DataFixture.h"

namespace {

using datatest::ProbeAsset;
using engine::LogLevel;
using engine::Resources;

class ResourcesTest : public datatest::DataFixture {};

TEST_F(ResourcesTest, UnsafePathsAreRefused) {
    for (const char* path : {"../settings/First", "/etc/passwd", "settings/../../x", "settings\\First", "C:settings",
                             "settings//First", "./settings/First", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Resources::IsSafeContentPath(path));
        // LoadAsset must refuse by itself, without relying on the caller to have asked
        // IsSafeContentPath first.
        EXPECT_EQ(Resources::LoadAsset(path), nullptr);
    }
    EXPECT_TRUE(Resources::IsSafeContentPath("settings/First"));
    // Eight paths and eight lines, so the two calls made for a path log one line between them.
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "stay inside the content folder"), 8);
}

TEST_F(ResourcesTest, AssetsLoadOnceAndMayReferToEachOther) {
    auto* first = Resources::Load<ProbeAsset>("settings/First");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->Value, 4.5f);
    ASSERT_NE(first->Next.Get(), nullptr);
    EXPECT_FLOAT_EQ(first->Next->Value, 9.f);
    // Second leads back to the very same First, so a circular pair ends in two objects and not in
    // endless loading.
    EXPECT_EQ(first->Next->Next.Get(), first);
    // The extension is optional, and both spellings give one shared asset. LoadedCalls staying at
    // 1 below shows that nothing was loaded again.
    EXPECT_EQ(Resources::Load<ProbeAsset>("settings/First.json"), first);
    EXPECT_EQ(first->LoadedCalls, 1);
    EXPECT_EQ(first->Path, "settings/First");
}

TEST_F(ResourcesTest, FailuresNameTheFile) {
    struct Case {
        const char* Path;
        const char* Line;
    };
    const Case cases[] = {
        {"settings/Nothing", "settings/Nothing: file not found in the content folders"},
        {"settings/Broken", "settings/Broken: JSON syntax error at byte 39"},
        {"BuildList", "BuildList: an asset file needs a \"type\""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Path);
        // A capture per case, so the count starts at zero and the first line belongs to this path.
        engine::LogCapture log;
        EXPECT_EQ(Resources::LoadAsset(item.Path), nullptr);
        // Has to stop the test on a mismatch, because the next line reads the first entry.
        ASSERT_EQ(log.Errors(), 1);
        EXPECT_EQ(log.Lines()[0].Message, item.Line);
    }
}

TEST_F(ResourcesTest, BadFieldsStillGiveAnAsset) {
    auto* asset = Resources::Load<ProbeAsset>("settings/BadField");
    ASSERT_NE(asset, nullptr);
    // A string cannot fill a number field, so Value stays at 1; the unknown Colour costs a line
    // and nothing else.
    EXPECT_FLOAT_EQ(asset->Value, 1.f);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "settings/BadField: /Value: expected a number, got a string"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "settings/BadField: /Colour: unknown field 'Colour' of ProbeAsset"), 1);
}

TEST_F(ResourcesTest, WrongTypeIsNull) {
    // The file loads as a ProbeAsset, and the typed Load turns the mismatch into null plus an
    // error.
    EXPECT_EQ(Resources::Load<engine::Prefab>("settings/First"), nullptr);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "settings/First: the asset is not of the requested type"), 1);
}

TEST_F(ResourcesTest, AddedFolderIsSearchedFirst) {
    // Both folders hold a settings/First, and the order of the folders decides which is read: 100
    // from this one, 4.5 from the other.
    Resources::AddContentFolderFirst(std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "tests/fixtures/override");
    EXPECT_FLOAT_EQ(Resources::Load<ProbeAsset>("settings/First")->Value, 100.f);
    EXPECT_FLOAT_EQ(Resources::Load<ProbeAsset>("settings/Second")->Value, 9.f); // falls through to the next folder
}

TEST_F(ResourcesTest, UnloadedAssetReadsNullAndReloadsFresh) {
    auto* first = Resources::Load<ProbeAsset>("settings/First");
    engine::Ref<ProbeAsset> ref(first);
    // Marks the object in memory, so that a fresh read of the file can be told from the old
    // object.
    first->Value = -1;
    // `first` must not be used after this; the Ref reports the unload by reading null.
    Resources::Unload(*first);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(Resources::IsLoaded("settings/First"));
    auto* again = Resources::Load<ProbeAsset>("settings/First");
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->Value, 4.5f);
}

TEST_F(ResourcesTest, SavedAssetLoadsBackTheSame) {
    auto* first = Resources::Load<ProbeAsset>("settings/First");
    const engine::Json saved = engine::SceneSerializer::SaveAsset(*first);
    // The reference is saved as the content path of its target, not as the target's own fields.
    EXPECT_EQ(saved, engine::Json::parse(R"({"type": "ProbeAsset", "Value": 4.5, "Next": "settings/Second"})"));
    ProbeAsset copy;
    engine::LoadContext context("copy");
    // Fills a separate object without going through Resources. "type" is passed along because it
    // is no field of ProbeAsset and would otherwise be an unknown one. Next still ends at the same
    // object, since its path names an asset that is already loaded.
    engine::TypeRegistry::Find("ProbeAsset")->LoadFields(&copy, saved, context, {"type"});
    EXPECT_FLOAT_EQ(copy.Value, 4.5f);
    EXPECT_EQ(copy.Next.Get(), first->Next.Get());
    EXPECT_EQ(context.ErrorCount(), 0);
}

TEST_F(ResourcesTest, BuildListKeepsSoundEntries) {
    const auto entries = engine::BuildList::Load();
    // Entries 2 and 3 of the file are dropped with a line each; the sound ones before them keep
    // their indices.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Name, "Yard");
    EXPECT_EQ(entries[1].Path, "scenes/Faulty");
    EXPECT_EQ(Logged.Count(LogLevel::Error, "BuildList: /scenes/2: a scene entry needs a \"name\" and a \"path\""), 1);
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "BuildList: /scenes/3: '../scenes/Yard'"), 1);
}

TEST_F(ResourcesTest, RuntimeLoadsByNameAndIndexAndKeepsSurvivors) {
    engine::Runtime& runtime = engine::Runtime::Get();
    // Comes first, since the scene names and indices used below are those of the build list.
    engine::BuildList::InstallInto(runtime);
    ASSERT_TRUE(runtime.LoadSceneNow("Yard"));
    EXPECT_EQ(runtime.ActiveSceneIndex(), 0);
    engine::SceneObject& keeper = CurrentScene().CreateObject("Keeper");
    keeper.MarkSurvivesLoad();
    engine::Ref<engine::SceneObject> ground(CurrentScene().Find("Ground"));

    runtime.LoadScene(1); // takes effect at the end of the frame
    EXPECT_NE(ground.Get(), nullptr);
    Frames(1);
    EXPECT_EQ(ground.Get(), nullptr);
    EXPECT_EQ(runtime.ActiveSceneIndex(), 1);
    EXPECT_EQ(CurrentScene().Name, "Faulty");
    // The same object and not a copy, so references to a survivor stay valid across the load.
    EXPECT_EQ(CurrentScene().Find("Keeper"), &keeper);
    EXPECT_NE(CurrentScene().Find("Good"), nullptr);

    // The list has two entries, so index 7 fails with a line.
    EXPECT_FALSE(runtime.LoadSceneNow(7));
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Scene index 7 is not in the build list"), 1);
}

} // namespace
