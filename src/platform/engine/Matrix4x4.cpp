/*
 * Builds, inverts, multiplies and takes apart 4x4 matrices through the (row, column) accessor or
 * straight from the column-major array. TRS is the base of the affine builders, while the two
 * projections fill their cells directly. Determinant and inverse share the Minors helper, and
 * rotation relies on lossyScale, which in turn uses the determinant to notice mirroring.
 * Degenerate input gets a defined result: a zero matrix from inverse, the identity from rotation.
 */
#include "platform/engine/Matrix4x4.h"

#include <cassert>

namespace engine {

namespace {

// The 2x2 minors of the top two rows (s) and of the bottom two rows (c): the determinant and the
// adjugate are both built from them.
struct Minors {
    // Both sets are ordered by the column pair they use: 01, 02, 03, 12, 13, 23.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;

    explicit Minors(const Matrix4x4& a)
        : s0(a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1)),
          s1(a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2)),
          s2(a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3)),
          s3(a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2)),
          s4(a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3)),
          s5(a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3)),
          c0(a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1)),
          c1(a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2)),
          c2(a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3)),
          c3(a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2)),
          c4(a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3)),
          c5(a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)) {}

    // Laplace expansion along the top two rows: each s minor meets the c minor of the two columns
    // it leaves out, so s0 (columns 01) goes with c5 (columns 23). For Scale(2, 4, 5), s0 = 8 and
    // c5 = 5 give 40, and the other products are zero.
    float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    // The columns of a rotation matrix are the rotated axes, so scaling each one gives rotation *
    // scale without a matrix product.
    const Vector3 right = rotation * Vector3::right * scale.x;
    const Vector3 up = rotation * Vector3::up * scale.y;
    const Vector3 forward = rotation * Vector3::forward * scale.z;
    return {{right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, forward.x, forward.y, forward.z, 0,
             position.x, position.y, position.z, 1}};
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
    return TRS(offset, Quaternion::identity, Vector3::one);
}
Matrix4x4 Matrix4x4::Rotate(Quaternion rotation) {
    return TRS(Vector3::zero, rotation, Vector3::one);
}
Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    return TRS(Vector3::zero, Quaternion::identity, scale);
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    // The cotangent of half the angle: 90 degrees gives 1, and a narrower view gives a larger
    // factor.
    const float f = 1.0f / std::tan(fieldOfViewDegrees * Mathf::Deg2Rad * 0.5f);
    const float depth = zNear - zFar;
    Matrix4x4 r = zero;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // These two cells send the near plane to -1 and the far plane to 1 after the divide by w. With
    // near 1 and far 3 they are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3. Near and
    // far must differ.
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = 2.0f * zFar * zNear / depth;
    // Makes w equal to -z, the distance in front of the camera, so that dividing by it shrinks far
    // things.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Starting from the identity keeps the bottom row at 0, 0, 0, 1, so w stays 1 and there is no
    // perspective.
    Matrix4x4 r = identity;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    // Moves the centre of the box to zero: left 0 and right 10 give scale 0.2 and offset -1, so x
    // = 10 lands on 1. Opposite sides must differ.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    // When from equals to there is no direction, LookRotation gives the identity, and the result
    // is a plain translation.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Vector4 Matrix4x4::GetColumn(int column) const {
    assert(column >= 0 && column < 4);
    const float* c = m + column * 4;
    return {c[0], c[1], c[2], c[3]};
}

Vector4 Matrix4x4::GetRow(int row) const {
    assert(row >= 0 && row < 4);
    // Neighbours in a row lie four floats apart in the column-major array.
    return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

void Matrix4x4::SetColumn(int column, Vector4 value) {
    assert(column >= 0 && column < 4);
    float* c = m + column * 4;
    c[0] = value.x;
    c[1] = value.y;
    c[2] = value.z;
    c[3] = value.w;
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 scale{ToVector3(GetColumn(0)).magnitude(), ToVector3(GetColumn(1)).magnitude(),
                        ToVector3(GetColumn(2)).magnitude()};
    // Lengths cannot tell which axis is mirrored, so a negative determinant is charged to x: a
    // scale of (1, -2, 3) reads back as (-1, 2, 3).
    return determinant() < 0 ? Vector3{-scale.x, scale.y, scale.z} : scale;
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 scale = lossyScale();
    // A flattened axis has no direction left, and dividing by its length would give NaN.
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) return Quaternion::identity;
    // Only z and y are read, and their scales are never negative, so the mirroring that lossyScale
    // puts on x does not flip them. LookRotation rebuilds the x axis from these two.
    const Vector3 forward = ToVector3(GetColumn(2)) / scale.z;
    const Vector3 up = ToVector3(GetColumn(1)) / scale.y;
    return Quaternion::LookRotation(forward, up);
}

