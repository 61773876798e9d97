#pragma once
// How hard a breaking glass part shatters; picks one of the vehicle's breaking-glass sounds.
#include <cstdint>

#include "engine/data/FieldCodec.h"

namespace game {

enum class GlassShardsType : std::int32_t { None = 0, Easy = 1, Medium = 2, Hard = 3 };

} // namespace game

template <>
inline const engine::EnumTable<game::GlassShardsType> engine::EnumNames<game::GlassShardsType>{
    {game::GlassShardsType::None, "None"},
    {game::GlassShardsType::Easy, "Easy"},
    {game::GlassShardsType::Medium, "Medium"},
    {game::GlassShardsType::Hard, "Hard"}};
