/*
 * Checks how a mesh renderer moves from shared material assets to copies of its own, and how a
 * property block overrides values without touching either. The fixture holds three materials as
 * plain members and puts two of them in the slots of each renderer it makes. Tests compare
 * pointers to tell an asset from a copy. Reading through GetMaterials or GetMaterial is what makes
 * the copies, so a test must look at the shared slots before that call.
 */
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProperty.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Color;

class RendererTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // Glass gets values a copy can be recognised by; the other two only need a name.
        Glass.Name = "Glass";
        Glass.Color = Color{0.6f, 0.7f, 0.8f, 0.4f};
        Glass.Transparent = true;
        Paint.Name = "Paint";
        Broken.Name = "BrokenGlass";
    }
    engine::MeshRenderer& AddRenderer(const char* name) {
        engine::SceneObject& object = CurrentScene().CreateObject(name);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        // The slots point at the fixture's own members, not at copies.
        renderer.SharedMaterials = {&Paint, &Glass};
        return renderer;
    }
    engine::Material Paint, Glass, Broken;
};

TEST_F(RendererTest, ReadingTheMaterialsGivesOwnCopiesOnce) {
    auto& car = AddRenderer("Car");
    auto& other = AddRenderer("Other");
    EXPECT_EQ(car.SharedMaterial(), &Paint);
    const std::vector<engine::Ref<engine::Material>> first = car.GetMaterials();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0].Get(), &Paint);
    EXPECT_NE(first[1].Get(), &Glass);
    EXPECT_EQ(first[1]->Name, "Glass (Instance)");
    EXPECT_EQ(first[1]->Color, Glass.Color);
    EXPECT_TRUE(first[1]->Transparent);
    EXPECT_TRUE(car.OwnsMaterial(first[1].Get()));
    // The slots now show the copies; reading again makes no new ones.
    EXPECT_EQ(car.SharedMaterials[1].Get(), first[1].Get());
    const auto second = car.GetMaterials();
    EXPECT_EQ(second[0].Get(), first[0].Get());
    EXPECT_EQ(second[1].Get(), first[1].Get());
    // The single form gives slot 0, and it reuses the copy made above.
    EXPECT_EQ(car.GetMaterial(), first[0].Get());
    // Changing the copy leaves the asset and the other renderer alone.
    first[1]->Color = Color{1, 0, 0, 1};
    EXPECT_EQ(Glass.Color, (Color{0.6f, 0.7f, 0.8f, 0.4f}));
    EXPECT_EQ(other.SharedMaterials[1].Get(), &Glass);
    EXPECT_FALSE(other.OwnsMaterial(first[1].Get()));
}

TEST_F(RendererTest, WritingTheListBackSwapsSlots) {
    auto& lamp = AddRenderer("Lamp");
    std::vector<engine::Ref<engine::Material>> materials = lamp.GetMaterials();
    // Kept as a raw pointer purely to compare identity after the list is written back.
    engine::Material* paintCopy = materials[0].Get();
    materials[1] = &Broken;
    // Takes the list as it stands: slot 0 holds a copy the renderer already owns, slot 1 a plain
    // asset it does not.
    lamp.SetMaterials(materials);
    EXPECT_EQ(lamp.SharedMaterials[0].Get(), paintCopy);
    EXPECT_EQ(lamp.SharedMaterials[1].Get(), &Broken);
    // Reading again copies the newly put asset, keeps the existing copy.
    const auto again = lamp.GetMaterials();
    EXPECT_EQ(again[0].Get(), paintCopy);
    EXPECT_NE(again[1].Get(), &Broken);
    EXPECT_EQ(again[1]->Name, "BrokenGlass (Instance)");
}

TEST_F(RendererTest, CopiesDieWithTheirRenderer) {
    auto& car = AddRenderer("Car");
    // This reference does not keep the material alive; it turns null once the renderer that owns
    // the copy is gone.
    const engine::Ref<engine::Material> copy = car.GetMaterials()[0];
    ASSERT_NE(copy, nullptr);
    CurrentScene().Destroy(car.GetObject());
    // The frame gives the scene the chance to carry out the destruction before the reference is
    // checked.
    Frames(1);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(RendererTest, EmptySlotsStayEmpty) {
    auto& renderer = AddRenderer("Empty");
    // An empty slot keeps its place, so the glass copy must still come out at index 1.
    renderer.SharedMaterials = {nullptr, &Glass};
    const auto materials = renderer.GetMaterials();
    EXPECT_EQ(materials[0], nullptr);
    EXPECT_NE(materials[1], nullptr);
    renderer.SharedMaterials.clear();
    // With no slots at all there is no slot 0 to read, and the answer is null.
    EXPECT_EQ(renderer.GetMaterial(), nullptr);
}

TEST_F(RendererTest, PropertyBlockIsCopiedInAndBelongsToOneRenderer) {
    auto& left = AddRenderer("LampLeft");
    auto& right = AddRenderer("LampRight");
    EXPECT_FALSE(left.HasPropertyBlock());
    EXPECT_EQ(left.PropertyBlock(), nullptr);
    engine::MaterialPropertyBlock block;
    // Without a block on the renderer, the caller's block comes back empty.
    left.GetPropertyBlock(block);
    EXPECT_TRUE(block.IsEmpty());
    block.SetColor("_EmissionColor", Color{2, 1.5f, 0.5f, 1}); // HDR, the lamps go up to 2
    left.SetPropertyBlock(block);
    block.SetColor("_EmissionColor", Color{0, 0, 0, 1}); // a later change of the caller's copy
    ASSERT_TRUE(left.HasPropertyBlock());
    // Written by name and read by the predefined property, which must mean the same entry. The
    // colour is the one from before the later change, so the renderer holds its own block.
    EXPECT_EQ(left.PropertyBlock()->GetColor(engine::ShaderProperty::EmissionColor), (Color{2, 1.5f, 0.5f, 1}));
    EXPECT_FALSE(right.HasPropertyBlock());
    // Neither the materials nor their copies changed.
    EXPECT_EQ(Glass.EmissionColor, (Color{0, 0, 0, 1}));
    EXPECT_EQ(Paint.EmissionColor, (Color{0, 0, 0, 1}));
    // An empty block removes the overrides.
    left.SetPropertyBlock(engine::MaterialPropertyBlock{});
    EXPECT_FALSE(left.HasPropertyBlock());
}

} // namespace
