#include "platform/render/Shader.h"

#include <map>
#include <vector>

namespace ds {

namespace {
struct Registry {
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
    std::map<int, const Texture*> globals;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

int Shader::propertyToID(std::string_view name) {
    Registry& r = registry();
    if (auto it = r.ids.find(name); it != r.ids.end()) return it->second;
    const int id = static_cast<int>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::propertyName(int id) {
    static const std::string kNone;
    const Registry& r = registry();
    return id >= 0 && static_cast<std::size_t>(id) < r.names.size() ? r.names[static_cast<std::size_t>(id)] : kNone;
}

void Shader::setGlobalTexture(int id, const Texture* texture) {
    if (texture == nullptr) {
        registry().globals.erase(id);
    } else {
        registry().globals[id] = texture;
    }
}

const Texture* Shader::globalTexture(int id) {
    const Registry& r = registry();
    auto it = r.globals.find(id);
    return it == r.globals.end() ? nullptr : it->second;
}

}  // namespace ds
