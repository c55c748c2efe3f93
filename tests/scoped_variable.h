#pragma once

// Sets (or unsets) an environment variable for a test's scope and puts back
// what was there before, set or unset.
#include <stdlib.h>

#include <optional>
#include <string>

class ScopedVariable {
public:
    // value nullptr: the variable is unset for the scope.
    ScopedVariable(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        Set(value);
    }
    ScopedVariable(const char* name, const std::string& value) : ScopedVariable(name, value.c_str()) {}
    ~ScopedVariable() { Set(m_Old ? m_Old->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    void Set(const char* value) const {
        if (value != nullptr) {
            setenv(m_Name.c_str(), value, 1);
        } else {
            unsetenv(m_Name.c_str());
        }
    }

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};
