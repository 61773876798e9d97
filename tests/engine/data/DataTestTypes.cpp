/*
 * Registers the three test types by name, unloads all assets, then makes the fixture content under
 * the source tree the only content folder.
 */
#include "tests/engine/data/DataTestTypes.h"

#include "engine/data/Resources.h"

namespace datatest {

void SetUpContent() {
    engine::TypeRegistry::RegisterComponent<Probe>("Probe");
    engine::TypeRegistry::RegisterComponent<Marker>("Marker");
    engine::TypeRegistry::RegisterAsset<ProbeAsset>("ProbeAsset");
    engine::Resources::UnloadAll();
    engine::Resources::SetContentFolders({std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "tests/fixtures/content"});
}

} // namespace datatest
