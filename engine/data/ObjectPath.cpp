/*
 * Turns an object or component into a text path and finds it again from such a path. Of climbs
 * from the target to a root and collects steps, while Resolve starts at the roots and consumes
 * them one by one. The two agree only because both count same-named siblings, and same-typed
 * components, from 0 in the same container order. A path therefore holds only while names and
 * sibling order stay as they were.
 */
#include "engine/data/ObjectPath.h"

#include <charconv>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {

// "Name[2]" -> ("Name", 2); "Name" -> ("Name", 0).
std::pair<std::string_view, int> SplitIndex(std::string_view step) {
    // Three characters is the shortest text with an index, such as "[0]".
    if (step.size() >= 3 && step.back() == ']') {
        const std::size_t open = step.rfind('[');
        if (open != std::string_view::npos) {
            int index = 0;
            const auto digits = step.substr(open + 1, step.size() - open - 2);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // The brackets must hold one whole number that fits an int; otherwise, as in
            // "Wheel[a]", they stay part of the name and the index is 0.
            if (error == std::errc{} && end == digits.data() + digits.size()) return {step.substr(0, open), index};
        }
    }
    return {step, 0};
}

// Counts only candidates with the wanted name. Among Wheel, Door, Wheel, the step "Wheel[1]" skips
// the first Wheel and the Door and returns the last. An index past the final match gives null.
template <class Range, class NameOf>
const SceneObject* Pick(const Range& candidates, std::string_view step, NameOf&& nameOf) {
    const auto [name, index] = SplitIndex(step);
    int seen = 0;
    for (const auto* candidate : candidates) {
        const SceneObject& object = nameOf(candidate);
        if (object.Name != name) continue;
        if (seen++ == index) return &object;
    }
    return nullptr;
}

// "Name[k]", built by appending (GCC 12 warns falsely on chained string additions).
std::string Indexed(std::string_view name, int index) {
    std::string text(name);
    text += '[';
    text += std::to_string(index);
    text += ']';
    return text;
}

// The inverse of Pick: the index is the number of same-named siblings ahead of the object, and the
// first one gets no suffix.
std::string Step(const SceneObject& object, const std::vector<const SceneObject*>& siblings) {
    int index = 0;
    for (const SceneObject* sibling : siblings) {
        if (sibling == &object) break;
        if (sibling->Name == object.Name) ++index;
    }
    return index == 0 ? object.Name : Indexed(object.Name, index);
}

std::vector<const SceneObject*> ChildrenOf(const SceneObject& object) {
    std::vector<const SceneObject*> children;
    for (const Transform* child : object.GetTransform().Children()) children.push_back(&child->GetObject());
    return children;
}

} // namespace

// Gives nullopt for a target that is neither a scene object nor a component, or that lies outside
// the roots' trees. The second WheelCollider on Body's second Wheel becomes
// "Body/Wheel[1]:WheelCollider[1]" when paths start at the root.
std::optional<std::string> ObjectPath::Of(const Object& target, const std::vector<const SceneObject*>& roots,
                                          bool fromRoot) {
    const auto* component = dynamic_cast<const Component*>(&target);
    const SceneObject* object = component ? &component->GetObject() : dynamic_cast<const SceneObject*>(&target);
    if (object == nullptr) return std::nullopt;

    std::vector<std::string> steps;
    const SceneObject* current = object;
    const SceneObject* root = nullptr;
    while (current != nullptr) {
        // Checked before climbing, so a target that is itself a root adds no step here, and its
        // path is empty with fromRoot.
        for (const SceneObject* candidate : roots) {
            if (candidate == current) root = candidate;
        }
        if (root != nullptr) break;
        const Transform* parent = current->GetTransform().Parent();
        // The top of the tree was reached without meeting a root.
        if (parent == nullptr) return std::nullopt;
        steps.push_back(Step(*current, ChildrenOf(parent->GetObject())));
        current = &parent->GetObject();
    }
    if (root == nullptr) return std::nullopt;
    if (!fromRoot) steps.push_back(Step(*root, roots));

    std::string path;
    // Steps were collected from the target upwards, so they are joined in reverse.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    if (component != nullptr) {
        const std::string type = TypeRegistry::NameOf(*component);
        int index = 0;
        // Types are compared by registered name, as Resolve does, so the index means the same on
        // both sides.
        for (const auto& other : object->Components()) {
            if (other.get() == component) break;
            if (TypeRegistry::NameOf(*other) == type) ++index;
        }
        path += ':';
        path += type;
        if (index > 0) path = Indexed(path, index);
    }
    return path;
}

Object* ObjectPath::Resolve(std::string_view path, const std::vector<SceneObject*>& roots, bool fromRoot) {
    std::string_view componentPart;
    const std::size_t colon = path.find(':');
    // The component part is cut off first, leaving only object steps for the loop below.
    if (colon != std::string_view::npos) {
        componentPart = path.substr(colon + 1);
        path = path.substr(0, colon);
    }
    const SceneObject* current = nullptr;
    if (fromRoot) {
        if (roots.size() != 1) return nullptr;
        current = roots.front();
    }
    // With fromRoot an empty path skips the loop and names the root itself. Without it `current`
    // is still null, so at least one step is taken and the first one picks a root.
    while (!path.empty() || current == nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (current == nullptr) {
            current = Pick(roots, step, [](const SceneObject* root) -> const SceneObject& { return *root; });
        } else {
            current = Pick(current->GetTransform().Children(), step,
                           [](const Transform* child) -> const SceneObject& { return child->GetObject(); });
        }
        if (current == nullptr) return nullptr;
    }
    // The constness was added only for the walk; the roots came in as mutable objects.
    if (componentPart.empty()) return const_cast<SceneObject*>(current);
    const auto [type, index] = SplitIndex(componentPart);
    int seen = 0;
    for (const auto& component : current->Components()) {
        if (TypeRegistry::NameOf(*component) != type) continue;
        if (seen++ == index) return component.get();
    }
    return nullptr;
}

} // namespace engine
