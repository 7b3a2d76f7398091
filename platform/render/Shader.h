#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ds {

class Engine;
class Texture;

/// The textures every shader of one engine samples under a property ("_MaskTex"), unless its
/// material sets its own.
class ShaderGlobals {
public:
    /// nullptr clears the property.
    void setTexture(int id, const Texture* texture);
    const Texture* texture(int id) const;

private:
    std::map<int, const Texture*> m_textures;
};

/// Shader property names and the values every shader sees.
class Shader {
public:
    /// The number of a property name ("_MainTex"); the same name always gives the same number.
    /// The table of names is the process's: numbers are only handed out, never reused or changed,
    /// so engines sharing it see nothing of each other (look a name up once per class).
    static int propertyToID(std::string_view name);
    /// The name of a property number; empty for numbers never handed out.
    static const std::string& propertyName(int id);

    /// The global values of `engine`'s shaders, living as long as the engine.
    static ShaderGlobals& globals(Engine& engine);
    /// A texture every shader of `engine` samples under this property; nullptr clears it.
    static void setGlobalTexture(Engine& engine, int id, const Texture* texture) {
        globals(engine).setTexture(id, texture);
    }
    static void setGlobalTexture(Engine& engine, std::string_view name, const Texture* texture) {
        setGlobalTexture(engine, propertyToID(name), texture);
    }
    static const Texture* globalTexture(Engine& engine, int id) { return globals(engine).texture(id); }
};

}  // namespace ds
