#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Result.h"

namespace ds {

class Component;
class Engine;
class SceneObject;
class TemplateRegistry;
class TypeInfo;

/// What a field holds, as scripts, data files and dumps see it.
enum class FieldKind { Bool, Int, Float, Text, Vector, Rgba, Enum, ObjectRef, ComponentRef, Asset, List };

/// One field's current value, read for a script, a test or a dump. Pointers are valid only
/// within the call that produced the reading.
struct FieldReading {
    FieldKind kind = FieldKind::Int;
    bool boolean = false;
    double number = 0.0;
    std::string text;                     ///< Text, Enum name, Asset name
    Vec4 vector{0.0f};                    ///< Vector (xyz) and Rgba colours
    int vectorSize = 3;                   ///< components of a Vector: 2 or 3
    const SceneObject* object = nullptr;  ///< ObjectRef target; null when empty
    const Component* component = nullptr; ///< ComponentRef target; null when empty
    std::size_t count = 0;                ///< List length
};

/// How a scene settings file names other things: objects by path within the scene being built,
/// templates by name among those of the scene's engine (none: no template can be named), and
/// assets (clips, textures, materials, meshes, profiles, render images) by name among those of
/// `engine` (none: no asset can be named).
struct SettingsContext {
    std::function<SceneObject*(std::string_view path)> findObject;
    const TemplateRegistry* templates = nullptr;
    Engine* engine = nullptr;
};

/// Arguments and results of operations called from scripts.
using ScriptValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

/// Per-type knowledge of how a field type is read and set from data. Specialise for new kinds.
template <class T, class Enable = void>
struct FieldTraits;

/// Enums opt in by declaring `std::span<const std::string_view> enumNames(E)` next to the enum,
/// the names in declaration order from 0.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

namespace detail {
Status jsonError(std::string_view expected, const nlohmann::json& actual);
bool jsonIsBool(const nlohmann::json& j, bool& out);
bool jsonIsInt(const nlohmann::json& j, std::int64_t& out);
bool jsonIsNumber(const nlohmann::json& j, double& out);
bool jsonIsString(const nlohmann::json& j, std::string& out);
bool jsonIsNumberArray(const nlohmann::json& j, std::size_t size, float* out);
std::size_t jsonArraySize(const nlohmann::json& j);  ///< SIZE_MAX when not an array
const nlohmann::json& jsonAt(const nlohmann::json& j, std::size_t index);
Result<Component*> resolveComponent(const nlohmann::json& j, const SettingsContext& context,
                                    const TypeInfo& targetType);
Result<SceneObject*> resolveObject(const nlohmann::json& j, const SettingsContext& context);
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static void read(const bool& v, FieldReading& r) {
        r.boolean = v;
        r.number = v ? 1.0 : 0.0;
    }
    static Status apply(bool& v, const nlohmann::json& j, const SettingsContext&) {
        return detail::jsonIsBool(j, v) ? okStatus() : detail::jsonError("true or false", j);
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static void read(const T& v, FieldReading& r) { r.number = static_cast<double>(v); }
    static Status apply(T& v, const nlohmann::json& j, const SettingsContext&) {
        std::int64_t value = 0;
        if (!detail::jsonIsInt(j, value) || value < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (value > 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
            return detail::jsonError("an integer in range", j);
        }
        v = static_cast<T>(value);
        return okStatus();
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static void read(const T& v, FieldReading& r) { r.number = static_cast<double>(v); }
    static Status apply(T& v, const nlohmann::json& j, const SettingsContext&) {
        double value = 0.0;
        if (!detail::jsonIsNumber(j, value)) return detail::jsonError("a number", j);
        v = static_cast<T>(value);
        return okStatus();
    }
};

template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static void read(const std::string& v, FieldReading& r) { r.text = v; }
    static Status apply(std::string& v, const nlohmann::json& j, const SettingsContext&) {
        return detail::jsonIsString(j, v) ? okStatus() : detail::jsonError("a string", j);
    }
};

template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static void read(const Vec2& v, FieldReading& r) {
        r.vector = Vec4(v, 0.0f, 0.0f);
        r.vectorSize = 2;
    }
    static Status apply(Vec2& v, const nlohmann::json& j, const SettingsContext&) {
        return detail::jsonIsNumberArray(j, 2, &v.x) ? okStatus() : detail::jsonError("[x, y]", j);
    }
};

template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static void read(const Vec3& v, FieldReading& r) { r.vector = Vec4(v, 0.0f); }
    static Status apply(Vec3& v, const nlohmann::json& j, const SettingsContext&) {
        return detail::jsonIsNumberArray(j, 3, &v.x) ? okStatus() : detail::jsonError("[x, y, z]", j);
    }
};

template <>
struct FieldTraits<Vec4> {
    static constexpr FieldKind kind = FieldKind::Rgba;
    static void read(const Vec4& v, FieldReading& r) { r.vector = v; }
    static Status apply(Vec4& v, const nlohmann::json& j, const SettingsContext&) {
        return detail::jsonIsNumberArray(j, 4, &v.x) ? okStatus() : detail::jsonError("[r, g, b, a]", j);
    }
};

template <NamedEnum E>
struct FieldTraits<E> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static void read(const E& v, FieldReading& r) {
        const auto names = enumNames(v);
        const auto index = static_cast<std::size_t>(v);
        r.number = static_cast<double>(index);
        r.text = index < names.size() ? std::string(names[index]) : std::to_string(index);
    }
    static Status apply(E& v, const nlohmann::json& j, const SettingsContext&) {
        std::string name;
        if (detail::jsonIsString(j, name)) {
            const auto names = enumNames(E{});
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == name) {
                    v = static_cast<E>(i);
                    return okStatus();
                }
            }
        }
        std::string expected = "one of";
        for (std::string_view n : enumNames(E{})) expected.append(" \"").append(n).append("\"");
        return detail::jsonError(expected, j);
    }
};

