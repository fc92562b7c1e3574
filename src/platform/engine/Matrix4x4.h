// 4x4 float matrices, column-major (m[column * 4 + row], the layout OpenGL uploads as is), acting on
// column vectors: (A * B) * p applies B first. Projections produce OpenGL clip space (z in -w..w,
// the camera looking down -z); the renderer flips z when it builds the view of a left-handed camera.
#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

namespace engine {

struct Matrix4x4 {
    float m[16] = {};

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }

    // --- building ---
    // Translation * rotation * scale: scales, then rotates, then moves.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 offset);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);
    // Vertical field of view in degrees; OpenGL clip space.
    static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The object-to-world matrix of something at from whose z axis points at to (the inverse of a
    // view matrix, not a view matrix).
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

    // --- reading ---
    Vector4 GetColumn(int column) const;
    Vector4 GetRow(int row) const;
    void SetColumn(int column, Vector4 value);
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // The rotation of an affine matrix with its scale taken out.
    Quaternion rotation() const;
    // Lengths of the basis columns; a mirrored matrix reports a negative x.
    Vector3 lossyScale() const;
    float determinant() const;
    // The zero matrix when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;

    // --- applying ---
    // Full projective transform, divided by w.
    Vector3 MultiplyPoint(Vector3 point) const;
    // Affine transform (ignores the bottom row): cheaper, for non-projective matrices.
    constexpr Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Rotation and scale only, no translation.
    constexpr Vector3 MultiplyVector(Vector3 vector) const;
};

inline constexpr Matrix4x4 Matrix4x4::identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}
// Exact element-wise comparison.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);

constexpr Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}
constexpr Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace engine
