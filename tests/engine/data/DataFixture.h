#pragma once
#include "engine/data/Resources.h"
#include "tests/fixtures/DataTestTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace datatest {

// A fresh runtime and asset cache, with the fixture content folder.
class DataFixture : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        SetUpContent();
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
    }
};

} // namespace datatest
