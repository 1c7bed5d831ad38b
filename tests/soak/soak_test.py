#!/usr/bin/env python3
"""fuzz/soak's judgement: a stand-in program fails in each way the soak must catch (a sanitizer report,
a crash, a hang, a failed exit, memory that keeps growing) and plays as the game does otherwise (a win, a
loss, a warning), and the soak has to name every failure with the seed and a replay line, and nothing
else; then the soak plays each mission of the real game once and finds nothing.
Usage: soak_test.py path/to/dropfront"""

import os
import re
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent.parent
SOAK = TOP / "fuzz" / "soak"

# Plays as the game's headless front end does; the seed picks how the run goes wrong.
STAND_IN = r'''#!PYTHON
import os, signal, sqlite3, sys, time
args = sys.argv[1:]
value = lambda name: args[args.index(name) + 1]
level, prefs = int(value("--level")), value("--prefs")
if level > 2:
    sys.stderr.write(f"dropfront: there is no level {level}: the game holds levels 1 to 2\n")
    sys.exit(1)
seed, seconds = int(value("--seed")), float(value("--seconds"))
print('dropfront: running scene "GamePlay"', flush=True)

def won():
    db = sqlite3.connect(prefs)
    db.execute("UPDATE prefs SET value = value + 1 WHERE key = 'UnlockedLevelsPrefs'")
    db.commit()
    print(f'dropfront: ran 100 frames, {seconds:.6f} s of game time, scene "MainMenu"')

def stack_on_abort(number, frame):
    sys.stderr.write("==7==ERROR: AddressSanitizer: ABRT on unknown address 0x1 (pc 0x2 bp 0x3 sp 0x4 T0)\n"
                     "    #0 0x7f00 in __pthread_kill_implementation nptl/pthread_kill.c:44\n"
                     "    #1 0x5500 in df::NavSystem::step() src/platform/nav/nav_system.cpp:120\n")
    sys.stderr.flush()
    os._exit(86)

if seconds > 100:  # the long run: memory that keeps growing
    hoard = []
    for _ in range(24):
        hoard.append(b"\1" * (8 << 20))
        time.sleep(0.15)
    won()
elif seed == 1:
    sys.stderr.write("==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000014\n"
                     "SUMMARY: AddressSanitizer: heap-use-after-free src/enemy/enemy_ai.cpp:88 in df::EnemyAi::tick\n")
    sys.exit(86)
elif seed == 2:
    sys.stderr.write("src/mission/level_model.cpp:140:12: runtime error: index 7 out of bounds for type 'int [6]'\n")
    sys.exit(86)
elif seed == 3:
    won()
    sys.stderr.write("==7==ERROR: LeakSanitizer: detected memory leaks\n"
                     "SUMMARY: AddressSanitizer: 77 byte(s) leaked in 1 allocation(s).\n")
    sys.exit(86)
elif seed == 4:
    os.kill(os.getpid(), signal.SIGSEGV)
elif seed == 5:
    signal.signal(signal.SIGABRT, stack_on_abort)
    time.sleep(600)
elif seed == 6:
    signal.signal(signal.SIGABRT, signal.SIG_IGN)
    time.sleep(600)
elif seed == 7:
    sys.stderr.write('dropfront: scene "GamePlay" did not load\n')
    sys.exit(1)
elif seed == 8:
    print('dropfront: ran 600 frames, 4.500000 s of game time, scene "GamePlay"')
elif seed == 9:
    sys.stderr.write("warning: enemy soldier /Enemies/Guard 2 at (4, 0, 9) stands off the navigation mesh\n")
    won()
else:
    won()
'''

# Seed, the kind of finding the soak must report for it (None: a run that found nothing).
CASES = [
    (0, None), (1, "ASAN"), (2, "UBSAN"), (3, "LEAK"), (4, "CRASH"), (5, "HANG"), (6, "HANG"), (7, "EXIT"),
    (8, None), (9, None),
]


