/*
 * Binds each UI class to the string that content files use for it, so changing a string breaks
 * content written with the old one.
 */
#include "engine/ui/UiTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiTypes() {
    // The initialiser of a function-local static runs once, on the first call, which makes
    // repeated calls harmless.
    static const bool registered = [] {
        TypeRegistry::RegisterAsset<Font>("Font");
        TypeRegistry::RegisterComponent<Canvas>("Canvas");
        TypeRegistry::RegisterComponent<RectTransform>("RectTransform");
        TypeRegistry::RegisterComponent<Image>("Image");
        TypeRegistry::RegisterComponent<Text>("Text");
        TypeRegistry::RegisterComponent<Button>("Button");
        TypeRegistry::RegisterComponent<Dropdown>("Dropdown");
        return true;
    }();
    (void)registered;
}

} // namespace engine
