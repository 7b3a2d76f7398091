#include "platform/render/gl/GlMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Log.h"

namespace ds {

namespace {

// Normals in 10 bits a component and colours in 8: the software renderer keeps every vertex
// buffer in memory, and a third of the bytes of the game's meshes were these two in floats.
std::int32_t packNormal(const Vec3& n) {
    const auto component = [](float v, int shift) {
        const auto q = static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
        return static_cast<std::uint32_t>(q & 0x3FF) << shift;
    };
    return static_cast<std::int32_t>(component(n.x, 0) | component(n.y, 10) | component(n.z, 20));
}

std::uint8_t unitByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool inUnitRange(const std::vector<Color>& colors) {
    const auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    return std::all_of(colors.begin(), colors.end(),
                       [&](const Color& c) { return unit(c.r) && unit(c.g) && unit(c.b) && unit(c.a); });
}

}  // namespace

GpuMesh GpuMesh::upload(const Mesh& mesh) {
    GpuMesh gpu;
    gpu.vertexArray = GlVertexArray(gl::genVertexArray());
    gpu.vertices = GlBuffer(gl::genBuffer());
    gpu.indices = GlBuffer(gl::genBuffer());
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.hasNormals = !mesh.normals.empty();
    gpu.hasColors = !mesh.colors.empty();
    gpu.boundsMin = mesh.boundsMin();
    gpu.boundsMax = mesh.boundsMax();
    const bool hasUvs = !mesh.uvs.empty();

    const std::size_t n = mesh.positions.size();
    std::vector<std::int32_t> normals;
    normals.reserve(mesh.normals.size());
    for (const Vec3& normal : mesh.normals) normals.push_back(packNormal(normal));
    // Colours past 0..1 (an over-bright tint) keep their floats.
    const bool byteColors = gpu.hasColors && inUnitRange(mesh.colors);
    std::vector<std::uint8_t> colorBytes;
    if (byteColors) {
        colorBytes.reserve(n * 4);
        for (const Color& c : mesh.colors) {
            colorBytes.insert(colorBytes.end(), {unitByte(c.r), unitByte(c.g), unitByte(c.b), unitByte(c.a)});
        }
    }
    const std::size_t positionSize = n * sizeof(Vec3);
    const std::size_t normalSize = normals.size() * sizeof(std::int32_t);
    const std::size_t uvSize = hasUvs ? n * sizeof(Vec2) : 0;
    const std::size_t colorSize = !gpu.hasColors ? 0 : byteColors ? colorBytes.size() : n * sizeof(Color);
    glBindVertexArray(gpu.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionSize + normalSize + uvSize + colorSize), nullptr,
                 GL_STATIC_DRAW);
    std::size_t offset = 0;
    const auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalized, const void* data,
                               std::size_t bytes) {
        if (bytes == 0) {
            glDisableVertexAttribArray(index);
            return;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalized, 0, reinterpret_cast<const void*>(offset));
        offset += bytes;
    };
    attribute(0, 3, GL_FLOAT, GL_FALSE, mesh.positions.data(), positionSize);
    attribute(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, normals.data(), normalSize);
    attribute(2, 2, GL_FLOAT, GL_FALSE, mesh.uvs.data(), uvSize);
    if (byteColors) {
        attribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, colorBytes.data(), colorSize);
    } else {
        attribute(3, 4, GL_FLOAT, GL_FALSE, mesh.colors.data(), colorSize);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return gpu;
}

GlMeshCache::Entry& GlMeshCache::entryFor(const std::shared_ptr<const void>& key, bool& fresh) {
    auto found = m_entries.find(key.get());
    fresh = found == m_entries.end() || found->second.source.expired();
    if (!fresh) return found->second;
    Entry& entry = m_entries[key.get()];
    entry.source = key;
    entry.gpu.reset();
    return entry;
}

const GpuMesh* GlMeshCache::find(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    bool fresh = false;
    Entry& entry = entryFor(mesh, fresh);
    if (!fresh) return entry.gpu.get();
    if (Status valid = mesh->validate(); !valid.ok()) {
        Log::error("render: {}; it is not drawn", valid.error().message);
        return nullptr;
    }
    if (mesh->indices.empty()) return nullptr;
    entry.gpu = std::make_unique<GpuMesh>(GpuMesh::upload(*mesh));
    return entry.gpu.get();
}

const GpuMesh* GlMeshCache::find(const std::shared_ptr<const void>& owner, std::span<const Vec3> positions,
                                 std::span<const std::uint32_t> indices) {
    if (!owner) return nullptr;
    bool fresh = false;
    Entry& entry = entryFor(owner, fresh);
    if (!fresh) return entry.gpu.get();
    Mesh flat;
    flat.name = "debug mesh";
    flat.positions.assign(positions.begin(), positions.end());
    flat.indices.assign(indices.begin(), indices.end());
    // Out-of-range indices would read past the buffer: such a mesh is not drawn (physics refuses it too).
    if (flat.indices.empty() || !flat.validate().ok()) return nullptr;
    entry.gpu = std::make_unique<GpuMesh>(GpuMesh::upload(flat));
    return entry.gpu.get();
}

void GlMeshCache::prune() { std::erase_if(m_entries, [](const auto& e) { return e.second.source.expired(); }); }
void GlMeshCache::clear() { m_entries.clear(); }

}  // namespace ds
