#pragma once
// A closed course over the ground, as a polyline sampled every half metre: the distance along
// it, the nearest point to a position, and a lap counter that only moves on through the
// course in order, so a lap means every part of it was passed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

namespace apptest {

class LapCourse {
public:
    // Straights and half circles on the ground (x, z), in driving order; the loop closes by
    // itself from the last point back to the first.
    void AddStraight(glm::vec2 from, glm::vec2 to) {
        const float length = glm::length(to - from);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / Spacing)));
        for (int i = 0; i < steps; ++i) Add(from + (to - from) * (static_cast<float>(i) / steps), false);
    }
    // An arc about `centre` from `fromDegrees` to `toDegrees` (angles in the x-z plane from +x
    // towards +z).
    void AddArc(glm::vec2 centre, float radius, float fromDegrees, float toDegrees) {
        const float sweep = glm::radians(toDegrees - fromDegrees);
        const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) * radius / Spacing)));
        for (int i = 0; i < steps; ++i) {
            const float angle = glm::radians(fromDegrees) + sweep * (static_cast<float>(i) / steps);
            Add(centre + radius * glm::vec2(std::cos(angle), std::sin(angle)), true);
        }
    }

    float Length() const { return _Length.empty() ? 0.f : _Length.back() + glm::length(_Points.front() - _Points.back()); }

    // The point `distance` along the loop (any distance: the loop wraps).
    glm::vec2 PointAt(float distance) const { return _Points[IndexAt(distance)]; }
    // Whether the course bends within `ahead` metres after `distance`.
    bool BendsWithin(float distance, float ahead) const {
        for (float d = 0; d <= ahead; d += Spacing) {
            if (_Bend[IndexAt(distance + d)]) return true;
        }
        return false;
    }
    // The distance from `position` to the course's line.
    float DistanceFromLine(glm::vec2 position) const {
        float nearest = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < _Points.size(); ++i) {
            const glm::vec2 a = _Points[i], b = _Points[(i + 1) % _Points.size()];
            const glm::vec2 ab = b - a;
            const float t = std::clamp(glm::dot(position - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
            nearest = std::min(nearest, glm::length(position - (a + ab * t)));
        }
        return nearest;
    }
    // Moves `progress` (the distance driven, growing without bound) to the sample nearest to
    // `position` within `window` metres either side of it, so it follows the course and
    // cannot jump across to another part of it.
    float Follow(float progress, glm::vec2 position, float window = 6.f) const {
        float best = progress, bestDistance = std::numeric_limits<float>::infinity();
        for (float d = -window; d <= window; d += Spacing * 0.5f) {
            const float candidate = progress + d;
            const float distance = glm::length(PointAt(candidate) - position);
            if (distance < bestDistance) bestDistance = distance, best = candidate;
        }
        return best;
    }

private:
    static constexpr float Spacing = 0.5f; // m between samples

    void Add(glm::vec2 point, bool bend) {
        _Length.push_back(_Points.empty() ? 0.f : _Length.back() + glm::length(point - _Points.back()));
        _Points.push_back(point);
        _Bend.push_back(bend);
    }
    std::size_t IndexAt(float distance) const {
        const float length = Length();
        float wrapped = std::fmod(distance, length);
        if (wrapped < 0) wrapped += length;
        const auto at = std::upper_bound(_Length.begin(), _Length.end(), wrapped);
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (at - _Length.begin()) - 1));
    }

    std::vector<glm::vec2> _Points;
    std::vector<float> _Length; // distance along the course to each sample
    std::vector<bool> _Bend;    // the sample lies on an arc
};

} // namespace apptest
