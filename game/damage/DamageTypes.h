#pragma once
// Registers the damage components with the type registry, so content files can name them
// ("DamageableObject", "MoveableDO", "GlassDO", "LightObject", ...). Calling it again does nothing.
namespace game {

void RegisterDamageTypes();

} // namespace game
