/*
 * Keeps one process-wide table of type descriptions and uses their field lists to move objects to
 * and from JSON. Registration stores a description once and indexes it by name and by C++ type; a
 * lookup through either index returns null when nothing matches. Loading is driven by the JSON
 * keys, saving by the field list.
 */
#include "engine/data/TypeRegistry.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {
struct Registry {
    // Owns the descriptions; separate heap allocations keep their addresses fixed as the vector
    // grows, which the raw pointers in both maps rely on.
    std::vector<std::unique_ptr<TypeInfo>> Types;
    std::unordered_map<std::string, TypeInfo*> ByName;
    std::unordered_map<std::type_index, TypeInfo*> ByType;
};
Registry& Types() {
    static Registry registry;
    return registry;
}
} // namespace

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const FieldInfo& field : Fields) {
        if (field.Name == name) return &field;
    }
    return nullptr;
}

void TypeInfo::LoadFields(void* self, const Json& object, LoadContext& context,
                          std::initializer_list<std::string_view> ignored) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(ignored.begin(), ignored.end(), key) != ignored.end()) continue;
        JsonStep step(context, key);
        const FieldInfo* field = FindField(key);
        if (field == nullptr) {
            context.Error("unknown field '" + key + "' of " + Name);
            continue;
        }
        field->Load(self, it.value(), context);
    }
    // Runs after the last key even if some were unknown or refused, so fields may still hold their
    // values from before the load.
    if (CheckLoaded) {
        LoadCheck check(context);
        CheckLoaded(self, check);
    }
}

void TypeInfo::SaveFields(const void* self, Json& object, SaveContext& context) const {
    for (const FieldInfo& field : Fields) object[field.Name] = field.Save(self, context);
}

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
    Registry& registry = Types();
    // Registering twice (several registration calls in one process) keeps the first.
    if (auto it = registry.ByType.find(info.Type); it != registry.ByType.end()) return *it->second;
    auto stored = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo& ref = *stored;
    // Reads through ref because info has been moved from. A name already taken stays with its
    // first type; the later one is found by type only.
    registry.ByName.emplace(ref.Name, &ref);
    registry.ByType.emplace(ref.Type, &ref);
    registry.Types.push_back(std::move(stored));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const auto& byName = Types().ByName;
    const auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Object& object) {
    const auto& byType = Types().ByType;
    // typeid gives the dynamic type, so an unregistered subclass of a registered type finds
    // nothing.
    const auto it = byType.find(std::type_index(typeid(object)));
    return it == byType.end() ? nullptr : it->second;
}

std::string TypeRegistry::NameOf(const Object& object) {
    const TypeInfo* info = FindFor(object);
    return info ? info->Name : typeid(object).name();
}

} // namespace engine
