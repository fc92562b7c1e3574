// The boundary to the maker's native device plug-in: static methods of named classes, called with
// typed arguments and answering one typed value. The phone build reaches the Java classes; the
// desktop build installs `DesktopNativePlugin`, which serves the same calls from the desktop's own
// means. Tests install a plug-in of their own to see exactly what crosses the boundary.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// An object handle of the platform side (the activity, the application context).
struct NativeObject {
    std::string name;
    bool operator==(const NativeObject&) const = default;
};

// Argument and result values; monostate is "no value" (a skipped call, an unsupported result).
using NativeValue = std::variant<std::monostate, bool, int32_t, int64_t, float, std::string,
                                 std::vector<int32_t>, NativeObject>;

class NativePlugin {
public:
    virtual ~NativePlugin() = default;

    // Attaches the calling thread to the platform's VM; a negative code is a failure.
    virtual int AttachCurrentThread() = 0;
    virtual void DetachCurrentThread() = 0;
    // Whether the class exists (a missing plug-in has none).
    virtual bool FindClass(std::string_view className) = 0;
    virtual NativeObject CurrentActivity() = 0;
    virtual NativeObject ApplicationContext() = 0;
    virtual NativeValue CallStatic(std::string_view className, std::string_view method,
                                   std::span<const NativeValue> args) = 0;

    // The plug-in in use: the desktop one unless another was installed (not owned; nullptr restores
    // the desktop one).
    static NativePlugin& Get();
    static void Install(NativePlugin* plugin);
};

}  // namespace engine
