#pragma once

#include <string>
#include <string_view>

namespace ds {

class Texture;

/// Shader property names and the values every shader sees. A property name maps to one number
/// for the life of the process; look it up once (per class) and pass the number each frame.
class Shader {
public:
    /// The number of a property name ("_MainTex"); the same name always gives the same number.
    static int propertyToID(std::string_view name);
    /// The name of a property number; empty for numbers never handed out.
    static const std::string& propertyName(int id);

    /// A texture every shader samples under this property ("_MaskTex"); nullptr clears it.
    static void setGlobalTexture(int id, const Texture* texture);
    static void setGlobalTexture(std::string_view name, const Texture* texture) {
        setGlobalTexture(propertyToID(name), texture);
    }
    static const Texture* globalTexture(int id);
};

}  // namespace ds
