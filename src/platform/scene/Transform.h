#pragma once

#include <array>
#include <cstddef>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace platform {

// Where an object sits: local position, rotation about z in degrees and
// local scale, relative to the parent object's Transform. Always the first
// component of its object. Main thread only.
//
// A point p of this object's space lands in the parent's space at
//     localPosition + Rz(localRotation) · (localScale ⊙ p)
// with Rz(a) mapping (x, y) to (x cos a − y sin a, x sin a + y cos a) and
// leaving z; world values compose this up the parents. Rotations add up
// without wrapping. Where a scale on some axis is 0, the inverse maps that
// axis to 0 instead of dividing by it.
//
// The UI layer derives its rect transform from this class (see
// GameObject::AddComponent).
class Transform : public Component {
  public:
    Transform() = default;
    Transform(const Transform&) = default;
    ~Transform() override = default;

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 position) { _localPosition = position; }
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) { _localRotation = degrees; }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 scale) { _localScale = scale; }

    // World values.
    Vec3 Position() const;
    void SetPosition(Vec3 position);
    float Rotation() const;
    void SetRotation(float degrees);
    // The product of the scales up the parents (exact without rotations
    // between non-uniform scales, which a z-only model cannot express).
    Vec3 LossyScale() const;

    // A point of this object's space in world space, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // TransformPoint of each point, the parents walked once for all of them.
    template <std::size_t N>
    std::array<Vec3, N> TransformPoints(std::array<Vec3, N> points) const {
        for (const Transform* t = this; t; t = t->Parent()) t->ToParent(points.data(), N);
        return points;
    }

    // The parent object's transform, or nullptr at a root.
    Transform* Parent() const;

  private:
    friend class GameObject;
    // Takes `count` points of this object's space into its parent's.
    void ToParent(Vec3* points, std::size_t count) const;
    void CopyLocalFrom(const Transform& other);

    Vec3 _localPosition;
    float _localRotation = 0.0f;
    Vec3 _localScale{1.0f, 1.0f, 1.0f};
};

}  // namespace platform
