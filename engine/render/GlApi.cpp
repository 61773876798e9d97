#include "engine/render/GlApiInternal.h"

namespace engine {

bool GlApi::Load(Loader loader, const char** missing) {
#define WHEELHOUSE_GL_LOAD(type, name)                                                                                 \
    name = reinterpret_cast<type>(loader("gl" #name));                                                                 \
    if (name == nullptr) {                                                                                             \
        if (missing != nullptr) *missing = "gl" #name;                                                                 \
        return false;                                                                                                  \
    }
    WHEELHOUSE_GL_FUNCTIONS(WHEELHOUSE_GL_LOAD)
#undef WHEELHOUSE_GL_LOAD
    return true;
}

} // namespace engine
