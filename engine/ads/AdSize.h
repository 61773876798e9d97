#pragma once
// A banner's size in density-independent units (canvas units of a 1280 x 720 reference
// screen for the simulated service).
namespace engine {

struct AdSize {
    int Width = 320;
    int Height = 50;

    // The standard banner.
    static constexpr AdSize Banner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

} // namespace engine
