#!/usr/bin/env python3
"""scripts/install-desktop from build folders whose path holds what sed, a
shell or a desktop entry takes for its own ("&", "%", quotes, backslashes,
"$", backticks, spaces): the Exec line it writes, read back by the Desktop
Entry rules (the key's string escapes, then the quoting, then %%), gives
exactly the build's game and bundle, and the rest of the entry is
app/zandrel.desktop's. A path an entry cannot hold is refused in one line,
with nothing written and nothing registered. Fakes of xdg-mime and
update-desktop-database keep the real desktop out of it; where GLib's gio is
installed, it launches the entry too, as a desktop would."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = sys.argv[1]
SCRIPT = os.path.join(ROOT, "scripts", "install-desktop")
FIELD_U = object()  # the %u the desktop fills with the link

# Build folder names taken, each holding characters the rules make special.
TAKEN = [
    "plain",
    "rock & roll",
    "100% %u %%d %",
    'say "hi"',
    "back\\slash \\\\ \\s \\n and\\",
    "cost $HOME ${x} $(id)",
    "tick `id` tock",
    "it's <a>|b;c*d?e#f(g)~h!",
    "naïve ümlaut",
]

# Names refused, and a word the refusal's one line must hold.
REFUSED = [
    (b"line\nbreak", "line break"),
    (b"carriage\rreturn", "control character"),
    (b"not utf-8 \xff", "UTF-8"),
    (b"key=value", '"="'),
]


class BadEntry(Exception):
    pass


STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")
FIELD_CODES = set("fFuUdDnNickvm")


def unescape_string(value):
    """A string value's escapes undone: \\s \\n \\t \\r \\\\ and no other."""
    out, i = [], 0
    while i < len(value):
        if value[i] != "\\":
            out.append(value[i])
            i += 1
            continue
        escape = value[i + 1:i + 2]
        if escape not in STRING_ESCAPES:
            raise BadEntry("invalid string escape %r" % value[i:i + 2])
        out.append(STRING_ESCAPES[escape])
        i += 2
    return "".join(out)


def split_arguments(command):
    """The command line's arguments as (text, quoted), with the quoting
    undone: inside double quotes only \\" \\` \\$ \\\\ escape, and ` and $
    must; outside them no reserved character may stand."""
    args, i = [], 0
    while i < len(command):
        if command[i] == " ":
            i += 1
            continue
        if command[i] != '"':
            end = command.find(" ", i)
            end = len(command) if end < 0 else end
            word = command[i:end]
            if RESERVED & set(word):
                raise BadEntry("reserved character outside quotes in %r" % word)
            args.append((word, False))
            i = end
            continue
        i += 1
        text = []
        while True:
            if i >= len(command):
                raise BadEntry("a quote is not closed")
            c = command[i]
            if c == '"':
                i += 1
                break
            if c == "\\":
                if command[i + 1:i + 2] not in ('"', "`", "$", "\\"):
                    raise BadEntry("invalid quoted escape %r" % command[i:i + 2])
                text.append(command[i + 1])
                i += 2
                continue
            if c in "`$":
                raise BadEntry("unescaped %r inside quotes" % c)
            text.append(c)
            i += 1
        if i < len(command) and command[i] != " ":
            raise BadEntry("a quoted argument is not a whole argument")
        args.append(("".join(text), True))
    return args


def expand_fields(text, quoted):
    """%% as %; a field code only as an unquoted argument of its own."""
    if not quoted and len(text) == 2 and text[0] == "%" and text[1] in FIELD_CODES:
        if text[1] != "u":
            raise BadEntry("the field code %s, not %%u" % text)
        return FIELD_U
    out, i = [], 0
    while i < len(text):
        if text[i] != "%":
            out.append(text[i])
            i += 1
        elif text[i + 1:i + 2] == "%":
            out.append("%")
            i += 2
        else:
            raise BadEntry("a lone %% in %r" % text)
    return "".join(out)


def exec_arguments(value):
    return [expand_fields(text, quoted) for text, quoted in split_arguments(unescape_string(value))]


def fake(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)


