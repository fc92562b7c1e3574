// The process-wide instance of one SDK interface: the local implementation unless a test or a port
// installed another (not owned; nullptr restores the local one).
#pragma once

namespace engine {

template <typename Interface, typename Local>
class ServiceSlot {
public:
    static Interface& Get() {
        static Local local;
        return installed_ ? *installed_ : local;
    }
    static void Install(Interface* service) { installed_ = service; }

private:
    static inline Interface* installed_ = nullptr;
};

}  // namespace engine