// Defined in Reflection.cpp, so this header needs SceneObject declared only.
template <>
struct FieldTraits<Ref<SceneObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static void read(const Ref<SceneObject>& v, FieldReading& r);
    static Status apply(Ref<SceneObject>& v, const nlohmann::json& j, const SettingsContext& context);
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static void read(const Ref<T>& v, FieldReading& r) { r.component = v.get(); }
    static Status apply(Ref<T>& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveComponent(j, context, T::staticType());
        if (!found.ok()) return found.error();
        v = static_cast<T*>(found.value());
        return okStatus();
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = FieldTraits<T>::kind;
    static void read(const std::vector<T>& v, FieldReading& r) { r.count = v.size(); }
    static Status apply(std::vector<T>& v, const nlohmann::json& j, const SettingsContext& context) {
        const std::size_t size = detail::jsonArraySize(j);
        if (size == SIZE_MAX) return detail::jsonError("an array", j);
        std::vector<T> values(size);
        for (std::size_t i = 0; i < size; ++i) {
            Status status = FieldTraits<T>::apply(values[i], detail::jsonAt(j, i), context);
            if (!status.ok()) return Error{"[" + std::to_string(i) + "]: " + status.error().message};
        }
        v = std::move(values);
        return okStatus();
    }
};

/// One authored field of a component type: the single place its name, kind and access live.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    FieldKind elementKind = FieldKind::Int;  ///< for lists
    std::function<FieldReading(const Component&)> read;
    /// Reads element `index` of a list field; the bool is false when out of range.
    std::function<bool(const Component&, std::size_t index, FieldReading& out)> readElement;
    /// Sets the field from a data file value; null for read-only properties.
    std::function<Status(Component&, const nlohmann::json&, const SettingsContext&)> apply;
};

/// A public operation that scripts and bound controls can call by name.
struct OperationInfo {
    std::string name;
    std::size_t arity = 0;
    std::function<Result<ScriptValue>(Component&, std::span<const ScriptValue>)> invoke;
};

/// Runtime description of a component type: its name, base, fields and operations.
class TypeInfo {
public:
    TypeInfo(std::string name, const TypeInfo* base) : m_name(std::move(name)), m_base(base) {}

