#pragma once
// A program the test starts and stops: its own environment, its output in a
// file, and an optional pipe it writes to on descriptor 3. Killed and reaped
// when the object goes, whatever happened to the test.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e
{

// The test's environment with some variables replaced (an empty value removes
// the variable).
using Environment = std::map<std::string, std::string>;
Environment currentEnvironment();

class ChildProcess
{
  public:
    // Starts argv[0] (searched on PATH) with output (stdout and stderr) to
    // outputPath, or to /dev/null when it is empty. With readyPipe, the child
    // gets a pipe's write end as descriptor 3 and readLine() reads it.
    ChildProcess(const std::vector<std::string>& argv, const Environment& env, const std::string& outputPath,
                 bool readyPipe = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line from descriptor 3, without its newline; nothing on a timeout
    // or when the child closed it first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // The wait status once the child has ended, polled until the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void signal(int sig);

  private:
    pid_t m_pid = -1;
    int m_ready = -1;
    std::optional<int> m_status;
};

// Runs a program to its end; its wait status, or nothing when it ran past the
// timeout (it is killed then).
std::optional<int> runProgram(const std::vector<std::string>& argv, const Environment& env,
                              std::chrono::milliseconds timeout);

} // namespace e2e
