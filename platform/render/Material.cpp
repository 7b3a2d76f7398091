/*
 * Keeps a material's values in one flat list, where an entry is identified by property number and
 * kind together. Setters go through slot(), which adds a missing entry, while getters go through
 * find(), which leaves the list unchanged and reports absence.
 */
#include "platform/render/Material.h"

namespace ds {

Material::Material(std::string name, std::string shaderName, int passCount)
    : m_name(std::move(name)), m_shaderName(std::move(shaderName)), m_passCount(passCount) {}

// The reference holds only until the next entry is added, since the vector may move; the setters
// use it at once.
Material::Property& Material::slot(int id, Kind kind) {
    for (Property& p : m_properties) {
        // One number can hold a value of each kind: setFloat(7) and setVector(7) make two separate
        // entries.
        if (p.id == id && p.kind == kind) return p;
    }
    // A new entry starts from the defaults, so setting an offset before any texture leaves a null
    // texture and a scale of 1.
    Property made;
    made.id = id;
    made.kind = kind;
    m_properties.push_back(made);
    return m_properties.back();
}

const Material::Property* Material::find(int id, Kind kind) const {
    for (const Property& p : m_properties) {
        if (p.id == id && p.kind == kind) return &p;
    }
    return nullptr;
}

void Material::setFloat(int id, float value) { slot(id, Kind::Float).number = value; }
void Material::setVector(int id, const Vec4& value) { slot(id, Kind::Vector).vector = value; }
void Material::setMatrix(int id, const Mat4& value) { slot(id, Kind::Matrix).matrix = value; }
void Material::setTexture(int id, const Texture* texture) { slot(id, Kind::Texture).texture = texture; }
void Material::setTextureOffset(int id, Vec2 offset) { slot(id, Kind::Texture).offset = offset; }
void Material::setTextureScale(int id, Vec2 scale) { slot(id, Kind::Texture).scale = scale; }

std::optional<float> Material::getFloat(int id) const {
    const Property* p = find(id, Kind::Float);
    return p ? std::optional<float>(p->number) : std::nullopt;
}
std::optional<Vec4> Material::getVector(int id) const {
    const Property* p = find(id, Kind::Vector);
    return p ? std::optional<Vec4>(p->vector) : std::nullopt;
}
std::optional<Mat4> Material::getMatrix(int id) const {
    const Property* p = find(id, Kind::Matrix);
    return p ? std::optional<Mat4>(p->matrix) : std::nullopt;
}
const Texture* Material::getTexture(int id) const {
    const Property* p = find(id, Kind::Texture);
    // Null means either no entry or a texture that was unset.
    return p ? p->texture : nullptr;
}
Vec2 Material::textureOffset(int id) const {
    const Property* p = find(id, Kind::Texture);
    return p ? p->offset : Vec2{0.0f, 0.0f};
}
Vec2 Material::textureScale(int id) const {
    const Property* p = find(id, Kind::Texture);
    return p ? p->scale : Vec2{1.0f, 1.0f};
}

}  // namespace ds