    const std::string& name() const { return m_name; }
    const TypeInfo* base() const { return m_base; }
    bool isA(const TypeInfo& other) const;

    /// Own fields first, then the base's, each in declaration order.
    const FieldInfo* findField(std::string_view name) const;
    const OperationInfo* findOperation(std::string_view name) const;
    /// All fields, base type's first, in declaration order.
    std::vector<const FieldInfo*> allFields() const;

    /// The field a script compares when it names a reference to this type (a label's text).
    const std::string& primaryField() const;

    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::string primary;

private:
    std::string m_name;
    const TypeInfo* m_base = nullptr;
};

/// Name → type, for scripts and data files. Types register themselves at start-up.
class TypeRegistry {
public:
    static void add(const TypeInfo& type);
    static const TypeInfo* find(std::string_view name);
};

namespace detail {

template <class A>
Result<A> scriptArgument(const ScriptValue& value, std::size_t index) {
    using Plain = std::remove_cvref_t<A>;
    const std::string where = "argument " + std::to_string(index + 1);
    if constexpr (std::is_same_v<Plain, bool>) {
        if (const bool* b = std::get_if<bool>(&value)) return *b;
        if (const std::int64_t* i = std::get_if<std::int64_t>(&value); i && (*i == 0 || *i == 1)) return *i == 1;
        return Error{where + ": expected true or false"};
    } else if constexpr (std::is_integral_v<Plain>) {
        if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
            if (*i < static_cast<std::int64_t>(std::numeric_limits<Plain>::min()) ||
                *i > static_cast<std::int64_t>(std::numeric_limits<Plain>::max())) {
                return Error{where + ": integer out of range"};
            }
            return static_cast<Plain>(*i);
        }
        return Error{where + ": expected an integer"};
    } else if constexpr (std::is_floating_point_v<Plain>) {
        if (const double* d = std::get_if<double>(&value)) return static_cast<Plain>(*d);
        if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) return static_cast<Plain>(*i);
        return Error{where + ": expected a number"};
    } else if constexpr (std::is_same_v<Plain, std::string>) {
        if (const std::string* s = std::get_if<std::string>(&value)) return *s;
        return Error{where + ": expected text"};
    } else {
        static_assert(sizeof(Plain) == 0, "operations take bool, integer, float or text arguments");
    }
}

template <class R>
ScriptValue toScriptValue(R&& value) {
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<Plain, bool>) {
        return value;
    } else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
        return static_cast<std::int64_t>(value);
    } else if constexpr (std::is_floating_point_v<Plain>) {
        return static_cast<double>(value);
    } else {
        return std::string(value);
    }
}

template <class A>
using ArgStorage = std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, std::string_view>, std::string,
                                      std::remove_cvref_t<A>>;

template <class T, class R, class... A, std::size_t... I>
Result<ScriptValue> invokeOperation(T& target, R (T::*fn)(A...), [[maybe_unused]] std::span<const ScriptValue> args,
                                    std::index_sequence<I...>) {
    std::tuple<Result<ArgStorage<A>>...> converted{scriptArgument<ArgStorage<A>>(args[I], I)...};
    const Error* failure = nullptr;
    ((failure = (failure == nullptr && !std::get<I>(converted).ok()) ? &std::get<I>(converted).error() : failure), ...);
    if (failure != nullptr) return *failure;
    if constexpr (std::is_void_v<R>) {
        (target.*fn)(std::get<I>(converted).value()...);
        return ScriptValue{};
    } else {
        return toScriptValue((target.*fn)(std::get<I>(converted).value()...));
    }
}

}  // namespace detail