float Matrix4x4::determinant() const {
    return Minors(*this).determinant();
}

Matrix4x4 Matrix4x4::inverse() const {
    const Matrix4x4& a = *this;
    const Minors n(a);
    const float det = n.determinant();
    // Only an exact zero, an infinity or NaN is refused; a nearly singular matrix is still
    // inverted, with large entries.
    if (det == 0 || !std::isfinite(det)) return zero;
    const float k = 1.0f / det;
    Matrix4x4 r;
    // Adjugate over determinant. Result columns 0 and 1 pair the top rows with the c minors, and
    // columns 2 and 3 pair the bottom rows with the s minors. For Scale(2, 4, 5) this cell is 4 *
    // 5 / 40 = 0.5.
    r(0, 0) = (a(1, 1) * n.c5 - a(1, 2) * n.c4 + a(1, 3) * n.c3) * k;
    r(0, 1) = (-a(0, 1) * n.c5 + a(0, 2) * n.c4 - a(0, 3) * n.c3) * k;
    r(0, 2) = (a(3, 1) * n.s5 - a(3, 2) * n.s4 + a(3, 3) * n.s3) * k;
    r(0, 3) = (-a(2, 1) * n.s5 + a(2, 2) * n.s4 - a(2, 3) * n.s3) * k;
    r(1, 0) = (-a(1, 0) * n.c5 + a(1, 2) * n.c2 - a(1, 3) * n.c1) * k;
    r(1, 1) = (a(0, 0) * n.c5 - a(0, 2) * n.c2 + a(0, 3) * n.c1) * k;
    r(1, 2) = (-a(3, 0) * n.s5 + a(3, 2) * n.s2 - a(3, 3) * n.s1) * k;
    r(1, 3) = (a(2, 0) * n.s5 - a(2, 2) * n.s2 + a(2, 3) * n.s1) * k;
    r(2, 0) = (a(1, 0) * n.c4 - a(1, 1) * n.c2 + a(1, 3) * n.c0) * k;
    r(2, 1) = (-a(0, 0) * n.c4 + a(0, 1) * n.c2 - a(0, 3) * n.c0) * k;
    r(2, 2) = (a(3, 0) * n.s4 - a(3, 1) * n.s2 + a(3, 3) * n.s0) * k;
    r(2, 3) = (-a(2, 0) * n.s4 + a(2, 1) * n.s2 - a(2, 3) * n.s0) * k;
    r(3, 0) = (-a(1, 0) * n.c3 + a(1, 1) * n.c1 - a(1, 2) * n.c0) * k;
    r(3, 1) = (a(0, 0) * n.c3 - a(0, 1) * n.c1 + a(0, 2) * n.c0) * k;
    r(3, 2) = (-a(3, 0) * n.s3 + a(3, 1) * n.s1 - a(3, 2) * n.s0) * k;
    r(3, 3) = (a(2, 0) * n.s3 - a(2, 1) * n.s1 + a(2, 2) * n.s0) * k;
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) r(row, column) = (*this)(column, row);
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const {
    const Vector4 p = *this * ToVector4(point, 1.0f);
    // With w = 0 the point has no finite image, so the undivided coordinates are returned.
    return p.w != 0 ? ToVector3(p) / p.w : ToVector3(p);
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // The product goes into a separate matrix, so the result may be assigned back to a or b.
    Matrix4x4 r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            r(row, column) = a(row, 0) * b(0, column) + a(row, 1) * b(1, column) + a(row, 2) * b(2, column) +
                             a(row, 3) * b(3, column);
    return r;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

}  // namespace engine
