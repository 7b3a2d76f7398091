#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Result.h"
#include "platform/render/Matrix.h"
#include "platform/render/gl/GlName.h"
#include "platform/render/gl/GlProgram.h"

namespace ds {

class Camera;
struct TriangleMesh;

/// Draws the scene as its solid colliders: boxes, spheres, capsules and static triangle meshes
/// (roads, walls, cars), flat-shaded and lit by a fixed sun. The game makes no render meshes of
/// its own yet, so the colliders are what a race looks like. Triggers are not drawn.
/// Needs a current GL context; move-only, dies before the context.
class ScenePainter {
public:
    static Result<ScenePainter> create();

    /// Draws everything `camera` sees into the bound framebuffer (depth test on, nothing cleared).
    void draw(const Engine& engine, const Camera& camera);
    /// Once per frame, before any camera draws.
    void beginFrame(const Engine&) {}
    /// As `draw`, into a target of that size in pixels (the camera's viewport is already set).
    void draw(const Engine& engine, const Camera& camera, int targetWidth, int targetHeight) {
        static_cast<void>(targetWidth);
        static_cast<void>(targetHeight);
        draw(engine, camera);
    }
    /// Drops the meshes uploaded for the previous scene's mesh colliders.
    void forgetMeshes() { m_meshes.clear(); }

private:
    struct GpuMesh {
        GlVertexArray vertexArray;
        GlBuffer vertices;
        GlBuffer indices;
        GLsizei indexCount = 0;
    };
    struct CachedMesh {
        std::weak_ptr<const TriangleMesh> source;  // the address may be reused once it is gone
        GpuMesh gpu;
    };
    static GpuMesh upload(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices);
    const GpuMesh* meshFor(const std::shared_ptr<const TriangleMesh>& mesh);
    void drawMesh(const GpuMesh& mesh, const Mat4& model, const Vec3& color) const;

    GlProgram m_program;
    GLint m_modelLocation = -1;
    GLint m_viewProjectionLocation = -1;
    GLint m_colorLocation = -1;
    GLint m_sunLocation = -1;
    GLint m_cameraLocation = -1;
    GpuMesh m_box;     // unit cube centred on the origin
    GpuMesh m_sphere;  // unit radius
    std::unordered_map<const TriangleMesh*, CachedMesh> m_meshes;
};

}  // namespace ds
