// libFuzzer entry point for the content loader (built with clang: -DWHEELHOUSE_FUZZ=ON).
#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "tests/fixtures/LoaderFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetEchoToStderr(false);
    testing_support::LoadFuzzInput(data, size);
    return 0;
}
