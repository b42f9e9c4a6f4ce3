// zandrel_solve_levels [--jobs N] [--seconds S] [--out FOLDER] [LEVEL ...]
// (S: the search budget per level, default 150 s, up to five times that for
// levels whose time goal is over a minute)
// Searches a finishing run for each built-in level (all of them, or the
// listed ones by file name or id) on the headless game and writes it as
// FOLDER/<level>.run (default data/Runs). Levels run in parallel, one process
// each, at most N at a time (default 8). Needs the built bundle, so build the
// game first; after a change to the physics, the rules or a level, re-record
// every run with `cmake --build build --target solve_levels`.
// Exits 1 when some level got no run that finishes within its time goals.
#include "tools/levels/solve/RunSearch.h"
#include "world/BuiltinLevels.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace levelride;

struct Options
{
    int32_t jobs = 8;
    double seconds = 150.0;
    std::string out = "data/Runs";
    std::vector<const BuiltinLevel*> levels;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if ((a == "--jobs" || a == "--seconds" || a == "--out") && i + 1 < argc)
        {
            const std::string v = argv[++i];
            if (a == "--jobs")
                o.jobs = std::max(1, std::atoi(v.c_str()));
            else if (a == "--seconds")
                o.seconds = std::atof(v.c_str());
            else
                o.out = v;
            continue;
        }
        const BuiltinLevel* found = nullptr;
        for (const BuiltinLevel& l : builtinLevels())
            if (a == l.fileName || a == l.fileName.substr(0, l.fileName.size() - 4) ||
                a == std::to_string(l.luid))
                found = &l;
        if (!found)
        {
            std::fprintf(stderr, "no built-in level \"%s\"\n", a.c_str());
            return false;
        }
        o.levels.push_back(found);
    }
    if (o.levels.empty())
        for (const BuiltinLevel& l : builtinLevels())
            o.levels.push_back(&l);
    return true;
}

// One level in this (forked) process; the exit status says whether it got a run.
int solveOne(const BuiltinLevel& level, const Options& o)
{
    // The game talks on stdout; the report goes to stderr.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    const LevelTargets want = levelTargets(level.luid);
    SearchLimits limits;
    // Long levels (a time goal over a minute) get a longer search.
    limits.seconds = o.seconds * std::max(1.0, std::min(want.timeMs, 300000) / 60000.0);
    limits.seed = uint64_t(level.luid) * 2654435761u;
    LevelRide ride;
    const SearchResult r = searchRun(ride, level, limits);
    const bool inTime = r.run && (r.run->goals & want.timeGoals) == want.timeGoals;
    if (r.run)
    {
        const std::string path =
            (std::filesystem::path(o.out) / (level.fileName.substr(0, level.fileName.size() - 4) + ".run"))
                .string();
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << formatRunScript(*r.run);
        if (!file.flush())
        {
            std::fprintf(stderr, "%s: cannot write %s\n", level.fileName.c_str(), path.c_str());
            return 1;
        }
        std::fprintf(
            stderr, "%-14s %s %7.2f s (goal %6.2f s) goals %u, %5zu frames; searched %6.1f s, %3d back-ups\n",
            level.fileName.c_str(), inTime ? "run " : "SLOW", r.run->timeMs / 1000.0, want.timeMs / 1000.0,
            r.run->goals, r.run->frames.size(), r.seconds, r.backtracks);
    }
    else
    {
        std::fprintf(stderr, "%-14s NONE   reached %.1f m; searched %.1f s, %d back-ups\n",
                     level.fileName.c_str(), r.furthest, r.seconds, r.backtracks);
    }
    return inTime ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return 2;
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    std::fflush(stdout);
    std::fflush(stderr);
    const auto began = std::chrono::steady_clock::now();
    std::map<pid_t, const BuiltinLevel*> running;
    std::vector<std::string> failed;
    size_t next = 0;
    while (next < o.levels.size() || !running.empty())
    {
        while (next < o.levels.size() && int32_t(running.size()) < o.jobs)
        {
            const BuiltinLevel* level = o.levels[next++];
            const pid_t pid = fork();
            if (pid == 0)
            {
                int status = 1;
                try
                {
                    status = solveOne(*level, o);
                }
                catch (const std::exception& e)
                {
                    std::fprintf(stderr, "%s: %s\n", level->fileName.c_str(), e.what());
                }
                std::fflush(stderr);
                _exit(status);
            }
            if (pid < 0)
            {
                std::perror("fork");
                return 1;
            }
            running[pid] = level;
        }
        int status = 0;
        const pid_t done = wait(&status);
        if (done < 0)
            break;
        auto it = running.find(done);
        if (it == running.end())
            continue;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed.push_back(it->second->fileName);
        running.erase(it);
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fprintf(stderr, "%zu of %zu levels have a run within their time goals (%.0f s)\n",
                 o.levels.size() - failed.size(), o.levels.size(), took);
    for (const std::string& f : failed)
        std::fprintf(stderr, "  no run: %s\n", f.c_str());
    return failed.empty() ? 0 : 1;
}
