/*
 * Checks that a property block holds colours and floats under shader properties, reached equally
 * by name or by id, and that a copy outlives a clear of the original. One block runs through the
 * whole test, so each expectation depends on the calls above it.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include "engine/render/ShaderProperty.h"

namespace {

using engine::Color;

TEST(MaterialPropertyBlockTest, StoresColoursAndNumbersByNameOrId) {
    engine::MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    const int emission = engine::ShaderProperty::EmissionColor;
    EXPECT_FALSE(block.HasColor(emission));
    EXPECT_EQ(block.GetColor(emission, Color{1, 2, 3, 4}), (Color{1, 2, 3, 4}));
    block.SetColor("_EmissionColor", Color{2, 2, 2, 1});
    block.SetColor(emission, Color{1.8f, 0.4f, 0, 1}); // replaces, HDR kept
    block.SetFloat("_Shininess", 8);
    EXPECT_FALSE(block.IsEmpty());
    EXPECT_TRUE(block.HasColor(emission));
    // Colours and floats are looked up apart: a colour stored under an id must not answer for a
    // float.
    EXPECT_FALSE(block.HasFloat(emission));
    EXPECT_EQ(block.GetColor(emission), (Color{1.8f, 0.4f, 0, 1}));
    EXPECT_EQ(block.GetFloat(engine::ShaderProperty::Shininess), 8);
    EXPECT_EQ(block.GetFloat(engine::ShaderProperty::ToId("_Missing"), -1), -1);
    const engine::MaterialPropertyBlock copy = block;
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(copy.GetColor(emission), (Color{1.8f, 0.4f, 0, 1}));
}

} // namespace
