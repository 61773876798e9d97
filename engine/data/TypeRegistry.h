#pragma once
// Field reflection. A type lists its designer fields once, in a static member template:
//
//   struct EngineConfig {
//       float MaxMotorTorque = 400; // N m
//       template <class Builder> static void Reflect(Builder& type) { type.Field("MaxMotorTorque", &EngineConfig::MaxMotorTorque); }
//   };
//   class Car : public VehicleBase {
//       template <class Builder> static void Reflect(Builder& type) {
//           VehicleBase::Reflect(type);             // base fields first
//           type.Field("Engine", &Car::Engine);      // a nested record
//           type.Method("ResetCar", &Car::ResetCar); // callable by name (delayed calls, UI events)
//       }
//   };
//   TypeRegistry::RegisterComponent<Car>("Car");
//
// Records need no registration: any type with such a Reflect is a record field. The builder
// parameter is called Builder, not B: the game has a settings class of that name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MethodTable.h"
#include "engine/core/ValueRule.h"
#include "engine/data/Asset.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/LoadCheck.h"

namespace engine {

struct FieldInfo {
    std::string Name;
    std::function<void(void* self, const Json& value, LoadContext& context)> Load;
    std::function<Json(const void* self, SaveContext& context)> Save;
};

struct TypeInfo {
    std::string Name;
    std::type_index Type = typeid(void);
    std::vector<FieldInfo> Fields;
    std::function<std::unique_ptr<Component>()> CreateComponent; // set for component types
    std::function<std::uint32_t()> ComponentHooks;
    std::function<std::unique_ptr<Asset>()> CreateAsset;          // set for asset types
    std::function<void(void* self, LoadCheck& check)> CheckLoaded; // set for types that check their values


    const FieldInfo* FindField(std::string_view name) const;
    // Reads every key of `object` into `self`; unknown keys (other than `ignored`) are errors.
    // Then runs the type's CheckLoaded, if it has one (see LoadCheck.h).
    void LoadFields(void* self, const Json& object, LoadContext& context,
                    std::initializer_list<std::string_view> ignored = {}) const;
    void SaveFields(const void* self, Json& object, SaveContext& context) const;
};

namespace detail {
// A value as an error line shows it (see DescribeValue); records as their JSON.
template <class F>
std::string Describe(const F& value) {
    if constexpr (std::is_floating_point_v<F>) {
        return DescribeValue(static_cast<float>(value));
    } else if constexpr (std::is_same_v<F, glm::vec3>) {
        return DescribeValue(value);
    } else {
        SaveContext save;
        return FieldCodec<F>::Save(value, save).dump();
    }
}
} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _Info(info) {}

    template <class C, class F>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(std::string name, F C::*member) {
        _Info.Fields.push_back(
            {std::move(name),
             [member](void* self, const Json& value, LoadContext& context) {
                 FieldCodec<F>::Load(value, static_cast<T*>(self)->*member, context);
             },
             [member](const void* self, SaveContext& context) {
                 return FieldCodec<F>::Save(static_cast<const T*>(self)->*member, context);
             }});
        return *this;
    }
    // A field whose setter checks its values: the loader reads into a copy and keeps the
    // field's value, with one error line, when the same rule refuses what was read.
    // For plain values (numbers, vectors, records without references).
    template <class C, class F>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(std::string name, F C::*member, const ValueRule<F>& rule) {
        _Info.Fields.push_back(
            {std::move(name),
             [member, rule](void* self, const Json& value, LoadContext& context) {
                 F& field = static_cast<T*>(self)->*member;
                 F loaded = field;
                 FieldCodec<F>::Load(value, loaded, context);
                 if (rule.Accepts(loaded)) {
                     field = rule.Normalized(loaded);
                 } else {
                     context.Error(detail::Describe(loaded) + " " + std::string(rule.Requirement) + "; keeping " +
                                   detail::Describe(field));
                 }
             },
             [member](const void* self, SaveContext& context) {
                 return FieldCodec<F>::Save(static_cast<const T*>(self)->*member, context);
             }});
        return *this;
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)()) {
        MethodTable::Register<C>(std::move(name), method);
        return *this;
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)(int)) {
        MethodTable::Register<C>(std::move(name), method);
        return *this;
    }

private:
    TypeInfo& _Info;
};

template <class T>
concept Reflected = requires(TypeBuilder<T>& builder) { T::Reflect(builder); };

template <class T>
concept ChecksLoaded = requires(T& value, LoadCheck& check) { value.CheckLoaded(check); };

template <class T>
TypeInfo BuildTypeInfo(std::string name) {
    TypeInfo info;
    info.Name = std::move(name);
    info.Type = typeid(T);
    if constexpr (Reflected<T>) {
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
    if constexpr (ChecksLoaded<T>) {
        info.CheckLoaded = [](void* self, LoadCheck& check) { static_cast<T*>(self)->CheckLoaded(check); };
    }
    return info;
}

class TypeRegistry {
public:
    template <class T>
    static const TypeInfo& RegisterComponent(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo info = BuildTypeInfo<T>(std::move(name));
        info.CreateComponent = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.ComponentHooks = [] { return Component::HookMaskOf<T>(); };
        return Add(std::move(info));
    }
    template <class T>
    static const TypeInfo& RegisterAsset(std::string name) {
        static_assert(std::is_base_of_v<Asset, T>);
        TypeInfo info = BuildTypeInfo<T>(std::move(name));
        info.CreateAsset = [] { return std::unique_ptr<Asset>(std::make_unique<T>()); };
        return Add(std::move(info));
    }

    static const TypeInfo* Find(std::string_view name);
    // The registered type of an object's exact dynamic type, or null.
    static const TypeInfo* FindFor(const Object& object);
    // Name to write for a component in paths ("Wheel"); the C++ type name when unregistered.
    static std::string NameOf(const Object& object);

private:
    static const TypeInfo& Add(TypeInfo info);
};

// Records: any reflected type that is neither a component nor an asset.
template <class T>
    requires(Reflected<T> && !std::is_base_of_v<Object, T>)
struct FieldCodec<T> {
    static const TypeInfo& Info() {
        static const TypeInfo info = BuildTypeInfo<T>(typeid(T).name());
        return info;
    }
    static void Load(const Json& value, T& out, LoadContext& context) {
        if (!value.is_object()) {
            context.Error("expected an object, got " + detail::KindOf(value));
            return;
        }
        Info().LoadFields(&out, value, context);
    }
    static Json Save(const T& value, SaveContext& context) {
        Json object = Json::object();
        Info().SaveFields(&value, object, context);
        return object;
    }
};

} // namespace engine
