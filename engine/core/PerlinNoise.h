#pragma once
// Two-dimensional gradient noise for terrain, wind and camera shake.
//
//   PerlinNoise(x, y)   deterministic, smooth (C2) noise in [0, 1]; exactly 0.5 at every
//                       integer lattice point; repeats every 256 units on each axis.
namespace engine {

float PerlinNoise(float x, float y);

} // namespace engine
