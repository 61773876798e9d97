#pragma once
// List helpers.
#include <utility>
#include <vector>

namespace game {

struct ArrayExtentions {
    // A new list: `array`'s items followed by `item`. `array` itself is not changed.
    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, T item) {
        std::vector<T> result;
        result.reserve(array.size() + 1);
        result.insert(result.end(), array.begin(), array.end());
        result.push_back(std::move(item));
        return result;
    }
};

} // namespace game
