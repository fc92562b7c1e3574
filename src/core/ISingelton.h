// The one thing every generic single-instance manager answers: whether it logs how it was found.
#pragma once

namespace BaseUtils {

class ISingelton {
public:
    virtual ~ISingelton() = default;
    virtual bool IsSingletonLogsEnabled() const = 0;
};

}  // namespace BaseUtils
