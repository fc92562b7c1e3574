/*
 * The local position, rotation and scale are what is stored; the world matrix and rotation are
 * caches derived from them. Local setters end in MarkDirty, which notifies observers and
 * invalidates the subtree, and the next world read recomputes whatever is stale from the nearest
 * valid ancestor down. World setters convert into the parent's space and go through the local
 * ones. Reparenting also brings the object's scene and active state in line through the Runtime.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/TransformObserver.h"

namespace engine {

const std::shared_ptr<LifeToken>& Transform::lifeToken() const {
    return gameObject_->lifeToken();
}

// ---- hierarchy -----------------------------------------------------------------------------------

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would form a cycle
    // Read before detaching, because these values depend on the old chain of parents.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = gameObject_->activeInHierarchy();

    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);

    if (worldPositionStays) {
        const Quaternion parentRotation = parent_ ? parent_->rotation() : Quaternion::identity;
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one;
        // World rotation is parent * local, so local is inverse(parent) * world.
        localRotation_ = Quaternion::Inverse(parentRotation) * worldRotation;
        // Divided per axis: world scale 6 under a parent scale of 2 gives 3. An axis on which the
        // parent is 0 keeps the world value, which avoids a division by zero.
        localScale_ = {parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z};
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    }
    MarkDirty();

    // Without a runtime, only the links and the pose change.
    if (!Runtime::Exists()) return;
    Runtime& runtime = Runtime::Current();
    if (newParent && &newParent->gameObject().scene() != &gameObject_->scene()) {
        // The whole hierarchy lives in one scene: the child follows its new parent.
        Transform* top = this;
        runtime.MoveToScene(top->gameObject(), newParent->gameObject().scene());
    }
    // Runs last, when links, pose and scene are settled, and acts only if the move really switched
    // the object on or off.
    const bool nowActive = gameObject_->activeInHierarchy();
    Runtime::CallbackScope scope(runtime);
    if (wasActive && !nowActive) runtime.DeactivateHierarchy(*gameObject_);
    if (!wasActive && nowActive) runtime.ActivateHierarchy(*gameObject_);
}

// Leaves the pose untouched and the caches as they are; SetParent calls MarkDirty once the new
// link is in place.
void Transform::DetachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Roots are ordered by their place in the scene.
        int index = 0;
        // Counts the roots listed before this one: with objects A, a child of A, then B, the index
        // of B is 1.
        for (const auto& object : gameObject_->scene().objects()) {
            if (object.get() == gameObject_) return index;
            if (!object->transform().parent()) ++index;
        }
        return 0;
    }
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Does nothing for a root, which has no sibling list to reorder.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // Clamped after the removal, so the index refers to the list without this transform: in A B C,
    // moving A to 1 gives B A C, and 2 or more puts it last.
    const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::SetAsLastSibling() {
    // childCount is one past the last valid place and gets clamped to it.
    SetSiblingIndex(parent_ ? parent_->childCount() : 0);
}

Transform* Transform::root() {
    Transform* at = this;
    while (at->parent_) at = at->parent_;
    return at;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        // Each round consumes one name and descends to the first child that bears it; a miss sets
        // `at` to null and ends the loop. A trailing slash changes nothing, as the rest of the
        // path is then empty.
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : at->children_) {
            if (child->gameObject_->name == name) {
                next = child;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // `at` is still this transform only when the path was empty, which counts as not found.
    return const_cast<Transform*>(at == this ? nullptr : at);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* at = this; at; at = at->parent_) {
        if (at == &other) return true;
    }
    return false;
}

// ---- pose ----------------------------------------------------------------------------------------

void Transform::AddObserver(TransformObserver& observer) {
    observers_.push_back(&observer);
}

void Transform::RemoveObserver(TransformObserver& observer) {
    // Removes one entry only, so an observer added twice must be removed twice.
    const auto found = std::find(observers_.begin(), observers_.end(), &observer);
    if (found != observers_.end()) observers_.erase(found);
}

void Transform::NotifyObservers() const {
    for (TransformObserver* observer : observers_) observer->OnTransformChanged();
}

void Transform::MarkDirty() {
    hasChanged = true;
    if (!observers_.empty()) NotifyObservers();
    // Relies on a dirty transform having only dirty descendants. That saves walking the subtree
    // again when several setters run before the next world read.
    if (worldDirty_) return;  // descendants are already dirty
    worldDirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 position) {
    localPosition_ = position;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    // Normalized so that rounding errors don't build up when rotations are multiplied onto each
    // other again and again.
    localRotation_ = rotation.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // The call on the parent refreshes it first, up to the root if need be. A transform with a
        // valid cache therefore has valid ancestors, which is the rule MarkDirty's early return
        // depends on.
        worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        // Composed from the rotations alone, since scale in the matrix can stretch or skew its
        // axes.
        worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
        worldDirty_ = false;
    }
    return worldMatrix_;
}

Vector3 Transform::position() const {
    return localToWorldMatrix().GetPosition();
}

Quaternion Transform::rotation() const {
    // Called for its side effect of refreshing worldRotation_.
    localToWorldMatrix();
    return worldRotation_;
}

// Multiplies the scales per axis and ignores rotation, so it is inexact for a rotated child under
// a parent scaled unevenly.
Vector3 Transform::lossyScale() const {
    Vector3 scale = localScale_;
    for (const Transform* at = parent_; at; at = at->parent_) scale = Vector3::Scale(scale, at->localScale_);
    return scale;
}

void Transform::SetPosition(Vector3 position) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation);
}

// Two separate changes: observers are notified twice, the first time before the new rotation is
// set.
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// Inverts the matrix on every call; for many points, take worldToLocalMatrix once instead.
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    return localToWorldMatrix().inverse().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    return localToWorldMatrix().inverse().MultiplyVector(vector);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // TransformDirection applies rotation but no scale, so the distance is in world units even for
    // Space::Self.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    const Quaternion delta = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the transform's own axes, on the left about the
        // world's.
        SetLocalRotation(localRotation_ * delta);
    } else {
        SetRotation(delta * rotation());
    }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    const Quaternion delta = Quaternion::AngleAxis(angle, axis);
    // Swings the offset from the point and then turns the transform by the same amount: half a
    // turn about the y axis through the origin takes (1, 0, 0) to (-1, 0, 0).
    SetPosition(point + delta * (position() - point));
    SetRotation(delta * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - position();
    // Within a millionth of a unit there is no usable direction, so the rotation stays as it is.
    if (direction.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

}  // namespace engine
