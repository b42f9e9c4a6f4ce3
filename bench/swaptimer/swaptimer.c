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
 * SWAPTIMER_KEYS plays a key script into an SDL2 program, pressing and
 * letting go of keys through SDL_PushEvent after the swaps it names:
 * "FIRST CYCLE UNTIL:KEYS UNTIL:KEYS ..." holds, from swap FIRST on and
 * again every CYCLE swaps, each step's keys (scancodes joined by '+', none
 * after the colon for none) until the step's UNTIL, counted within the cycle.
 *
 *   cc -shared -fPIC -O2 -o swaptimer.so swaptimer.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <SDL2/SDL_events.h>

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

enum
{
    kMaxSteps = 16,
    kMaxKeys = 4
};

struct KeyStep
{
    int until;
    int keys[kMaxKeys];
    int key_count;
};

static struct
{
    int first, cycle, step_count;
    struct KeyStep steps[kMaxSteps];
    int held[kMaxKeys];
    int held_count;
    int swaps;
} script = {.first = -1};

// Reads SWAPTIMER_KEYS; a script it cannot read plays nothing.
static void read_script(void)
{
    const char* text = getenv("SWAPTIMER_KEYS");
    char* at = NULL;
    if (!text || !*text)
        return;
    script.first = (int)strtol(text, &at, 10);
    script.cycle = (int)strtol(at, &at, 10);
    while (*at == ' ' && script.step_count < kMaxSteps)
    {
        struct KeyStep* step = &script.steps[script.step_count++];
        step->until = (int)strtol(at, &at, 10);
        if (*at++ != ':')
            break;
        while (*at >= '0' && *at <= '9' && step->key_count < kMaxKeys)
        {
            step->keys[step->key_count++] = (int)strtol(at, &at, 10);
            if (*at == '+')
                ++at;
        }
    }
    if (*at != '\0' || script.cycle <= 0 || script.first < 0)
    {
        fprintf(stderr, "swaptimer: SWAPTIMER_KEYS \"%s\" cannot be read\n", text);
        script.first = -1;
    }
}

static void push_key(int scancode, int down)
{
    static int (*push)(SDL_Event*) = NULL;
    if (!push)
        push = (int (*)(SDL_Event*))dlsym(RTLD_DEFAULT, "SDL_PushEvent");
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = (SDL_Scancode)scancode;
    if (push)
        push(&e);
}

static int holds(const int* keys, int count, int key)
{
    for (int i = 0; i < count; ++i)
        if (keys[i] == key)
            return 1;
    return 0;
}

// After a swap: the keys of the step the next frame falls in, pressed or let go.
static void play_script(void)
{
    static int loaded = 0;
    if (!loaded)
        read_script(), loaded = 1;
    const int swap = script.swaps++;
    if (script.first < 0 || swap < script.first)
        return;
    const int at = (swap - script.first) % script.cycle;
    const struct KeyStep* step = NULL;
    for (int i = 0; i < script.step_count && !step; ++i)
        if (at < script.steps[i].until)
            step = &script.steps[i];
    const int* want = step ? step->keys : NULL;
    const int want_count = step ? step->key_count : 0;
    for (int i = 0; i < script.held_count; ++i)
        if (!holds(want, want_count, script.held[i]))
            push_key(script.held[i], 0);
    for (int i = 0; i < want_count; ++i)
        if (!holds(script.held, script.held_count, want[i]))
            push_key(want[i], 1);
    script.held_count = want_count;
    if (want_count > 0)
        memcpy(script.held, want, sizeof(int) * (size_t)want_count);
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
    play_script();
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