def soak(program, out, *options):
    env = dict(os.environ, DROPFRONT=str(program))
    ran = subprocess.run([str(SOAK), "--out", str(out), "--status", "0", *options], env=env,
                         capture_output=True, text=True, timeout=900)
    return ran.returncode, ran.stdout + ran.stderr


def check(failures, condition, what, output):
    if not condition:
        failures.append(f"{what}\n--- soak output ---\n{output}")


def finding_lines(output):
    """kind -> seeds, from the lines the soak prints as each finding comes."""
    found = {}
    for kind, seed in re.findall(r"^soak: ([A-Z]+) mission \d+ seed (\d+) ", output, re.M):
        found.setdefault(kind, []).append(int(seed))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    game = Path(sys.argv[1]).absolute()
    failures = []
    with tempfile.TemporaryDirectory(prefix="soak-test-") as tmp:
        tmp = Path(tmp)
        stand_in = tmp / "stand-in"
        stand_in.write_text(STAND_IN.replace("PYTHON", sys.executable, 1))
        stand_in.chmod(stand_in.stat().st_mode | stat.S_IXUSR)

        # Every way of failing, one seed each, on the one mission asked for.
        code, output = soak(stand_in, tmp / "fails", "--missions", "1", "--runs", str(len(CASES)), "--long", "0",
                            "--seconds", "10", "-j", "4", "--hang-after", "2", "--hang-factor", "0.01")
        check(failures, code == 1, f"the soak exits with 1 when it found something, not {code}", output)
        found = finding_lines(output)
        expected = {}
        for seed, kind in CASES:
            if kind:
                expected.setdefault(kind, []).append(seed)
        check(failures, {k: sorted(v) for k, v in found.items()} == expected,
              f"findings by seed: expected {expected}, got {found}", output)
        for seed, kind in CASES:
            if kind:
                check(failures, re.search(rf"replay: .*--level 1 --seconds 10 --seed {seed} --prefs ", output),
                      f"a replay line for seed {seed}", output)
        check(failures, "nav_system.cpp:120" in output, "a hang names where its stack was", output)
        check(failures, "heap-use-after-free src/enemy/enemy_ai.cpp:88" in output, "the report's summary", output)
        check(failures, "index 7 out of bounds" in output, "the runtime error's line", output)
        check(failures, "killed by SIGSEGV" in output, "the signal of a crash", output)
        check(failures, "exit 1 (the game could not run" in output, "what the game's exit 1 means", output)
        check(failures, re.search(r"mission 1 lost on seeds 8\b", output), "a loss is an outcome", output)
        check(failures, "warning: enemy soldier" in output, "the game's warning is shown as a note", output)
        check(failures, "findings   7" in output, "seven findings in the report", output)

        # A long run whose memory keeps climbing.
        code, output = soak(stand_in, tmp / "grows", "--missions", "2", "--runs", "0", "--long", "600", "-t", "0")
        check(failures, code == 1, f"a growing long run is a finding (exit {code})", output)
        check(failures, re.search(r"^soak: MEMORY mission 2 seed 0 .*GROWS", output, re.M),
              "the growth is reported as it is found", output)
        check(failures, re.search(r"^  mission 2\s+600 .*GROWS", output, re.M), "the long runs' table", output)
        check(failures, (tmp / "grows" / "memory.csv").read_text().count("\n") > 8, "the samples' CSV", output)

        # The real game: each mission once, and its long run, find nothing.
        code, output = soak(game, tmp / "game", "--runs", "3", "--long", "3600", "-j", "3")
        check(failures, code == 0, f"the game's missions soak clean (exit {code})", output)
        check(failures, re.search(r"^  mission 1 +1 .* won 1", output, re.M), "the scripted player wins mission 1",
              output)
        check(failures, "nothing found" in output, "the report says nothing was found", output)

    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    print(f"soak test: {len(failures)} failures" if failures else "soak test: passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
