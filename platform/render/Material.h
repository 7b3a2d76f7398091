#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Matrix.h"
#include "platform/render/Shader.h"

namespace ds {

class Texture;

/// A shader with its property values: floats, vectors, matrices and textures by property number
/// (Shader::propertyToID), each texture with its offset and scale. The headless model keeps the
/// values so effects and tests can read back exactly what a draw would use.
///
/// Shaders the window's renderer draws scene meshes with, and the properties they read:
/// - "Standard": lit by the sun (with its shadows) and the scene's ambient light, fogged;
///   "_Color" (vector, tint, default white) × "_MainTex" (texture, with offset and scale; white
///   when unset) × the mesh's vertex colours; "_Glossiness" (float 0..1, default 0.2).
/// - "Unlit": the same colour product without lighting or shadows, fogged.
/// - "Transparent": as "Unlit", blended by alpha, drawn after the opaque meshes without depth writes.
/// - "Skybox" (RenderSettings::skybox): a gradient behind everything, "_Tint" (vector) the colour
///   overhead, "_HorizonColor" (vector, default "_Tint" lightened toward white), "_GroundColor"
///   (vector, below the horizon, default "_Tint" × 0.45), "_Stars" (float 0..1, default 0: how
///   bright a night sky's stars are). With fog on, the sky fades into the fog colour at the horizon.
/// Other shader names belong to image effects (blit passes) and are drawn as "Standard" on meshes. Setting a property
/// that already exists allocates nothing.
class Material {
public:
    /// `passCount`: how many passes the shader has (a blit names one of them).
    Material(std::string name, std::string shaderName, int passCount = 1);

    const std::string& name() const { return m_name; }
    const std::string& shaderName() const { return m_shaderName; }
    int passCount() const { return m_passCount; }

    void setFloat(int id, float value);
    void setVector(int id, const Vec4& value);
    void setMatrix(int id, const Mat4& value);
    /// nullptr unsets the texture but keeps its offset and scale.
    void setTexture(int id, const Texture* texture);
    void setTextureOffset(int id, Vec2 offset);
    void setTextureScale(int id, Vec2 scale);
    void setFloat(std::string_view name, float value) { setFloat(Shader::propertyToID(name), value); }
    void setMatrix(std::string_view name, const Mat4& value) { setMatrix(Shader::propertyToID(name), value); }
    void setTexture(std::string_view name, const Texture* texture) { setTexture(Shader::propertyToID(name), texture); }
    void setTextureOffset(std::string_view name, Vec2 offset) { setTextureOffset(Shader::propertyToID(name), offset); }

    /// The value set under `id`, or nothing when none of that kind was set.
    std::optional<float> getFloat(int id) const;
    std::optional<Vec4> getVector(int id) const;
    std::optional<Mat4> getMatrix(int id) const;
    const Texture* getTexture(int id) const;
    /// (0, 0) and (1, 1) until set.
    Vec2 textureOffset(int id) const;
    Vec2 textureScale(int id) const;
    std::optional<float> getFloat(std::string_view name) const { return getFloat(Shader::propertyToID(name)); }
    std::optional<Mat4> getMatrix(std::string_view name) const { return getMatrix(Shader::propertyToID(name)); }
    const Texture* getTexture(std::string_view name) const { return getTexture(Shader::propertyToID(name)); }
    Vec2 textureOffset(std::string_view name) const { return textureOffset(Shader::propertyToID(name)); }

private:
    enum class Kind { Float, Vector, Matrix, Texture };
    struct Property {
        int id = 0;
        Kind kind = Kind::Float;
        float number = 0.0f;
        Vec4 vector{0.0f};
        Mat4 matrix{0.0f};
        const ds::Texture* texture = nullptr;
        Vec2 offset{0.0f, 0.0f};
        Vec2 scale{1.0f, 1.0f};
    };
    Property& slot(int id, Kind kind);
    const Property* find(int id, Kind kind) const;

    std::string m_name;
    std::string m_shaderName;
    int m_passCount = 1;
    std::vector<Property> m_properties;
};

/// A material named by a component field. Materials live in the engine's `renderAssets`, which
/// outlives every component of its scenes; an effect changes the shared material's values, as the game expects.
struct MaterialRef {
    Material* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
};

namespace detail {
Result<Material*> resolveMaterial(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<MaterialRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const MaterialRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(MaterialRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveMaterial(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
