#!/usr/bin/env python3
"""scripts/side-by-side's ride reaches an SDL2 program as key events: the swap
timer it builds, preloaded with the script's key script, into a small program
that swaps without a window and polls its events. Through the timed swaps
(the 101st to the 700th) throttle, leans both ways and the brake are held as
the ride says, and the race is restarted, one frame's press each time, every
cycle; then the timer ends the program with its figures."""
import os
import subprocess
import sys
import tempfile
from importlib.machinery import SourceFileLoader

ROOT = sys.argv[1]
side = SourceFileLoader("side_by_side", os.path.join(ROOT, "scripts", "side-by-side")).load_module()

PROGRAM = r"""
#include <SDL2/SDL.h>
#include <stdio.h>
int main(void)
{
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        return 2;
    for (int swap = 0;; ++swap)
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
                printf("%d %c %d\n", swap, e.type == SDL_KEYDOWN ? 'd' : 'u', (int)e.key.keysym.scancode);
        fflush(stdout);
        SDL_GL_SwapWindow(NULL); /* no window: SDL only notes an error */
    }
}
"""


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        timer = side.build_timer(work)
        source = os.path.join(work, "swapper.c")
        open(source, "w").write(PROGRAM)
        flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], capture_output=True, text=True,
                               check=True).stdout.split()
        program = os.path.join(work, "swapper")
        subprocess.run(["cc", "-O1", "-o", program, source] + flags, check=True)
        figures = os.path.join(work, "frames.txt")
        env = dict(os.environ, LD_PRELOAD=timer, SWAPTIMER_OUT=figures, SWAPTIMER_FRAMES="700",
                   SWAPTIMER_SKIP="100", SWAPTIMER_KEYS=side.ride_keys(), SDL_VIDEODRIVER="dummy")
        run = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or not os.path.exists(figures):
            sys.exit(f"the timer did not end the program with its figures: {run.returncode} {run.stderr}")
        if "frames 600" not in open(figures).read():
            failures.append("the figures are not of 600 frames: " + open(figures).read())

        # The keys held on each polled frame.
        codes = {code: name for name, code in side.SCANCODES.items()}
        held, frames, presses = set(), {}, {name: 0 for name in side.SCANCODES}
        events = [line.split() for line in run.stdout.splitlines()]
        at = 0
        for swap in range(0, 702):
            while at < len(events) and int(events[at][0]) == swap:
                name = codes[int(events[at][2])]
                if events[at][1] == "d":
                    if name in held:
                        failures.append(f"swap {swap}: {name} pressed twice")
                    held.add(name)
                    presses[name] += 1 if swap > 100 else 0
                else:
                    held.discard(name)
                at += 1
            frames[swap] = frozenset(held)

    timed = [frames[s] for s in range(101, 701)]
    count = {name: sum(name in f for f in timed) for name in side.SCANCODES}
    cycles = 600 / side.RIDE[-1][0]
    # Throttle alone or under a lean on most frames; each lean, the brake.
    if count["up"] < 0.8 * 600:
        failures.append(f"throttle on {count['up']} of the 600 timed frames")
    for name in ("left", "right", "down"):
        if not (cycles - 1) * 10 <= count[name] <= (cycles + 1) * 40:
            failures.append(f"{name} held on {count[name]} timed frames")
    if any("left" in f and "right" in f for f in timed):
        failures.append("both leans at once")
    if any("down" in f and "up" in f for f in timed):
        failures.append("brake under throttle")
    # The restart: once a cycle, a press let go on the next frame.
    if not int(cycles) <= presses["backspace"] <= int(cycles) + 1 or count["backspace"] != presses["backspace"]:
        failures.append(f"{presses['backspace']} restarts over {count['backspace']} frames")
    if frames[side.RIDE_FROM]:
        failures.append(f"keys before the race: {sorted(frames[side.RIDE_FROM])}")
    if frames[side.RIDE_FROM + 1] != {"up"}:
        failures.append(f"the ride opens with {sorted(frames[side.RIDE_FROM + 1])}")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
