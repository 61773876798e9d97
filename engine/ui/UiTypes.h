#pragma once
// Registers the UI module's assets and components with the type registry, so content files
// can name them ("Canvas", "RectTransform", "Image", "Text", "Button", "Dropdown", "Font").
// Safe to call more than once.
namespace engine {

void RegisterUiTypes();

} // namespace engine
