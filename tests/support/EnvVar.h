#pragma once
// Sets or clears an environment variable for one scope.

#include <cstdlib>
#include <string>

namespace support
{

class EnvVar
{
  public:
    // A null value clears the variable.
    EnvVar(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had)
            saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name;
    bool had = false;
    std::string saved;
};

} // namespace support
