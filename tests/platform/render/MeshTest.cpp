/*
 * Checks the mesh type on its own, then its lookup by name through a component field. The tests
 * start from one floor triangle and transform, break or register a copy of it. Normals, bounds and
 * validation are computed from the arrays alone, so only the last test needs an engine.
 */
#include "platform/render/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"

namespace ds {
namespace {

// One triangle in the floor plane whose corners run clockwise seen from above.
Mesh floorTriangle() {
    Mesh mesh;
    mesh.name = "tri";
    mesh.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

TEST(MeshTest, NormalsPointOutOfTheClockwiseFront) {
    Mesh mesh = floorTriangle();
    mesh.computeNormals();
    for (const Vec3& n : mesh.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

TEST(MeshTest, AppendMovesVerticesFillsMissingArraysAndKeepsFrontsUnderAMirror) {
    Mesh coloured = floorTriangle();
    coloured.colors.assign(3, Color{1, 0, 0, 1});
    Mesh plain = floorTriangle();

    Mesh whole;
    whole.append(coloured, glm::translate(Mat4(1.0f), Vec3{5, 0, 0}));
    // Scaling x by -1 reverses the winding. Unless append also reverses the index order, this
    // triangle's normal comes out as y = -1 and the loop below fails.
    whole.append(plain, glm::scale(Mat4(1.0f), Vec3{-1, 1, 1}));  // mirrored in x
    ASSERT_TRUE(whole.validate().ok());
    EXPECT_EQ(whole.positions[0], (Vec3{5, 0, 0}));
    ASSERT_EQ(whole.colors.size(), 6u);
    EXPECT_EQ(whole.colors[3], (Color{1.0f}));

    whole.computeNormals();
    for (const Vec3& n : whole.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f) << "a front turned away";
    // The moved triangle spans x from 5 to 6 and the mirrored one from -1 to 0, so together they
    // reach from -1 to 6.
    EXPECT_EQ(whole.boundsMin(), (Vec3{-1, 0, 0}));
    EXPECT_EQ(whole.boundsMax(), (Vec3{6, 0, 1}));
}

TEST(MeshTest, ValidateNamesTheFault) {
    Mesh bad = floorTriangle();
    // With three vertices the highest valid index is 2.
    bad.indices = {0, 1, 3};
    EXPECT_FALSE(bad.validate().ok());
    // Two indices do not make a whole triangle.
    bad.indices = {0, 1};
    EXPECT_FALSE(bad.validate().ok());
    bad = floorTriangle();
    bad.uvs.resize(2);
    EXPECT_FALSE(bad.validate().ok());
}

TEST(MeshTest, RendererFieldResolvesSharedMeshesByName) {
    Engine engine;
    const SettingsContext context{{}, nullptr, &engine};
    renderAssets(engine).addMesh(floorTriangle());
    MeshRef ref;
    EXPECT_TRUE(FieldTraits<MeshRef>::apply(ref, nlohmann::json("tri"), context).ok());
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.target->triangleCount(), 1u);
    EXPECT_FALSE(FieldTraits<MeshRef>::apply(ref, nlohmann::json("no such mesh"), context).ok());
    EXPECT_TRUE(FieldTraits<MeshRef>::apply(ref, nlohmann::json(nullptr), context).ok());
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace ds
