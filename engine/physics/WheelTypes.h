#pragma once
// Registers the wheel collider with the type registry, so content files can name it
// ("WheelCollider", with its designer fields and the nested "SuspensionSpring",
// "ForwardFriction" and "SidewaysFriction" records). Safe to call more than once.
namespace engine {

void RegisterWheelTypes();

} // namespace engine
