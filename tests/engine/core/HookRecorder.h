#pragma once
// A component that writes every hook it receives to a shared journal as "Label.Hook", so a
// test can compare the exact order of hooks across components, and can act from inside a
// chosen hook. The journal must outlive the recorders: teardown hooks still write to it.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine::test {

using Journal = std::vector<std::string>;

// Lines of `journal` for one hook ("Start"), in order.
inline Journal Only(const Journal& journal, std::string_view hook) {
    Journal lines;
    const std::string suffix = "." + std::string(hook);
    for (const std::string& line : journal) {
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

inline int Count(const Journal& journal, std::string_view line) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), line));
}

class HookRecorder : public Component {
public:
    HookRecorder(Journal& journal, std::string label) : Label(std::move(label)), _Journal(&journal) {}

    std::string Label;

    // Runs `action` each time `hook` fires, after the hook is written.
    void On(std::string hook, std::function<void()> action) {
        _Actions.emplace_back(std::move(hook), std::move(action));
    }

    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnFixedUpdate() override { Note("Fixed"); }
    void OnUpdate() override { Note("Update"); }
    void OnLateUpdate() override { Note("Late"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }

private:
    void Note(std::string_view hook) {
        _Journal->push_back(Label + "." + std::string(hook));
        for (std::size_t i = 0; i < _Actions.size(); ++i) {
            if (_Actions[i].first == hook) _Actions[i].second();
        }
    }

    Journal* _Journal;
    std::vector<std::pair<std::string, std::function<void()>>> _Actions;
};

// A recorder created before ordinary components, as scene singletons are.
class EarlyHookRecorder : public HookRecorder {
public:
    using HookRecorder::HookRecorder;
    int CreationPriority() const override { return -1; }
};

} // namespace engine::test
