// The plain component under BaseUtils::Singleton, with an empty creation hook.
#pragma once

#include "core/ISingelton.h"
#include "platform/engine/Component.h"

namespace BaseUtils {

template <typename T>
class SingletonBase : public engine::Component, public ISingelton {
protected:
    void Awake() override {}
};

}  // namespace BaseUtils
