#pragma once
// A uniform grid over a panel's undamaged vertices, built once: a dent asks it for the
// vertices near the hit instead of testing every vertex of the panel. Cells are sized for a
// few vertices each; the grid holds only indices, so dented positions are tested by the caller.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class VertexGrid {
public:
    explicit VertexGrid(const std::vector<engine::Vector3>& points);

    // Calls `visit(index)` for every point whose cell overlaps the box from `min` to `max`:
    // every point inside the box, and some near it.
    template <class Visit>
    void ForEachNear(const engine::Vector3& min, const engine::Vector3& max, Visit&& visit) const {
        if (_Points.empty()) return;
        if (glm::any(glm::lessThan(max, _Min)) || glm::any(glm::greaterThan(min, _Max))) return;
        const glm::ivec3 from = CellOf(min), to = CellOf(max);
        for (int z = from.z; z <= to.z; ++z) {
            for (int y = from.y; y <= to.y; ++y) {
                const std::size_t row = (static_cast<std::size_t>(z) * static_cast<std::size_t>(_Cells.y) +
                                         static_cast<std::size_t>(y)) * static_cast<std::size_t>(_Cells.x);
                const std::uint32_t end = _FirstOfCell[row + static_cast<std::size_t>(to.x) + 1];
                for (std::uint32_t i = _FirstOfCell[row + static_cast<std::size_t>(from.x)]; i < end; ++i) visit(_Points[i]);
            }
        }
    }

    int CellCount() const { return _Cells.x * _Cells.y * _Cells.z; }

private:
    glm::ivec3 CellOf(const engine::Vector3& point) const {
        const glm::ivec3 cell(glm::floor((point - _Min) * _InverseCell));
        return glm::clamp(cell, glm::ivec3(0), _Cells - 1);
    }

    engine::Vector3 _Min{0.f}, _Max{0.f};
    engine::Vector3 _InverseCell{1.f};
    glm::ivec3 _Cells{1};
    std::vector<std::uint32_t> _FirstOfCell; // into _Points; one more than the cells, x fastest
    std::vector<std::uint32_t> _Points;      // point indices, by cell, ascending within one
};

} // namespace game
