/*
 * Copies meshes into GL buffers and keeps the result for as long as the mesh's owner lives. Both
 * find() overloads go through entryFor(), which decides by address and weak reference whether the
 * mesh is new; only then is it checked and uploaded. A mesh that cannot be drawn leaves an entry
 * without buffers, so later calls return null without checking again.
 */
#include "platform/render/gl/GlMeshCache.h"

#include <cstddef>

#include "platform/core/Log.h"

namespace ds {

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

    // The arrays lie one after another in a single buffer, sized by the position count, so each
    // other array must be empty or just as long. With 12-byte Vec3 and 8-byte Vec2, 4 vertices
    // with normals and uvs but no colours take 48 + 48 + 32 = 128 bytes, and the uvs start at 96.
    const std::size_t n = mesh.positions.size();
    const std::size_t positionBytes = n * sizeof(Vec3);
    const std::size_t normalBytes = gpu.hasNormals ? n * sizeof(Vec3) : 0;
    const std::size_t uvBytes = hasUvs ? n * sizeof(Vec2) : 0;
    const std::size_t colorBytes = gpu.hasColors ? n * sizeof(Color) : 0;
    glBindVertexArray(gpu.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionBytes + normalBytes + uvBytes + colorBytes), nullptr,
                 GL_STATIC_DRAW);
    std::size_t offset = 0;
    const auto attribute = [&](GLuint index, GLint size, const void* data, std::size_t bytes) {
        if (bytes == 0) {
            // With its array off, the attribute gives every vertex the context's current constant
            // value instead.
            glDisableVertexAttribArray(index);
            return;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
        offset += bytes;
    };
    attribute(0, 3, mesh.positions.data(), positionBytes);
    attribute(1, 3, mesh.normals.data(), normalBytes);
    attribute(2, 2, mesh.uvs.data(), uvBytes);
    attribute(3, 4, mesh.colors.data(), colorBytes);
    // The vertex array records this binding, so it must be made while that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return gpu;
}

// An address can be reused by a new object after the old one died; the expired weak reference
// reveals that, and the old buffers are dropped.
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
    // A live mesh changed in place keeps its first upload.
    if (!fresh) return entry.gpu.get();
    if (Status valid = mesh->validate(); !valid.ok()) {
        Log::error("render: {}; it is not drawn", valid.error().message);
        return nullptr;
    }
    if (mesh->indices.empty()) return nullptr;
    entry.gpu = std::make_unique<GpuMesh>(GpuMesh::upload(*mesh));
    return entry.gpu.get();
}

// The spans are read only when `owner` is new, so one owner must stand for one set of triangles.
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

// Expired entries hold their GL buffers until this runs or their address is looked up again.
void GlMeshCache::prune() { std::erase_if(m_entries, [](const auto& e) { return e.second.source.expired(); }); }
void GlMeshCache::clear() { m_entries.clear(); }

}  // namespace ds
