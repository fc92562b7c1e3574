// Objects and handles.
// Every scene object and component is an `Object`: it owns a small life token that handles share.
// A `Handle<T>` is the safe way to keep a reference to something that may be destroyed: it reads as
// null from the moment the object is destroyed, so `if (bike) bike->...` never touches freed memory.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    // False once the object has been destroyed (deferred destroys flip it at the end of the frame).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

private:
    friend class Runtime;
    std::shared_ptr<LifeToken> life_;
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : object_(object), life_(object ? object->lifeToken() : nullptr) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const { return life_ && life_->alive ? object_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void Reset() {
        object_ = nullptr;
        life_.reset();
    }

private:
    T* object_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