/// Declares a component type's fields and operations; used once, in the type's `describe`.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    /// An authored field. Its default is the member's initial value.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string name, M C::*member) {
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldTraits<M>::kind;
        if constexpr (FieldTraits<M>::kind == FieldKind::List) info.elementKind = FieldTraits<M>::elementKind;
        info.read = [member](const Component& c) {
            FieldReading r;
            r.kind = FieldTraits<M>::kind;
            FieldTraits<M>::read(static_cast<const T&>(c).*member, r);
            return r;
        };
        if constexpr (FieldTraits<M>::kind == FieldKind::List) {
            info.readElement = [member](const Component& c, std::size_t index, FieldReading& out) {
                const auto& list = static_cast<const T&>(c).*member;
                if (index >= list.size()) return false;
                using Element = typename M::value_type;
                out = FieldReading{};
                out.kind = FieldTraits<Element>::kind;
                FieldTraits<Element>::read(list[index], out);
                return true;
            };
        }
        info.apply = [member](Component& c, const nlohmann::json& j, const SettingsContext& context) {
            return FieldTraits<M>::apply(static_cast<T&>(c).*member, j, context);
        };
        m_info.fields.push_back(std::move(info));
        return *this;
    }

    /// A read-only value computed by the component (shown in dumps, readable by scripts).
    template <class Getter>
    TypeBuilder& property(std::string name, Getter getter) {
        using M = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldTraits<M>::kind;
        info.read = [getter](const Component& c) {
            FieldReading r;
            r.kind = FieldTraits<M>::kind;
            FieldTraits<M>::read(getter(static_cast<const T&>(c)), r);
            return r;
        };
        m_info.fields.push_back(std::move(info));
        return *this;
    }

    template <class R, class C, class... A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& operation(std::string name, R (C::*fn)(A...)) {
        OperationInfo info;
        info.name = std::move(name);
        info.arity = sizeof...(A);
        info.invoke = [fn](Component& c, std::span<const ScriptValue> args) -> Result<ScriptValue> {
            if (args.size() != sizeof...(A)) {
                return Error{"takes " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size())};
            }
            C& target = static_cast<T&>(c);
            return detail::invokeOperation<C, R, A...>(target, fn, args, std::index_sequence_for<A...>{});
        };
        m_info.operations.push_back(std::move(info));
        return *this;
    }

    /// The field compared when a script names a reference to this type.
    TypeBuilder& primary(std::string fieldName) {
        m_info.primary = std::move(fieldName);
        return *this;
    }

private:
    TypeInfo& m_info;
};

namespace detail {
template <class T>
concept Describable = requires(TypeBuilder<T>& builder) { T::describe(builder); };

template <class T>
const TypeInfo& buildType(const char* name, const TypeInfo* base) {
    static TypeInfo info = [&] {
        TypeInfo made(name, base);
        if constexpr (Describable<T>) {
            TypeBuilder<T> builder(made);
            T::describe(builder);
        }
        return made;
    }();
    return info;
}

struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo& type) { TypeRegistry::add(type); }
};
}  // namespace detail

/// Text form of a reading for dumps and messages.
std::string formatReading(const FieldReading& reading);

/// Sets a component's fields from one JSON object of a scene settings file. Unknown fields and
/// values of the wrong kind are refused; the message names `where` (file and JSON path).
Status applySettings(Component& component, const nlohmann::json& values, const SettingsContext& context,
                     std::string_view where);

}  // namespace ds

/// In a component class body: declares its type information (see DS_DEFINE_COMPONENT).
#define DS_COMPONENT(Type)                       \
public:                                          \
    static const ::ds::TypeInfo& staticType();   \
    const ::ds::TypeInfo& type() const override; \
                                                 \
private:

/// In the component's .cpp: defines its type information and registers it by name at start-up.
/// `describe(ds::TypeBuilder<Type>&)`, when the class has one, declares its fields and operations.
#define DS_DEFINE_COMPONENT(Type, Base)                                                    \
    const ::ds::TypeInfo& Type::staticType() {                                             \
        return ::ds::detail::buildType<Type>(#Type, &Base::staticType());                  \
    }                                                                                      \
    const ::ds::TypeInfo& Type::type() const { return staticType(); }                      \
    namespace {                                                                            \
    const ::ds::detail::TypeRegistrar dsTypeRegistrar##Type{Type::staticType()};           \
    }
