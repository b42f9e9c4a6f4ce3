/* Frame times of an SDL2 program in its window, taken at the swap: loaded
 * with LD_PRELOAD, it wraps SDL_GL_SwapWindow (SDL_GL_SwapBuffers for a
 * program of SDL 1.2) and SDL_Delay. A frame's time
 * runs from the later of the last swap and the last return from SDL_Delay
 * (the wait of a program that caps its rate) to the end of its swap, so a
 * capped program and an uncapped one are timed alike: the work of a frame,
 * not the wait. After SWAPTIMER_FRAMES swaps (default 700) it writes the
 * mean and 95th percentile of the frames after the first SWAPTIMER_SKIP
 * (default 100), in milliseconds, and of the whole intervals from swap to
 * swap, with the process's CPU time per frame over
 * all its threads, to SWAPTIMER_OUT (default stderr), and exits the program.
 *
 *   cc -shared -fPIC -O2 -o swaptimer.so swaptimer.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

static double now_ms(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static int env_int(const char* name, int fallback)
{
    const char* v = getenv(name);
    return v && *v ? atoi(v) : fallback;
}

static double frame_start = -1.0;
static double* frames = NULL;
static double* intervals = NULL;
static double last_swap = -1.0;
static int count = 0;
static double cpu_at_skip = 0.0;

static int by_value(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

// Mean and 95th percentile of values[skip..total).
static void spread(double* values, int skip, int total, double* mean, double* p95)
{
    const int n = total - skip;
    double sum = 0.0;
    for (int i = skip; i < total; ++i)
        sum += values[i];
    qsort(values + skip, (size_t)n, sizeof *values, by_value);
    int p = (int)((double)n * 0.95);
    if (p >= n)
        p = n - 1;
    *mean = sum / n;
    *p95 = values[skip + p];
}

static void report(int skip, int total)
{
    const int n = total - skip;
    const double cpu = (now_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu_at_skip) / n;
    double mean, p95, interval_mean, interval_p95;
    spread(frames, skip, total, &mean, &p95);
    spread(intervals, skip, total, &interval_mean, &interval_p95);
    const char* out = getenv("SWAPTIMER_OUT");
    FILE* f = out && *out ? fopen(out, "w") : stderr;
    if (!f)
        f = stderr;
    fprintf(f, "frames %d mean_ms %.3f p95_ms %.3f interval_mean_ms %.3f interval_p95_ms %.3f cpu_ms %.3f\n",
            n, mean, p95, interval_mean, interval_p95, cpu);
    if (f != stderr)
        fclose(f);
}

void SDL_Delay(uint32_t ms)
{
    static void (*real)(uint32_t) = NULL;
    if (!real)
        real = (void (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_Delay");
    real(ms);
    frame_start = now_ms(CLOCK_MONOTONIC);
}

// Times the swap that real() makes.
static void timed_swap(void (*real)(void*), void* window)
{
    const int total = env_int("SWAPTIMER_FRAMES", 700);
    const int skip = env_int("SWAPTIMER_SKIP", 100);
    if (!frames)
    {
        frames = calloc((size_t)total, sizeof *frames);
        intervals = calloc((size_t)total, sizeof *intervals);
    }
    real(window);
    const double end = now_ms(CLOCK_MONOTONIC);
    if (frame_start >= 0.0 && count < total)
    {
        intervals[count] = end - last_swap;
        frames[count++] = end - frame_start;
    }
    last_swap = end;
    if (count == skip)
        cpu_at_skip = now_ms(CLOCK_PROCESS_CPUTIME_ID);
    frame_start = end;
    if (count == total && total > skip)
    {
        report(skip, total);
        exit(0);
    }
}

static void (*real_swap_window)(SDL_Window*) = NULL;
static void call_swap_window(void* window)
{
    real_swap_window((SDL_Window*)window);
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    if (!real_swap_window)
        real_swap_window = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    timed_swap(call_swap_window, window);
}

static void (*real_swap_buffers)(void) = NULL;
static void call_swap_buffers(void* unused)
{
    (void)unused;
    real_swap_buffers();
}

void SDL_GL_SwapBuffers(void)
{
    if (!real_swap_buffers)
        real_swap_buffers = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    timed_swap(call_swap_buffers, NULL);
}
