#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "platform/render/Mesh.h"
#include "platform/render/gl/GlName.h"

namespace ds {

/// A mesh on the GPU: positions, normals, uvs and colours in one buffer, attributes 0 to 3.
/// Arrays the mesh lacks are left out; the painter sets their constant value before a draw.
struct GpuMesh {
    GlVertexArray vertexArray;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;
    bool hasNormals = false;
    bool hasColors = false;
    Vec3 boundsMin{0.0f};  ///< of the positions, in the mesh's own frame
    Vec3 boundsMax{0.0f};

    static GpuMesh upload(const Mesh& mesh);
};

/// Shared meshes uploaded once and kept while their owner keeps them: keyed by address, checked
/// by a weak pointer because an address can be reused by a new mesh once the old one is gone.
/// A mesh that fails validation is logged once and never drawn. Needs a current GL context.
class GlMeshCache {
public:
    const GpuMesh* find(const std::shared_ptr<const Mesh>& mesh);
    /// Bare triangles (a debug shape's), drawn flat-shaded; kept while `owner` lives, which
    /// also keeps `positions` and `indices` valid.
    const GpuMesh* find(const std::shared_ptr<const void>& owner, std::span<const Vec3> positions,
                        std::span<const std::uint32_t> indices);
    /// Drops every upload whose mesh is gone (a scene change); live ones stay.
    void prune();
    void clear();

private:
    struct Entry {
        std::weak_ptr<const void> source;
        std::unique_ptr<GpuMesh> gpu;  // null: refused
    };
    /// The live entry for `key`, or a fresh one (with no upload yet) when there is none.
    Entry& entryFor(const std::shared_ptr<const void>& key, bool& fresh);
    std::unordered_map<const void*, Entry> m_entries;
};

}  // namespace ds
