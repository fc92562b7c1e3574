// Transforms: position, rotation and scale in a parent/child hierarchy.
// Each scene object has exactly one; it lives and dies with its object. World values are cached and
// recomputed on demand after any change up the hierarchy.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

namespace engine {

class GameObject;
class TransformObserver;

class Transform {
public:
    enum class Space { World, Self };

    GameObject& gameObject() const { return *gameObject_; }
    const std::shared_ptr<LifeToken>& lifeToken() const;

    // ---- hierarchy
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as an editor's drag-and-drop would.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    Transform* root();
    // A direct child by name, or a path of names separated by '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // ---- local pose
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 position);
    void SetLocalRotation(Quaternion rotation);
    void SetLocalScale(Vector3 scale);
    void SetLocalEulerAngles(Vector3 euler) { SetLocalRotation(Quaternion::Euler(euler)); }

    // ---- world pose
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(Vector3 position);
    void SetRotation(Quaternion rotation);
    void SetEulerAngles(Vector3 euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // ---- conversions and moves
    Vector3 TransformPoint(Vector3 point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }
    Vector3 InverseTransformPoint(Vector3 point) const;
    Vector3 TransformDirection(Vector3 direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(Vector3 direction) const {
        return Quaternion::Inverse(rotation()) * direction;
    }
    Vector3 TransformVector(Vector3 vector) const { return localToWorldMatrix().MultiplyVector(vector); }
    Vector3 InverseTransformVector(Vector3 vector) const;
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up) {
        LookAt(target.position(), worldUp);
    }

    // Set by every change of the pose; cleared by whoever consumes it (the physics layer).
    bool hasChanged = true;

    // ---- observers, told of every change of the pose and of the object's layer
    void AddObserver(TransformObserver& observer);
    void RemoveObserver(TransformObserver& observer);
    void NotifyObservers() const;

private:
    friend class GameObject;
    friend class Runtime;
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    void MarkDirty();
    void DetachFromParent();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<TransformObserver*> observers_;
    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    mutable Matrix4x4 worldMatrix_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable bool worldDirty_ = true;
};

}  // namespace engine
