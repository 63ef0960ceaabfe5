/*
 * Converts points, angles and scales between an object's space and the world by walking up the
 * parents. ToParent takes points one level up, and InverseTransformPoint undoes those levels
 * starting from the root. Only local values are stored, so the world setters first express their
 * argument relative to the parent, and world getters recompute on every call.
 */
#include "platform/scene/Transform.h"

#include <cmath>
#include <numbers>

#include "platform/scene/GameObject.h"

namespace platform {

namespace {

constexpr float DEG_TO_RAD = std::numbers::pi_v<float> / 180.0f;

Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    const float a = degrees * DEG_TO_RAD;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

float InverseOf(float scale) {
    return scale == 0.0f ? 0.0f : 1.0f / scale;
}

}  // namespace

Transform* Transform::Parent() const {
    GameObject* parent = gameObject().parent();
    return parent ? &parent->transform() : nullptr;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return TransformPoints(std::array<Vec3, 1>{local})[0];
}

void Transform::ToParent(Vec3* points, std::size_t count) const {
    // Scaled, turned, moved; the rotation's sine and cosine worked out once.
    float c = 1.0f;
    float s = 0.0f;
    const bool rotated = _localRotation != 0.0f;
    if (rotated) {
        const float a = _localRotation * DEG_TO_RAD;
        c = std::cos(a);
        s = std::sin(a);
    }
    if (!rotated && _localScale == Vec3{1.0f, 1.0f, 1.0f}) {
        // Most objects only move their children; scaling by one is exact.
        for (std::size_t i = 0; i < count; ++i) points[i] = _localPosition + points[i];
        return;
    }
    // With position (10, 0, 0), rotation 90 and scale 2 on each axis, (1, 0, 0) becomes (2, 0, 0),
    // then about (0, 2, 0), then (10, 2, 0).
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3 v{points[i].x * _localScale.x, points[i].y * _localScale.y,
                     points[i].z * _localScale.z};
        points[i] =
            _localPosition + (rotated ? Vec3{v.x * c - v.y * s, v.x * s + v.y * c, v.z} : v);
    }
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Transform* parent = Parent();
    // The root's step was applied last on the way out, so the recursion undoes it first.
    const Vec3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    const Vec3 unrotated = Rotate(inParent - _localPosition, -_localRotation);
    return {unrotated.x * InverseOf(_localScale.x), unrotated.y * InverseOf(_localScale.y),
            unrotated.z * InverseOf(_localScale.z)};
}

Vec3 Transform::Position() const {
    const Transform* parent = Parent();
    // The local position is already in the parent's space, so this object's own rotation and scale
    // play no part.
    return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vec3 position) {
    const Transform* parent = Parent();
    // Where an ancestor's scale is 0, the inverse loses that axis, so Position() may not return
    // what was set.
    _localPosition = parent ? parent->InverseTransformPoint(position) : position;
}

float Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() + _localRotation : _localRotation;
}

void Transform::SetRotation(float degrees) {
    const Transform* parent = Parent();
    // No wrapping: 10 under a parent at 350 stores -340.
    _localRotation = parent ? degrees - parent->Rotation() : degrees;
}

Vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    if (!parent) return _localScale;
    const Vec3 p = parent->LossyScale();
    return {p.x * _localScale.x, p.y * _localScale.y, p.z * _localScale.z};
}

// The parent link is not copied, so under a different parent the same values can give another
// world place.
void Transform::CopyLocalFrom(const Transform& other) {
    _localPosition = other._localPosition;
    _localRotation = other._localRotation;
    _localScale = other._localScale;
}

}  // namespace platform
