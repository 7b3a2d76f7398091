#pragma once

#include <string>

namespace ds {

/// Something a material can sample: a picture (Texture2D) or a render image. Sizes in pixels.
class Texture {
public:
    Texture(std::string name, int width, int height) : m_name(std::move(name)), m_width(width), m_height(height) {}
    virtual ~Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;

    const std::string& name() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }

protected:
    void resize(int width, int height) {
        m_width = width;
        m_height = height;
    }

private:
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace ds
