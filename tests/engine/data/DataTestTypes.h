/*
 * Each reflected type lists its fields in a static Reflect template, which hands a key and a
 * member pointer to whatever builder it is given, so one list can serve every user of the fields.
 * The counters for hook calls stay out of these lists, which lets a test tell a hook that ran from
 * data that was copied.
 */
#pragma once
// Component, record and asset types with one field of every kind, registered once per test
// program, so the loader and the cloner can be checked field by field.
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "engine/data/TypeRegistry.h"

namespace datatest {

// The gap between 1 and 5 leaves numbers such as 3 that match no value, for checking that they are
// refused.
enum class Mode { Idle = 0, Drive = 1, Drift = 5 };

class ProbeAsset : public engine::Asset {
public:
    float Value = 1;
    engine::Ref<ProbeAsset> Next;
    int LoadedCalls = 0;
    void OnLoaded() override { ++LoadedCalls; }
    template <class B> static void Reflect(B& type) {
        type.Field("Value", &ProbeAsset::Value);
        type.Field("Next", &ProbeAsset::Next);
    }
};

// A plain record without a base class, which Probe holds both singly and in a list.
struct ProbeConfig {
    float Speed = 3;
    std::vector<engine::Ref<engine::SceneObject>> Targets;
    template <class B> static void Reflect(B& type) {
        type.Field("Speed", &ProbeConfig::Speed);
        type.Field("Targets", &ProbeConfig::Targets);
    }
};

// Mass 10, Count 2 and Byte 7 differ from zero, so a field that kept its default can be told from
// one that was cleared.
class Probe : public engine::Component {
public:
    float Mass = 10;
    int Count = 2;
    unsigned char Byte = 7;
    bool Flag = false;
    std::string Label = "probe";
    Mode Kind = Mode::Idle;
    glm::vec3 Offset{0, 1, 0};
    glm::vec2 Size{1, 2};
    // The constructor takes w first, so this is the identity rotation.
    glm::quat Turn{1, 0, 0, 0};
    engine::Color Tint;
    engine::AnimationCurve Curve;
    engine::LayerMask Mask;
    std::vector<float> Values;
    ProbeConfig Config;
    std::vector<ProbeConfig> Configs;
    engine::Ref<engine::SceneObject> Target;
    engine::Ref<engine::Transform> Anchor;
    engine::Ref<Probe> Peer;
    engine::Ref<ProbeAsset> Settings;
    engine::Ref<engine::SceneObject> Template;

    int Created = 0;
    void OnCreate() override { ++Created; }

    // A new field must be listed here too, under the key that content uses; code that goes by this
    // list does not see it otherwise.
    template <class B> static void Reflect(B& type) {
        type.Field("Mass", &Probe::Mass);
        type.Field("Count", &Probe::Count);
        type.Field("Byte", &Probe::Byte);
        type.Field("Flag", &Probe::Flag);
        type.Field("Label", &Probe::Label);
        type.Field("Kind", &Probe::Kind);
        type.Field("Offset", &Probe::Offset);
        type.Field("Size", &Probe::Size);
        type.Field("Turn", &Probe::Turn);
        type.Field("Tint", &Probe::Tint);
        type.Field("Curve", &Probe::Curve);
        type.Field("Mask", &Probe::Mask);
        type.Field("Values", &Probe::Values);
        type.Field("Config", &Probe::Config);
        type.Field("Configs", &Probe::Configs);
        type.Field("Target", &Probe::Target);
        type.Field("Anchor", &Probe::Anchor);
        type.Field("Peer", &Probe::Peer);
        type.Field("Settings", &Probe::Settings);
        type.Field("Template", &Probe::Template);
    }
};

// A second type, to check type-indexed component paths and derived-type look-ups.
class Marker : public engine::Component {
public:
    int Id = 0;
    template <class B> static void Reflect(B& type) { type.Field("Id", &Marker::Id); }
};

// Registers the types and points the content folders at the test fixtures.
void SetUpContent();

} // namespace datatest

// Being inline, the table can sit in a header that several source files include. The error for an
// unknown name is expected to list the names in this order.
template <>
inline const engine::EnumTable<datatest::Mode> engine::EnumNames<datatest::Mode>{
    {datatest::Mode::Idle, "Idle"}, {datatest::Mode::Drive, "Drive"}, {datatest::Mode::Drift, "Drift"}};