def install(work, name):
    """Runs the script on a fake build folder called name (bytes) in work;
    returns the run, the game's and bundle's paths, the entry's folder and
    the fakes' record of calls."""
    build = os.path.join(os.fsencode(work), b"build " + name)
    os.makedirs(os.path.join(build, b"app"))
    os.makedirs(os.path.join(build, b"myResources"))
    game = os.path.join(build, b"app", b"zandrel")
    fake(game, 'printf "%s\\0" "$0" "$ZANDREL_RESOURCES" "$@" >"$ZANDREL_TEST_RECORD"\n')
    bin_dir = os.path.join(work, "bin")
    calls = os.path.join(work, "calls")
    os.mkdir(bin_dir)
    for tool in ("xdg-mime", "update-desktop-database"):
        fake(os.path.join(bin_dir, tool), 'echo "$(basename "$0") $*" >>"%s"\n' % calls)
    env = {k: v for k, v in os.environb.items() if not k.startswith(b"ZANDREL_")}
    env.update({b"PATH": os.fsencode(bin_dir) + b":" + env.get(b"PATH", b"/usr/bin:/bin"),
                b"HOME": os.fsencode(os.path.join(work, "home")),
                b"XDG_DATA_HOME": os.fsencode(os.path.join(work, "data")),
                b"ZANDREL_BUILD_DIR": build})
    run = subprocess.run([SCRIPT], env=env, capture_output=True, timeout=60)
    apps = os.path.join(work, "data", "applications")
    return run, os.path.realpath(game), os.path.realpath(os.path.join(build, b"myResources")) + b"/", apps, calls


def read(path):
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


def launched_by_gio(entry, work):
    """What GLib's own launcher starts from the entry: the game's path, its
    ZANDREL_RESOURCES and its arguments."""
    record = os.path.join(work, "record")
    env = dict(os.environ, ZANDREL_TEST_RECORD=record)
    launch = subprocess.run(["gio", "launch", entry, "zandrel://abcd"], env=env, capture_output=True, timeout=60)
    for _ in range(100):  # gio returns once the game is started, not ended
        if os.path.exists(record) and open(record, "rb").read().count(b"\0") >= 3:
            return open(record, "rb").read().split(b"\0")[:-1]
        time.sleep(0.05)
    return "nothing (gio said %r)" % launch.stderr


def main():
    failures = []
    with open(os.path.join(ROOT, "app", "zandrel.desktop"), encoding="utf-8") as f:
        template = f.read().splitlines()
    gio = shutil.which("gio")

    for name in TAKEN:
        with tempfile.TemporaryDirectory() as work:
            run, game, bundle, apps, calls = install(work, name.encode())
            entry = os.path.join(apps, "zandrel.desktop")
            if run.returncode != 0:
                failures.append("%r: exit %d: %r" % (name, run.returncode, run.stderr))
                continue
            lines = read(entry).splitlines()
            exec_lines = [line for line in lines if line.startswith("Exec=")]
            others = [line for line in lines if not line.startswith("Exec=")]
            if others != [line for line in template if not line.startswith("Exec=")] or len(exec_lines) != 1:
                failures.append("%r: the entry is not the template with its Exec line: %r" % (name, lines))
                continue
            try:
                args = exec_arguments(exec_lines[0][len("Exec="):])
            except BadEntry as e:
                failures.append("%r: %s in %r" % (name, e, exec_lines[0]))
                continue
            wanted = ["env", "ZANDREL_RESOURCES=" + bundle.decode(), game.decode(), FIELD_U]
            if args != wanted:
                failures.append("%r: %r reads as %r, not %r" % (name, exec_lines[0], args, wanted))
            if read(calls).splitlines() != ["update-desktop-database " + apps,
                                            "xdg-mime default zandrel.desktop x-scheme-handler/zandrel"]:
                failures.append("%r: the desktop was told %r" % (name, read(calls)))
            if os.listdir(apps) != ["zandrel.desktop"]:
                failures.append("%r: the folder of entries holds %r" % (name, os.listdir(apps)))
            if gio:
                started = launched_by_gio(entry, work)
                if started != [game, bundle, b"zandrel://abcd"]:
                    failures.append("%r: gio launch started %r" % (name, started))

    for name, word in REFUSED:
        with tempfile.TemporaryDirectory() as work:
            run, _, _, apps, calls = install(work, name)
            said = run.stderr.decode("utf-8", "replace")
            if run.returncode != 1 or said.count("\n") != 1 or not said.startswith("scripts/install-desktop: ") \
                    or word not in said or run.stdout:
                failures.append("%r: exit %d, said %r %r" % (name, run.returncode, run.stdout, said))
            if os.path.exists(apps) or read(calls):
                failures.append("%r: refused, yet something was written or registered" % name)

    if not gio:
        print("gio is not installed: the entries were not launched as GLib does")
    if failures:
        sys.exit("FAIL: " + "\n".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
