#pragma once
// Whether a query reports trigger colliders.
namespace engine {

enum class QueryTriggers {
    Collide, // triggers are hit like solid colliders (the default)
    Ignore,  // triggers are invisible to the query
};

} // namespace engine
