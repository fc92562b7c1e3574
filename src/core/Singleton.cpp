/*
 * Turns a mangled type name into the bare class name, keeping the mangled text if demangling
 * fails.
 */
#include "core/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace BaseUtils {

std::string SingletonTypeName(const char* mangledName) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so std::free must release the buffer.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangledName;
    const size_t scope = name.rfind("::");
    // "BaseUtils::CashManager" becomes "CashManager"; the 2 skips the colons.
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace BaseUtils
