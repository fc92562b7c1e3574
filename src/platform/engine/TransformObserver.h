// Something that keeps its own copy of where an object is (the physics layer's bodies and colliders)
// and is told when that copy may be stale, instead of checking every object each step: at every change
// of the transform's pose (its own, or a parent's that moves it) and of its object's layer.
#pragma once

namespace engine {

class TransformObserver {
public:
    // Called on the main thread, possibly many times between two reads: keep it cheap.
    virtual void OnTransformChanged() = 0;

protected:
    ~TransformObserver() = default;
};

}  // namespace engine
