// Instantiates a model from its catalogue definition the way every template is instantiated (the
// components wake once the whole model is built), reading the definition where it is rather than
// copying it into a template first, and hands back the component the build added.
#pragma once

#include <string>

#include "platform/engine/Prefab.h"

template <typename Definition, typename Built>
Built& InstantiateModel(const Definition& definition, std::string name, engine::Transform* parent,
                        Built& (*build)(engine::GameObject&, const Definition&)) {
    struct Template : engine::Prefab {
        const Definition& definition;
        Built& (*build)(engine::GameObject&, const Definition&);
        mutable Built* built = nullptr;
        Template(const Definition& definition, std::string name,
                 Built& (*build)(engine::GameObject&, const Definition&))
            : Prefab(std::move(name)), definition(definition), build(build) {}
        void Build(engine::GameObject& root) const override { built = &build(root, definition); }
    } prefab(definition, std::move(name), build);
    engine::Instantiate(prefab, parent);
    return *prefab.built;
}
