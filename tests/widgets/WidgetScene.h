// A small interface for widget tests: an engine runtime with one root (1280 x 720 on a 1280 x 720
// screen unless a test resizes it), a panel on the root and an event dispatcher, plus helpers to add
// widgets and to touch the screen.
#pragma once

#include <string>

#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Widgets.h"

namespace widgets_test {

struct WidgetScene {
    engine::Runtime runtime;
    engine::GameObject* rootObject;
    engine::WidgetRoot* root;
    engine::Panel* panel;

    WidgetScene() {
        engine::Screen::ResetForTests();
        rootObject = engine::GameObject::Create("UI Root");
        root = rootObject->AddComponent<engine::WidgetRoot>();
        panel = rootObject->AddComponent<engine::Panel>();
        rootObject->AddComponent<engine::WidgetEvents>();
    }
    ~WidgetScene() { engine::Screen::ResetForTests(); }

    // A widget of type T under `parent` (the root by default), centred at `position`.
    template <typename T = engine::Widget>
    T* Add(const std::string& name, int width, int height, engine::Vector3 position = {},
           engine::Transform* parent = nullptr) {
        engine::GameObject* object =
            engine::GameObject::Create(name, parent ? parent : &rootObject->transform());
        object->transform().SetLocalPosition(position);
        T* widget = object->AddComponent<T>();
        widget->SetDimensions(width, height);
        return widget;
    }

    void Frame(float seconds = 1.0f / 60) { runtime.Frame(seconds); }

    // Where a widget's centre is on the screen, in pixels.
    engine::Vector2 ScreenCentre(const engine::Widget& widget) {
        const auto corners = widget.worldCorners();
        return root->WorldToScreen((corners[0] + corners[2]) * 0.5f);
    }

    static void Touch(int id, engine::WidgetEvents::Phase phase, engine::Vector2 at) {
        engine::WidgetEvents::Touch(id, phase, at);
    }
    static void Tap(engine::Vector2 at, int id = 0) {
        Touch(id, engine::WidgetEvents::Phase::Began, at);
        Touch(id, engine::WidgetEvents::Phase::Ended, at);
    }
};

}  // namespace widgets_test
