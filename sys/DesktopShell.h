#pragma once
// What the game asks of the desktop to pass a level on: starting a helper
// program (the mail program's launcher, the web browser's) and putting text
// on the clipboard. Programs start from an argument vector with
// posix_spawnp, never through a shell, so no text given to them is ever
// read as a command. Tests install a fake that records what was asked.

#include <string>
#include <string_view>
#include <vector>

namespace sys
{

class DesktopShell
{
  public:
    virtual ~DesktopShell() = default;
    // Whether a program of that name is on the PATH.
    virtual bool hasProgram(std::string_view name) = 0;
    // Starts argv[0] with the arguments, without waiting for it.
    virtual bool startProgram(const std::vector<std::string>& argv) = 0;
    virtual void copyToClipboard(const std::string& text) = 0;
};

// The real desktop: the PATH, posix_spawnp and SDL's clipboard.
DesktopShell& systemDesktopShell();

// The shell in use: the system's unless a test has set another.
DesktopShell& desktopShell();
void setDesktopShell(DesktopShell* shell); // null goes back to the system's

// Whether an executable file of that name lies in one of the PATH's folders.
bool programOnPath(std::string_view name, std::string_view path);

} // namespace sys
