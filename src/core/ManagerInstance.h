// The plain-manager accessor rule: the first manager created takes the static accessor; a later
// duplicate leaves it alone (and is never reached through it). A manager gives the accessor back when
// it is destroyed, so nothing ever reads a destroyed manager through it.
#pragma once

namespace core {

template <typename T>
bool ClaimInstance(T*& accessor, T* self) {
    if (accessor) return accessor == self;
    accessor = self;
    return true;
}

template <typename T>
void ReleaseInstance(T*& accessor, const T* self) {
    if (accessor == self) accessor = nullptr;
}

}  // namespace core
