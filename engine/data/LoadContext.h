#pragma once
// State of one load (a file, or a clone): where we are, for error lines, and the references
// waiting for the whole tree to exist before they can be resolved.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Object;
class Scene;
class SceneObject;
using Json = nlohmann::json;

class LoadContext {
public:
    explicit LoadContext(std::string file) : File(std::move(file)) {}

    std::string File; // content path named in error lines

    // The JSON path of the value being read, as a JSON pointer ("/objects/0/components/1/Mass").
    std::string Path() const;
    void Push(std::string_view key);
    void Push(std::size_t index);
    void Pop() { _Path.pop_back(); }

    // Logs "<file>: <json path>: <message>" and counts it.
    void Error(std::string_view message);
    // The same, at a JSON path recorded earlier.
    void ErrorAt(std::string_view jsonPath, std::string_view message);
    int ErrorCount() const { return _Errors; }

    // References inside the file ("#Body/Wheel:WheelCollider") resolve once the tree exists.
    struct PendingReference {
        std::string Target;   // the path after '#'
        std::string JsonPath; // where it was written, for the error line
        std::function<bool(Object*)> Assign; // false when the target has the wrong type
    };
    std::vector<PendingReference> PendingReferences;
    // Objects outside a cloned tree, by index (see SaveContext::Externals).
    const std::vector<Object*>* Externals = nullptr;
    // The tree roots that in-file paths start from. With PathsFromRoot (prefabs, clones)
    // a path starts at the single root ("#Body" is the root's child "Body"); otherwise its
    // first step names a root ("#Car/Body").
    std::vector<SceneObject*> Roots;
    bool PathsFromRoot = false;
    Scene* TargetScene = nullptr;
    // When set, every plain object node built in this load is recorded with the object made
    // from it, so a tool that writes back into the document can pair the two.
    std::vector<std::pair<const Json*, SceneObject*>>* BuiltNodes = nullptr;

private:
    std::vector<std::string> _Path;
    int _Errors = 0;
};

// RAII step into a key or an index of the JSON path.
class JsonStep {
public:
    JsonStep(LoadContext& context, std::string_view key) : _Context(context) { context.Push(key); }
    JsonStep(LoadContext& context, std::size_t index) : _Context(context) { context.Push(index); }
    ~JsonStep() { _Context.Pop(); }
    JsonStep(const JsonStep&) = delete;
    JsonStep& operator=(const JsonStep&) = delete;

private:
    LoadContext& _Context;
};

class SaveContext {
public:
    // Objects of the tree being saved; references to anything else become externals (when
    // cloning) or are written as null with a warning (when saving a file).
    std::vector<const SceneObject*> Roots;
    bool PathsFromRoot = false;
    bool AllowExternals = false;
    std::vector<Object*> Externals;
};

} // namespace engine
