/*
 * Turns property names into small numbers through one table shared by the process, and keeps each
 * engine's global textures under those numbers. The globals are made by the engine's services on
 * first request.
 */
#include "platform/render/Shader.h"

#include <vector>

#include "platform/core/Engine.h"

namespace ds {

namespace {
struct PropertyNames {
    // The transparent comparator lets a string_view be looked up without building a std::string.
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};
PropertyNames& propertyNames() {
    static PropertyNames r;
    return r;
}
}  // namespace

void ShaderGlobals::setTexture(int id, const Texture* texture) {
    if (texture == nullptr) {
        m_textures.erase(id);
    } else {
        m_textures[id] = texture;
    }
}

const Texture* ShaderGlobals::texture(int id) const {
    auto it = m_textures.find(id);
    return it == m_textures.end() ? nullptr : it->second;
}

int Shader::propertyToID(std::string_view name) {
    PropertyNames& r = propertyNames();
    if (auto it = r.ids.find(name); it != r.ids.end()) return it->second;
    // A number is the name's index in `names`: the first name gets 0, the next 1. Entries must
    // therefore never be removed or reordered.
    const int id = static_cast<int>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::propertyName(int id) {
    static const std::string kNone;
    const PropertyNames& r = propertyNames();
    return id >= 0 && static_cast<std::size_t>(id) < r.names.size() ? r.names[static_cast<std::size_t>(id)] : kNone;
}

ShaderGlobals& Shader::globals(Engine& engine) { return engine.services().findOrMake<ShaderGlobals>(); }

}  // namespace ds
