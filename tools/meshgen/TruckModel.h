#pragma once
// The truck's body, glass, lamps and wheels, made from shaped primitives to the sizes of
// prefabs/Truck: each part is expressed about its object's place in the prefab, so the
// prefab shows it at scale 1.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace tools {

class TruckModel {
public:
    struct Part {
        std::string Name; // file name under meshes/Truck/
        std::unique_ptr<engine::Mesh> Mesh;
    };
    static std::vector<Part> Parts();
};

} // namespace tools
