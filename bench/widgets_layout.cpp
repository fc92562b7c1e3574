// Layout and batching of a 300-widget screen: a menu-like interface of 60 buttons (a nine-sliced
// sprite, an icon and a caption each, anchored into rows), 60 plain anchored containers and 60 status
// labels. Target: at most 0.3 ms per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Widgets.h"

namespace {

using namespace engine;

struct Screen300 {
    Runtime runtime;
    WidgetRoot* root = nullptr;
    std::vector<Widget*> widgets;
    std::vector<Label*> labels;
    std::vector<TweenAlpha*> tweens;

    Screen300() {
        Log::SetQuiet(true);
        Screen::ResetForTests();
        GameObject* rootObject = GameObject::Create("UI Root");
        root = rootObject->AddComponent<WidgetRoot>();
        rootObject->AddComponent<Panel>();
        rootObject->AddComponent<WidgetEvents>();
        for (int row = 0; row < 60; ++row) {
            // A container anchored to the root, one row of the menu.
            auto* container = Add<Widget>("Row", rootObject->transform(), 0);
            const float top = 1 - row / 60.0f, bottom = 1 - (row + 1) / 60.0f;
            container->SetAnchor(&rootObject->transform(), 0.05f, 0, bottom, 0, 0.95f, 0, top, 0);

            auto* button = Add<Sprite>("Button", container->transform(), 1);
            button->SetSpriteName(row % 2 ? "Btn_Good_s" : "Btn_Good_n");
            button->SetAnchor(&container->transform(), 0, 2, 0.4f, -2, 0, 2, 1, -2);
            button->touchable = true;
            auto* icon = Add<Sprite>("Icon", button->transform(), 2);
            icon->SetSpriteName("Star");
            icon->SetAnchor(&button->transform(), 0, 4, 0, 4, 0, 20, 1, -4);
            auto* caption = Add<Label>("Caption", button->transform(), 3);
            caption->SetFontSize(10);
            caption->SetText("[b]BUTTON[/b] " + std::to_string(row));
            caption->SetAnchor(&button->transform(), 0, 24, 0, 0, 1, -4, 1, 0);
            auto* status = Add<Label>("Status", container->transform(), 1);
            status->SetFontSize(10);
            status->SetText("[FFEE00]:credit: " + std::to_string(row * 1000) + "[-] [sup]owned[/sup]");
            status->SetAnchor(&container->transform(), 0.45f, 0, 0, 0, 1, 0, 1, 0);
            labels.push_back(status);
        }
        {
            Runtime::AwakeBatch batch;
            for (int i = 0; i < 10; ++i) {
                auto* tween =
                    widgets[static_cast<size_t>(i * 5 + 1)]->gameObject().AddComponent<TweenAlpha>();
                tween->from = 0.3f;
                tween->to = 1;
                tween->style = Tween::Style::PingPong;
                tweens.push_back(tween);
            }
        }
        runtime.Frame(1.0f / 60);
        runtime.Frame(1.0f / 60);
    }

    template <typename T>
    T* Add(const char* name, Transform& parent, int depth) {
        T* widget = GameObject::Create(name, &parent)->AddComponent<T>();
        widget->SetDepth(depth);
        widgets.push_back(widget);
        return widget;
    }
};

// Nothing changes: anchors are resolved, alphas and matrices checked, no draw list is rebuilt.
void BM_WidgetScreenSteadyLayout(benchmark::State& state) {
    Screen300 screen;
    for (auto _ : state) screen.root->UpdateLayout();
    state.counters["widgets"] = static_cast<double>(screen.widgets.size());
}
BENCHMARK(BM_WidgetScreenSteadyLayout)->Unit(benchmark::kMicrosecond);

// A typical game frame: ten pulsing buttons (tweens), one counter label changing every frame, and the
// whole frame loop around them.
void BM_WidgetScreenAnimatedFrame(benchmark::State& state) {
    Screen300 screen;
    int counter = 0;
    std::string text;
    for (auto _ : state) {
        text = "[FFEE00]:credit: " + std::to_string(++counter % 100000) + "[-]";
        screen.labels[7]->SetText(text);
        screen.runtime.Frame(1.0f / 60);
    }
    state.counters["calls"] = static_cast<double>(screen.root->panels().front()->drawList().calls.size());
    state.counters["vertices"] =
        static_cast<double>(screen.root->panels().front()->drawList().vertices.size());
}
BENCHMARK(BM_WidgetScreenAnimatedFrame)->Unit(benchmark::kMicrosecond);

// The worst case: the screen changes size every frame, so every anchor moves, every widget refills its
// geometry and the draw list is rebuilt from scratch.
void BM_WidgetScreenFullRelayout(benchmark::State& state) {
    Screen300 screen;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        Screen::SetSize(wide ? 2340 : 1280, wide ? 1080 : 720);
        screen.root->UpdateLayout();
    }
    Screen::ResetForTests();
}
BENCHMARK(BM_WidgetScreenFullRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
