/*
 * Turns the BuildList content document into scene entries and passes them to the runtime with a
 * callback that loads a scene by path. A document that cannot be read or has no scenes list gives
 * an empty result, while a bad entry is reported and skipped.
 */
#include "engine/data/BuildList.h"

#include "engine/data/LoadContext.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneSerializer.h"

namespace engine {

std::vector<SceneEntry> BuildList::Load() {
    std::vector<SceneEntry> entries;
    std::optional<Json> document = Resources::ReadJson("BuildList");
    if (!document) return entries;
    LoadContext context("BuildList");
    if (!document->is_object() || !document->contains("scenes") || !(*document)["scenes"].is_array()) {
        context.Error("the build list needs a \"scenes\" list");
        return entries;
    }
    const Json& scenes = (*document)["scenes"];
    // The nested steps give error lines their position, for example scenes and then 1 for the
    // second entry.
    JsonStep step(context, "scenes");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        JsonStep item(context, i);
        const Json& scene = scenes[i];
        if (!scene.is_object() || !scene.contains("name") || !scene["name"].is_string() || !scene.contains("path") ||
            !scene["path"].is_string()) {
            context.Error("a scene entry needs a \"name\" and a \"path\"");
            continue;
        }
        const std::string path = scene["path"].get<std::string>();
        if (!Resources::IsSafeContentPath(path)) {
            context.Error("'" + path + "' is not a content path inside the content folder");
            continue;
        }
        // Entries close up over skipped ones: if the second of three is refused, the third gets
        // index 1.
        entries.push_back({scene["name"].get<std::string>(), Resources::Normalize(path)});
    }
    return entries;
}

void BuildList::InstallInto(Runtime& runtime) {
    runtime.SetBuildList(Load());
    runtime.SetSceneLoader([](Scene& scene, const std::string& path) { return SceneSerializer::LoadScene(scene, path); });
}

} // namespace engine
