#pragma once
// Registers the ads module's content types (the simulated network's settings).
namespace engine {

void RegisterAdsTypes();

} // namespace engine
