/*
 * Checks how a material routes property access. The built-in names covered here read and write
 * plain fields, while other names go to lists of extras, and both kinds are reached through the
 * same setters and getters by name or by id. Cloning must carry both kinds over without sharing
 * them. The last test covers the name-to-id table that this routing relies on.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/render/ShaderProperty.h"

namespace {

using engine::Color;

TEST(MaterialTest, BuiltInPropertiesAreTheFields) {
    engine::Material material;
    struct Case {
        const char* Name;
        int Id;
        Color Value;
        // Pointer to the member that the property must land in, so one loop can check a different
        // field per row.
        Color engine::Material::*Field;
    };
    const Case cases[] = {
        {"_Color", engine::ShaderProperty::Color, {0.1f, 0.2f, 0.3f, 0.4f}, &engine::Material::Color},
        {"_EmissionColor", engine::ShaderProperty::EmissionColor, {2, 1.5f, 0, 1}, &engine::Material::EmissionColor},
        {"_SpecColor", engine::ShaderProperty::SpecColor, {0.9f, 0.9f, 0.9f, 1}, &engine::Material::SpecularColor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ShaderProperty::ToId(c.Name), c.Id);
        material.SetColor(c.Name, c.Value);
        // Reading the field directly, not through GetColor, shows that the setter wrote the field
        // itself; the next line checks that the getter agrees when asked by id.
        EXPECT_EQ(material.*c.Field, c.Value) << c.Name;
        EXPECT_EQ(material.GetColor(c.Id), c.Value);
        EXPECT_TRUE(material.HasProperty(c.Name));
    }
    material.SetFloat("_Shininess", 64);
    EXPECT_EQ(material.Shininess, 64);
    EXPECT_TRUE(material.Colors.empty()); // nothing went to the extras
}

TEST(MaterialTest, OtherNamesAreExtraProperties) {
    engine::Material material;
    EXPECT_FALSE(material.HasProperty("_RimColor"));
    // With no fallback passed, an unset colour reads as all zeros, alpha included, and an unset
    // float as 0.
    EXPECT_EQ(material.GetColor("_RimColor"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(material.GetFloat("_Wear"), 0);
    material.SetColor("_RimColor", Color{1, 0, 0, 1});
    material.SetColor("_RimColor", Color{0, 1, 0, 1});
    material.SetFloat("_Wear", 0.5f);
    EXPECT_TRUE(material.HasProperty("_RimColor"));
    EXPECT_EQ(material.GetColor(engine::ShaderProperty::ToId("_RimColor")), (Color{0, 1, 0, 1}));
    EXPECT_EQ(material.GetFloat("_Wear"), 0.5f);
    // Two writes to one name must leave one entry holding the later value. This is an ASSERT
    // because the next line indexes element 0, which must exist.
    ASSERT_EQ(material.Colors.size(), 1u);
    EXPECT_EQ(material.Colors[0].Name, "_RimColor");
    // An id never handed out is ignored.
    material.SetColor(1 << 30, Color{});
    EXPECT_EQ(material.Colors.size(), 1u);
}

TEST(MaterialTest, CloneCopiesEverythingAndIsIndependent) {
    engine::Material material;
    material.Name = "Paint";
    material.Color = Color{0.5f, 0, 0, 1};
    material.EmissionColor = Color{1.5f, 1.5f, 1.5f, 1};
    material.Shininess = 12;
    material.Reflectivity = 0.3f;
    material.Transparent = true;
    material.DoubleSided = true;
    material.Unlit = true;
    material.SetFloat("_Wear", 0.75f);
    auto copy = material.Clone();
    EXPECT_EQ(copy->Name, "Paint (Instance)");
    EXPECT_EQ(copy->Color, material.Color);
    EXPECT_EQ(copy->EmissionColor, material.EmissionColor);
    EXPECT_EQ(copy->Shininess, 12);
    EXPECT_EQ(copy->Reflectivity, 0.3f);
    EXPECT_TRUE(copy->Transparent);
    EXPECT_TRUE(copy->DoubleSided);
    EXPECT_TRUE(copy->Unlit);
    EXPECT_EQ(copy->GetFloat("_Wear"), 0.75f);
    EXPECT_TRUE(copy->Path.empty());
    // Writing to the copy must leave the source's red at 0.5, which shows that the two do not
    // share storage.
    copy->SetColor("_Color", Color{0, 0, 1, 1});
    EXPECT_EQ(material.Color, (Color{0.5f, 0, 0, 1}));
}

TEST(MaterialTest, ShaderPropertyIdsAreStableForTheProcess) {
    const int first = engine::ShaderProperty::ToId("_SomethingNew");
    // Names outside the built-in set get ids from BuiltInCount upwards, so they can't collide with
    // the built-in ones.
    EXPECT_GE(first, engine::ShaderProperty::BuiltInCount);
    EXPECT_EQ(engine::ShaderProperty::ToId("_SomethingNew"), first);
    EXPECT_NE(engine::ShaderProperty::ToId("_SomethingElse"), first);
    EXPECT_EQ(engine::ShaderProperty::NameOf(first), "_SomethingNew");
    EXPECT_EQ(engine::ShaderProperty::NameOf(engine::ShaderProperty::EmissionColor), "_EmissionColor");
    // A negative id gives an empty name.
    EXPECT_EQ(engine::ShaderProperty::NameOf(-1), "");
}

} // namespace
