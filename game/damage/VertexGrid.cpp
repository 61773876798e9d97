#include "game/damage/VertexGrid.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int PointsPerCell = 4; // about: the vertices lie on a surface, so many cells stay empty
constexpr int MaxCellsPerAxis = 128;

glm::ivec3 CellsFor(const engine::Vector3& size, float cell) {
    glm::ivec3 cells;
    for (int a = 0; a < 3; ++a) cells[a] = std::clamp(static_cast<int>(std::ceil(size[a] / cell)), 1, MaxCellsPerAxis);
    return cells;
}

} // namespace

VertexGrid::VertexGrid(const std::vector<engine::Vector3>& points) {
    if (points.empty()) return;
    _Min = _Max = points[0];
    for (const engine::Vector3& point : points) {
        _Min = glm::min(_Min, point);
        _Max = glm::max(_Max, point);
    }
    const engine::Vector3 size = _Max - _Min;
    const float largest = std::max({size.x, size.y, size.z, 1e-6f});
    // The cell edge that gives about one cell per few points: the cell count falls as the edge grows.
    const long target = std::max<long>(1, static_cast<long>(points.size()) / PointsPerCell);
    float low = largest / MaxCellsPerAxis, high = largest;
    for (int i = 0; i < 24; ++i) {
        const float middle = 0.5f * (low + high);
        const glm::ivec3 cells = CellsFor(size, middle);
        if (static_cast<long>(cells.x) * cells.y * cells.z > target) low = middle;
        else high = middle;
    }
    _Cells = CellsFor(size, high);
    for (int a = 0; a < 3; ++a) _InverseCell[a] = size[a] > 0.f ? static_cast<float>(_Cells[a]) / size[a] : 0.f;

    // A counting sort by cell; walking the points in order keeps each cell's list ascending.
    _FirstOfCell.assign(static_cast<std::size_t>(CellCount()) + 1, 0);
    std::vector<std::uint32_t> cellOf(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::ivec3 cell = CellOf(points[i]);
        cellOf[i] = static_cast<std::uint32_t>((cell.z * _Cells.y + cell.y) * _Cells.x + cell.x);
        ++_FirstOfCell[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c + 1 < _FirstOfCell.size(); ++c) _FirstOfCell[c + 1] += _FirstOfCell[c];
    _Points.resize(points.size());
    std::vector<std::uint32_t> next(_FirstOfCell.begin(), _FirstOfCell.end() - 1);
    for (std::size_t i = 0; i < points.size(); ++i) _Points[next[cellOf[i]]++] = static_cast<std::uint32_t>(i);
}

} // namespace game
