/*
 * Builds small UI trees from the top down: MakeCanvas gives the root, MakeElement and MakeImage
 * hang children on a component, and Build collects what the UI would draw. The helpers work on the
 * current scene, so their references die when that scene is reset. At the default reference
 * resolution one canvas unit equals one pixel, and tests use the same numbers for layout and
 * pointers.
 */
#pragma once
// Shared set-up for the UI tests: a fresh scene with an 800 x 600 screen, and helpers that
// build canvases and elements placed by their bottom-left corner in canvas units.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace uitest {

class UiFixture : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::UiSystem::SetScreenSize({800, 600});
    }
    void TearDown() override {
        // The screen size is static and outlasts the test, so another size is put back for
        // whatever runs next.
        engine::UiSystem::SetScreenSize({1280, 720});
        RuntimeFixture::TearDown();
    }

    engine::UiSystem& Ui() { return CurrentScene().Service<engine::UiSystem>(); }

    engine::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0,
                               engine::Vector2 reference = {800, 600}) {
        engine::SceneObject& object = CurrentScene().CreateObject(name);
        auto& canvas = object.AddComponent<engine::Canvas>();
        canvas.ReferenceResolution = reference;
        canvas.SortOrder = sortOrder;
        return canvas;
    }

    // An element whose bottom-left corner sits at `position` in its parent's bottom-left frame.
    engine::RectTransform& MakeElement(const std::string& name, engine::Component& parent, engine::Vector2 position,
                                       engine::Vector2 size) {
        engine::SceneObject& object = CurrentScene().CreateObject(name, &parent.GetTransform());
        auto& rect = object.AddComponent<engine::RectTransform>();
        // With anchors and pivot all at zero, the size delta is the plain size: position (10, 10)
        // with size (50, 20) covers x 10 to 60 and y 10 to 30.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }

    engine::Image& MakeImage(const std::string& name, engine::Component& parent, engine::Vector2 position,
                             engine::Vector2 size, engine::Color color = {1, 1, 1, 1}) {
        engine::RectTransform& rect = MakeElement(name, parent, position, size);
        auto& image = rect.GetObject().AddComponent<engine::Image>();
        image.Color = color;
        return image;
    }

    engine::OverlayBatch Build() {
        // A new batch per call keeps earlier quads out of the result.
        engine::OverlayBatch batch;
        Ui().BuildOverlay(batch);
        return batch;
    }
};

} // namespace uitest
