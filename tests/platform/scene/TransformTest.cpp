/*
 * Checks how a transform's local position, rotation and scale combine with its parent's into world
 * values, and how setting world values is turned back into local ones. The tests build small
 * parent and child chains in the current scene, set local values and compare the world results
 * within a small tolerance. Rotations are in degrees about z and add up along the chain, while
 * scales multiply per axis.
 */
#include "platform/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/Recorder.h"

namespace {

using platform::GameObject;
using platform::SceneManager;
using platform::Transform;
using platform::Vec3;

class TransformTest : public scenetest::SceneFixture {};

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

struct Placement {
    Vec3 position;
    float rotation;
    Vec3 scale;
};

// The last three fields are the world values expected of the child once it sits under the parent.
struct ChainCase {
    const char* name;
    Placement parent;
    Placement child;
    Vec3 childWorld;
    float childRotation;
    Vec3 childScale;
};

// Worked through for the fourth case: (3,-4) scaled by 2 is (6,-8), turned by 180 is (-6,8), and
// plus (100,100) gives (94,108). The rotation is 180 - 30 = 150.
TEST_F(TransformTest, WorldValuesComposeThroughTheParent) {
    const ChainCase cases[] = {
        {"translation only",
         {{10, 20, 1}, 0, {1, 1, 1}},
         {{1, 2, 3}, 0, {1, 1, 1}},
         {11, 22, 4},
         0,
         {1, 1, 1}},
        {"parent scale scales the child's offset",
         {{10, 0, 0}, 0, {2, 3, 1}},
         {{1, 1, 0}, 0, {0.5f, 1, 1}},
         {12, 3, 0},
         0,
         {1, 3, 1}},
        {"a quarter turn maps +x to +y",
         {{0, 0, 0}, 90, {1, 1, 1}},
         {{5, 0, 0}, 15, {1, 1, 1}},
         {0, 5, 0},
         105,
         {1, 1, 1}},
        {"rotation, then scale, then offset",
         {{100, 100, 0}, 180, {2, 2, 1}},
         {{3, -4, 0}, -30, {1, 1, 1}},
         {94, 108, 0},
         150,
         {2, 2, 1}},
        {"rotations add without wrapping",
         {{0, 0, 0}, 350, {1, 1, 1}},
         {{0, 0, 0}, 20, {1, 1, 1}},
         {0, 0, 0},
         370,
         {1, 1, 1}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects from earlier cases stay in the scene under the same names, so the loop works
        // with the returned pointers and not with a search by path.
        GameObject* parent = SceneManager::Current().CreateObject("P");
        GameObject* child = SceneManager::Current().CreateObject("C", parent);
        Transform& p = parent->transform();
        Transform& t = child->transform();
        p.SetLocalPosition(c.parent.position);
        p.SetLocalRotation(c.parent.rotation);
        p.SetLocalScale(c.parent.scale);
        t.SetLocalPosition(c.child.position);
        t.SetLocalRotation(c.child.rotation);
        t.SetLocalScale(c.child.scale);

        EXPECT_EQ(t.Parent(), &p);
        ExpectNear(t.Position(), c.childWorld);
        EXPECT_NEAR(t.Rotation(), c.childRotation, 1e-4);
        ExpectNear(t.LossyScale(), c.childScale);
        // The child's local position is a point in the parent's space, so the parent must map it
        // to the child's world position.
        ExpectNear(p.TransformPoint(t.LocalPosition()), c.childWorld);
        // Going out and back returns the same point only because no scale in the table is zero.
        ExpectNear(t.InverseTransformPoint(t.TransformPoint({7, -2, 1})), {7, -2, 1});

        // Setting the world values lands on the same local ones.
        const Vec3 local = t.LocalPosition();
        t.SetPosition(c.childWorld);
        ExpectNear(t.LocalPosition(), local);
        // In the last case, world 370 under a parent at 350 must give 20 again, which relies on
        // angles not being wrapped.
        t.SetRotation(c.childRotation);
        EXPECT_NEAR(t.LocalRotation(), c.child.rotation, 1e-4);
    }
}

TEST_F(TransformTest, ThreeLevelsComposeExactly) {
    GameObject* a = SceneManager::Current().CreateObject("A");
    GameObject* b = SceneManager::Current().CreateObject("B", a);
    GameObject* c = SceneManager::Current().CreateObject("C", b);
    a->transform().SetLocalPosition({640, 360, 0});
    a->transform().SetLocalScale({0.5f, 0.5f, 1});
    b->transform().SetLocalRotation(90);
    b->transform().SetLocalPosition({100, 0, 0});
    c->transform().SetLocalPosition({10, 0, 0});
    // C: (10,0) turned a quarter -> (0,10), + (100,0) -> (100,10), halved,
    // + (640,360).
    ExpectNear(c->transform().Position(), {690, 365, 0});
    EXPECT_EQ(b->transform().Parent(), &a->transform());
    EXPECT_EQ(a->transform().Parent(), nullptr);
}

TEST_F(TransformTest, AZeroScaleParentKeepsPositionsFinite) {
    GameObject* popup = SceneManager::Current().CreateObject("Popup");
    GameObject* label = SceneManager::Current().CreateObject("Label", popup);
    popup->transform().SetLocalScale({0, 0, 1});
    popup->transform().SetLocalPosition({5, 5, 0});
    // Finding the local position means undoing the parent's scale, which is zero in x and y, so a
    // plain division would give infinity or NaN.
    label->transform().SetPosition({20, 30, 0});
    const Vec3 local = label->transform().LocalPosition();
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
    // With zero scale, any finite local x and y land on the popup's own (5,5), so the requested
    // (20,30) cannot be reached.
    ExpectNear(label->transform().Position(), {5, 5, 0});
}

}  // namespace
