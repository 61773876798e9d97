#pragma once
// Shared helpers for the physics tests: a fresh runtime per test (one 0.02 s fixed step per
// frame), builders for the usual bodies, and a component that records the physics hooks it
// receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine::test {

// Writes "Label.Hook" for each physics hook it receives, keeps the last collision record of
// each kind, and can act from inside a hook.
class ContactRecorder : public Component {
public:
    ContactRecorder(std::vector<std::string>& journal, std::string label)
        : Label(std::move(label)), _Journal(&journal) {}

    std::string Label;
    Collision LastEnter, LastStay, LastExit;
    std::vector<Collider*> TriggerOthers;
    std::function<void(const Collision&)> OnEnter;
    std::function<void(Collider&)> OnTrigger;
    float BreakForce = -1;

    void OnCollisionEnter(const Collision& collision) override {
        Note("Enter");
        LastEnter = collision;
        if (OnEnter) OnEnter(collision);
    }
    void OnCollisionStay(const Collision& collision) override {
        Note("Stay");
        LastStay = collision;
    }
    void OnCollisionExit(const Collision& collision) override {
        Note("Exit");
        LastExit = collision;
    }
    void OnTriggerEnter(Collider& other) override {
        Note("TriggerEnter");
        TriggerOthers.push_back(&other);
        if (OnTrigger) OnTrigger(other);
    }
    void OnTriggerExit(Collider&) override { Note("TriggerExit"); }
    void OnJointBreak(float force) override {
        Note("JointBreak");
        BreakForce = force;
    }

private:
    void Note(const char* hook) { _Journal->push_back(Label + "." + hook); }
    std::vector<std::string>* _Journal;
};

class PhysicsFixture : public testing_support::RuntimeFixture {
protected:
    PhysicsWorld& World() { return PhysicsWorld::Of(CurrentScene()); }

    // A static box whose top face is at height `top`.
    SceneObject& Ground(float top = 0, const Vector3& size = Vector3(100.f, 1.f, 100.f)) {
        SceneObject& ground = CurrentScene().CreateObject("Ground");
        ground.GetTransform().SetPosition(Vector3(0.f, top - size.y * 0.5f, 0.f));
        ground.AddComponent<BoxCollider>().SetSize(size);
        return ground;
    }
    // A dynamic box body of `mass` kg.
    SceneObject& Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.f),
                     float mass = 1.f) {
        SceneObject& box = CurrentScene().CreateObject(name);
        box.GetTransform().SetPosition(position);
        box.AddComponent<BoxCollider>().SetSize(size);
        box.AddComponent<Rigidbody>().SetMass(mass);
        return box;
    }
    SceneObject& Ball(const std::string& name, const Vector3& position, float radius = 0.5f, float mass = 1.f) {
        SceneObject& ball = CurrentScene().CreateObject(name);
        ball.GetTransform().SetPosition(position);
        ball.AddComponent<SphereCollider>().SetRadius(radius);
        ball.AddComponent<Rigidbody>().SetMass(mass);
        return ball;
    }
    ContactRecorder& Record(SceneObject& object, const std::string& label) {
        return object.AddComponent<ContactRecorder>(Journal, label);
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(Journal.begin(), Journal.end(), line));
    }
    // Journal lines of one frame.
    std::vector<std::string> Frame() {
        Journal.clear();
        Frames(1);
        return Journal;
    }

    std::vector<std::string> Journal;
};

} // namespace engine::test
