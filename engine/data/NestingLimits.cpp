/*
 * Walks a JSON document depth first with its own stack of frames, one for each open container, and
 * stops at the first container beyond the limit. The frames' steps then spell out the pointer to
 * it.
 */
#include "engine/data/NestingLimits.h"

#include <vector>

namespace engine {

std::optional<std::string> NestingLimits::FirstTooDeep(const nlohmann::json& document, int maxDepth) {
    if (!document.is_structured()) return std::nullopt;
    struct Frame {
        const nlohmann::json* Container;
        nlohmann::json::const_iterator Next;
        std::size_t Index;
        std::string Step; // this container's key or index in its parent, escaped
    };
    const auto escaped = [](const std::string& key) {
        std::string out;
        for (char c : key) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
        return out;
    };
    std::vector<Frame> stack;
    stack.push_back({&document, document.cbegin(), 0, {}});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next == top.Container->cend()) {
            stack.pop_back();
            continue;
        }
        const nlohmann::json& child = *top.Next;
        std::string step = top.Container->is_object() ? escaped(top.Next.key()) : std::to_string(top.Index);
        // The frame advances before the push below, which may reallocate the stack and leave `top`
        // dangling. The step is taken first, since it needs the old position.
        ++top.Next;
        ++top.Index;
        if (!child.is_structured()) continue;
        // The stack size is the depth of the current container, so the child is one deeper. With a
        // limit of 2, [[[]]] is reported at "/0/0".
        if (static_cast<int>(stack.size()) >= maxDepth) {
            std::string pointer;
            // Starts at 1 because the document itself has no step.
            for (std::size_t i = 1; i < stack.size(); ++i) pointer += "/" + stack[i].Step;
            return pointer + "/" + step;
        }
        stack.push_back({&child, child.cbegin(), 0, std::move(step)});
    }
    return std::nullopt;
}

std::string NestingLimits::TooDeepMessage(int maxDepth) {
    return "nested more than " + std::to_string(maxDepth) + " levels deep";
}

} // namespace engine
