#!/usr/bin/env python3
"""The soak behind fuzz/soak: the scripted player plays every mission of the game headless, seed after
seed and several at a time, for a given time. Every sanitizer report, crash, hang and failed exit is
reported as it happens, with the command line that replays it, and at the end with the outcomes, the
peak memory of each mission and the memory curve of one long run per mission.

Each run has a folder of its own under the output folder: the progress file it starts from
(progress.start.db, with the mission unlocked), the one it played on (progress.db), its console output
(stdout.txt, stderr.txt: the sanitizers write to stderr) and the game's log (state/dropfront/dropfront.log).
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

# The progress file as the game keeps it: its application id ("DFPG") and its one table. A run of a
# mission starts from a file with that mission unlocked, as the level list would leave it.
PROGRESS_APPLICATION_ID = 0x44465047
PROGRESS_TABLE = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID"
PROGRESS_INT_KIND = 1
UNLOCKED_LEVELS_KEY = "UnlockedLevelsPrefs"

# The game's own exit codes. 0 is any run that played to its end, a lost mission included.
GAME_EXIT_MEANINGS = {
    1: "the game could not run: a scene that did not load, a progress file it refused, or a level it "
       "does not hold or has locked",
    2: "the game refused the command line",
}
# The exit code the sanitizers are told to use, so that a report never passes for the game's own 1.
SANITIZER_EXIT = 86
# Sanitizer settings of every run (a setting already in the environment wins). An abort prints its
# stack, which is what a hung run shows when it is stopped.
SANITIZER_ENV = {
    "ASAN_OPTIONS": f"exitcode={SANITIZER_EXIT}:detect_leaks=1:handle_abort=1",
    "UBSAN_OPTIONS": f"exitcode={SANITIZER_EXIT}:print_stacktrace=1:halt_on_error=1",
    # The desktop libraries' own leaks at exit are not ours (the test suite's list).
    "LSAN_OPTIONS": f"exitcode={SANITIZER_EXIT}:suppressions="
                    f"{Path(__file__).resolve().parent.parent / 'tests' / 'lsan.supp'}",
}
# The long runs hold freed memory back only briefly: a big quarantine (256 MB by default) fills up over a
# long run and would pass for growth of the game's own memory.
LONG_RUN_ASAN = "quarantine_size_mb=16"

# What a run is expected to take before the runs of its mission have shown it: start-up plus wall
# seconds per second of play, generous for the sanitizer build on a loaded machine.
PRIOR_STARTUP_S = 5.0
PRIOR_WALL_PER_GAME_S = 0.05
# A hung run gets this long after its abort to print its stack before it is killed outright.
ABORT_GRACE_S = 10.0
# Seconds between memory samples of a long run.
SAMPLE_INTERVAL_S = 0.25
# Growth of a long run's memory from its second quarter to its last that counts as growing: this many MB
# or this share of the memory, whichever is more.
GROWTH_MB = 8.0
GROWTH_SHARE = 0.03

DEADLY = re.compile(r"\b(SEGV|BUS|FPE|ILL|ABRT|stack-overflow)\b|deadly signal")
SANITIZER_ERROR = re.compile(r"^==\d+==ERROR: (\w+Sanitizer): (.*)$", re.M)
SANITIZER_SUMMARY = re.compile(r"^SUMMARY: \w+Sanitizer: (.*)$", re.M)
UB_ERROR = re.compile(r"^(\S.*?: runtime error: .*)$", re.M)
STACK_FRAME = re.compile(r"^\s*#\d+ 0x[0-9a-f]+ in (.*)$", re.M)
RAN_LINE = re.compile(r'dropfront: ran (\d+) frames, ([0-9.]+) s of game time, scene "([^"]*)"')
HELD_LEVELS = re.compile(r"the game holds levels (.+)$", re.M)


def parse_duration(text):
    """Seconds in '900', '90s', '15m', '1h' or '1h30m'."""
    match = re.fullmatch(r"(?:(\d+)h)?(?:(\d+)m)?(?:(\d+)s?)?", text.strip())
    if not text.strip() or not match or not any(match.groups()):
        raise argparse.ArgumentTypeError(f"'{text}' is no duration: write 900, 90s, 15m or 1h30m")
    hours, minutes, seconds = (int(g) if g else 0 for g in match.groups())
    return hours * 3600 + minutes * 60 + seconds


def clock(seconds):
    seconds = int(round(seconds))
    return f"{seconds // 3600}:{seconds // 60 % 60:02d}:{seconds % 60:02d}" if seconds >= 3600 \
        else f"{seconds // 60}:{seconds % 60:02d}"


def mb(kb):
    return kb / 1024.0


def parse_levels(text):
    """The levels of the game's 'holds levels' line: '1 to 3', '2', '1, 2 and 4' or '1 to 5 and 7'."""
    levels = []
    for part in re.split(r", | and ", text.strip()):
        span = re.fullmatch(r"(\d+) to (\d+)", part)
        if span:
            levels += range(int(span.group(1)), int(span.group(2)) + 1)
        else:
            levels.append(int(part))
    return levels


def game_frames(stderr, count):
    """The first frames of the first stack on stderr that are the game's own, else its first frames."""
    frames = STACK_FRAME.findall(stderr)
    return [f for f in frames if "df::" in f or "/src/" in f][:count] or frames[:count]


def write_progress(path, unlocked):
    db = sqlite3.connect(path)
    try:
        db.execute(f"PRAGMA application_id={PROGRESS_APPLICATION_ID}")
        db.execute(PROGRESS_TABLE)
        if unlocked is not None:
            db.execute("INSERT INTO prefs VALUES(?, ?, ?)", (UNLOCKED_LEVELS_KEY, PROGRESS_INT_KIND, unlocked))
        db.commit()
    finally:
        db.close()


def read_unlocked(path):
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        try:
            row = db.execute("SELECT value FROM prefs WHERE key=?", (UNLOCKED_LEVELS_KEY,)).fetchone()
        finally:
            db.close()
    except sqlite3.Error:
        return None
    return int(row[0]) if row else None


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return None


@dataclass
class Job:
    mission: object  # a level number, or "sandbox"
    seed: int
    seconds: int     # of play
    long: bool
    number: int      # in the order started

    @property
    def name(self):
        return "sandbox" if self.mission == "sandbox" else f"mission {self.mission}"

    @property
    def key(self):
        return "sandbox" if self.mission == "sandbox" else str(self.mission)


@dataclass
class Result:
    job: Job
    folder: Path
    replay: str
    wall: float = 0.0
    exit_code: int = 0           # negative: the signal that ended it
    peak_rss_kb: int = 0
    outcome: str = ""
    findings: list = field(default_factory=list)  # (kind, headline)
    warnings: list = field(default_factory=list)  # the game's own warning and error lines
    samples: list = field(default_factory=list)   # (wall seconds, RSS kB) of a long run
    interrupted: bool = False


class Soak:
    def __init__(self, args, program, missions):
        self.args = args
        self.program = program
        self.missions = missions
        self.out = args.out
        self.started = time.monotonic()
        self.deadline = self.started + args.time
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.long_queue = [Job(m, args.seed, args.long, True, 0) for m in missions] if args.long > 0 else []
        self.short_missions = list(missions)
        self.short_count = 0
        self.started_runs = 0
        self.results = []
        self.wall_per_game_s = {}  # mission key -> [wall seconds per second of play] of finished runs
        self.warned = set()

    # --- what to run next

    def next_job(self):
        with self.lock:
            if self.stop.is_set():
                return None
            if self.long_queue:
                job = self.long_queue.pop(0)
            elif time.monotonic() >= self.deadline or not self.short_missions:
                return None
            elif self.args.runs is not None and self.short_count >= self.args.runs:
                return None
            else:
                k = self.short_count
                self.short_count += 1
                mission = self.short_missions[k % len(self.short_missions)]
                job = Job(mission, self.args.seed + k // len(self.short_missions), self.args.seconds, False, 0)
            self.started_runs += 1
            job.number = self.started_runs
            return job

    def expected_wall(self, job):
        ratios = self.wall_per_game_s.get(job.key, [])
        if len(ratios) >= 3:
            return statistics.median(ratios) * job.seconds
        return PRIOR_STARTUP_S + PRIOR_WALL_PER_GAME_S * job.seconds

    def hang_limit(self, job):
        with self.lock:
            return max(self.args.hang_after, self.args.hang_factor * self.expected_wall(job))

    # --- one run

    def command(self, job, prefs):
        cmd = [str(self.program), "--headless", "--bot"]
        cmd += ["--scene", "Sandbox"] if job.mission == "sandbox" else ["--level", str(job.mission)]
        cmd += ["--seconds", str(job.seconds), "--seed", str(job.seed), "--prefs", str(prefs)]
        return cmd

    def environment(self, job, folder):
        extra = {"XDG_STATE_HOME": str(folder / "state"), "XDG_DATA_HOME": str(folder / "data")}
        for name, ours in SANITIZER_ENV.items():
            if name == "ASAN_OPTIONS" and job.long:
                ours += ":" + LONG_RUN_ASAN
            theirs = os.environ.get(name, "")
            extra[name] = f"{ours}:{theirs}" if theirs else ours
        return extra

    def run(self, job):
        kind = "long" if job.long else "run"
        folder = self.out / f"{kind}-{job.key}-seed{job.seed}"
        if folder.exists():
            shutil.rmtree(folder)
        folder.mkdir(parents=True)
        start_prefs = folder / "progress.start.db"
        prefs = folder / "progress.db"
        write_progress(start_prefs, None if job.mission == "sandbox" else job.mission)
        shutil.copyfile(start_prefs, prefs)
        cmd = self.command(job, prefs)
        extra = self.environment(job, folder)

        replay_prefs = folder / "replay.db"
        replay_cmd = self.command(job, replay_prefs)
        replay_env = dict(extra, XDG_STATE_HOME=str(folder / "replay-state"))
        replay = (f"cp {shlex.quote(str(start_prefs))} {shlex.quote(str(replay_prefs))} && env "
                  + " ".join(f"{k}={shlex.quote(v)}" for k, v in replay_env.items()) + " "
                  + " ".join(shlex.quote(c) for c in replay_cmd))
        result = Result(job, folder, replay)

        env = dict(os.environ, **extra)
        with open(folder / "stdout.txt", "wb") as out, open(folder / "stderr.txt", "wb") as err:
            # A session of its own: Ctrl-C at the terminal stops the soak, which then stops its runs, rather
            # than reaching the runs and passing for their crash.
            process = subprocess.Popen(cmd, stdout=out, stderr=err, stdin=subprocess.DEVNULL, env=env,
                                       start_new_session=True)
        begun = time.monotonic()
        next_sample = 0.0
        aborted_at = None
        killed = False
        limit = None
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid == process.pid:
                break
            now = time.monotonic() - begun
            if job.long and now >= next_sample:
                sample = rss_kb(process.pid)
                if sample is not None:
                    result.samples.append((now, sample))
                next_sample = now + SAMPLE_INTERVAL_S
            if self.stop.is_set() and not killed:
                os.kill(process.pid, signal.SIGKILL)
                killed = True
                result.interrupted = True
            limit = self.hang_limit(job)
            if aborted_at is None and now > limit:
                os.kill(process.pid, signal.SIGABRT)
                aborted_at = now
            elif aborted_at is not None and not killed and now > aborted_at + ABORT_GRACE_S:
                os.kill(process.pid, signal.SIGKILL)
                killed = True
            time.sleep(0.05)
        process.returncode = os.waitstatus_to_exitcode(status)
        result.wall = time.monotonic() - begun
        result.exit_code = process.returncode
        result.peak_rss_kb = usage.ru_maxrss
        self.judge(result, prefs, aborted_at, limit)
        return result

    def judge(self, result, prefs, aborted_at, limit):
        job = result.job
        stdout = (result.folder / "stdout.txt").read_text(errors="replace")
        stderr = (result.folder / "stderr.txt").read_text(errors="replace")
        findings = result.findings

        if aborted_at is not None:
            frames = game_frames(stderr, 4)
            where = ("; it was in " + " <- ".join(frames)) if frames else ""
            findings.append(("hang", f"still running after {limit:.0f} s of wall time (a run of its mission "
                                     f"takes about {self.expected_wall(job):.0f} s); stopped{where}"))
        else:
            for tool, text in SANITIZER_ERROR.findall(stderr):
                if tool == "LeakSanitizer":
                    summary = SANITIZER_SUMMARY.search(stderr)
                    findings.append(("leak", summary.group(1) if summary else text))
                elif DEADLY.search(text):
                    frames = game_frames(stderr, 3)
                    findings.append(("crash", text + ((" in " + " <- ".join(frames)) if frames else "")))
                else:
                    summary = SANITIZER_SUMMARY.search(stderr)
                    findings.append(("asan", summary.group(1) if summary else text))
            for line in UB_ERROR.findall(stderr):
                findings.append(("ubsan", line))
            if result.exit_code < 0:
                name = signal.Signals(-result.exit_code).name
                if not any(kind == "crash" for kind, _ in findings):
                    findings.append(("crash", f"killed by {name}"))
            elif result.exit_code != 0 and not findings:
                meaning = GAME_EXIT_MEANINGS.get(result.exit_code)
                if result.exit_code == SANITIZER_EXIT:
                    meaning = "the sanitizers' exit code, with no report on stderr"
                first = next((l for l in stderr.splitlines() if l.strip()), "")
                findings.append(("exit", f"exit {result.exit_code} ({meaning or 'not an exit code of the game'})"
                                         + (f": {first}" if first else "")))

        result.warnings = [l for l in stderr.splitlines() if l.startswith(("warning: ", "error: "))]
        if result.exit_code != 0 or aborted_at is not None:
            result.outcome = "failed"
        elif job.mission == "sandbox":
            result.outcome = "played"
        else:
            ran = RAN_LINE.findall(stdout + stderr)
            final_time, final_scene = (float(ran[-1][1]), ran[-1][2]) if ran else (None, "")
            unlocked = read_unlocked(prefs)
            if unlocked is not None and unlocked > job.mission:
                result.outcome = "won" if final_scene == "MainMenu" else f"won, stayed in {final_scene or '?'}"
            elif final_time is not None and final_time < job.seconds - 0.5:
                result.outcome = "lost"  # the end dialog stopped the game's clock
            else:
                result.outcome = "unfinished"

    # --- reporting as it goes

    def say(self, text):
        with self.lock:
            print(text, flush=True)

    def record(self, result):
        if result.interrupted:
            return
        job = result.job
        trend = memory_trend(result.samples) if job.long else None
        if trend and trend["grows"] and not result.findings:
            result.findings.append(("memory", trend["verdict"]))
        with self.lock:
            self.results.append(result)
            if not result.findings and not result.job.long and result.job.seconds > 0:
                self.wall_per_game_s.setdefault(result.job.key, []).append(result.wall / result.job.seconds)
            fresh = []
            for line in result.warnings:
                text = re.sub(r"\d+", "N", line)
                if text not in self.warned:
                    self.warned.add(text)
                    fresh.append(line)
        for kind, headline in result.findings:
            self.say(f"soak: {kind.upper()} {job.name} seed {job.seed} ({'long run' if job.long else 'run'} "
                     f"{job.number}, {result.wall:.1f} s): {headline}\n"
                     f"      replay: {result.replay}\n"
                     f"      logs:   {result.folder}/stderr.txt, {result.folder}/state/dropfront/dropfront.log")
        for line in fresh:
            self.say(f"soak: note: {job.name} seed {job.seed} printed: {line}  ({result.folder}/stderr.txt)")
        if trend and not result.findings:
            self.say(f"soak: long run of {job.name} done: {job.seconds} s of play in {result.wall:.0f} s, "
                     f"peak {mb(result.peak_rss_kb):.0f} MB, {trend['verdict']}")

    def status(self):
        with self.lock:
            done = [r for r in self.results if not r.job.long]
            found = sum(len(r.findings) for r in self.results)
            outcomes = {}
            for r in done:
                outcomes[r.outcome] = outcomes.get(r.outcome, 0) + 1
            peak = max((r.peak_rss_kb for r in self.results), default=0)
        told = ", ".join(f"{n} {o}" for o, n in sorted(outcomes.items()))
        self.say(f"soak: {clock(time.monotonic() - self.started)} of {clock(self.args.time)}: {len(done)} runs"
                 f"{' (' + told + ')' if told else ''}, {found} findings, peak RSS {mb(peak):.0f} MB")

    # --- the whole soak

    def worker(self):
        try:
            while True:
                job = self.next_job()
                if job is None:
                    return
                try:
                    result = self.run(job)
                except OSError as e:
                    self.say(f"soak: could not run {job.name} seed {job.seed}: {e}")
                    self.stop.set()
                    return
                self.record(result)
        finally:
            with self.lock:
                self.working -= 1

    def still_working(self):
        with self.lock:
            return self.working > 0

    def soak(self):
        # The main thread only sleeps while the runs go on: Ctrl-C lands in a sleep, not in a join, which
        # it would leave thinking its thread had ended.
        self.working = self.args.jobs
        for _ in range(self.args.jobs):
            threading.Thread(target=self.worker, daemon=True).start()
        next_status = time.monotonic() + self.args.status
        try:
            while self.still_working():
                time.sleep(0.2)
                if self.args.status > 0 and time.monotonic() >= next_status:
                    self.status()
                    next_status += self.args.status
        except KeyboardInterrupt:
            self.say("soak: interrupted; stopping the runs under way")
            self.stop.set()
            while self.still_working():
                time.sleep(0.1)
            return True
        return False


def memory_trend(samples):
    """Whether a long run's memory still grows once it has warmed up: the memory of its last quarter
    against the most it held in its second quarter. A rise that levels off (loading, the first fight)
    stays inside the second quarter; memory that keeps growing is higher in the last."""
    if len(samples) < 8:
        return {"growth_mb": 0.0, "grows": False, "verdict": "too short to tell a trend"}
    end = samples[-1][0]
    second = [mb(kb) for t, kb in samples if 0.25 * end <= t < 0.5 * end] or [mb(samples[len(samples) // 4][1])]
    last = [mb(kb) for t, kb in samples if t >= 0.75 * end] or [mb(samples[-1][1])]
    held, late = max(second), statistics.median(last)
    growth = late - held
    grows = growth > max(GROWTH_MB, GROWTH_SHARE * held)
    if grows:
        verdict = f"GROWS: {held:.0f} MB at most in the second quarter, {late:.0f} MB in the last ({growth:+.1f} MB)"
    else:
        verdict = f"flat: {held:.0f} MB at most in the second quarter, {late:.0f} MB in the last ({growth:+.1f} MB)"
    return {"growth_mb": growth, "grows": grows, "verdict": verdict}


def rss_at(samples, share):
    end = samples[-1][0]
    return next((kb for t, kb in samples if t >= share * end), samples[-1][1])


def report(soak, interrupted):
    results = soak.results
    args = soak.args
    short = [r for r in results if not r.job.long]
    longs = [r for r in results if r.job.long]
    findings = [(r, f) for r in results for f in r.findings]

    print()
    print("soak: report" + (" (interrupted)" if interrupted else ""))
    print(f"  program    {soak.program}")
    print(f"  output     {soak.out}")
    print(f"  time       {clock(time.monotonic() - soak.started)} at -j {args.jobs}, {args.seconds} s of play a run"
          + (f", long runs of {args.long} s" if args.long > 0 else ""))
    seeds = sorted({r.job.seed for r in short})
    print(f"  runs       {len(short)} runs and {len(longs)} long runs; missions "
          + ", ".join(str(m) for m in soak.missions)
          + (f"; seeds {seeds[0]} to {seeds[-1]}" if seeds else ""))
    print(f"  findings   {len(findings)}")

    if short:
        print()
        print(f"  {'':<10} {'runs':>5} {'seeds':>11}  {'outcomes':<34} {'wall s med/max':>15} "
              f"{'peak RSS MB min/med/max':>24}")
    for m in soak.missions:
        mine = [r for r in short if r.job.mission == m]
        if not mine:
            continue
        outcomes = {}
        for r in mine:
            outcomes[r.outcome] = outcomes.get(r.outcome, 0) + 1
        told = ", ".join(f"{o} {n}" for o, n in sorted(outcomes.items(), key=lambda kv: -kv[1]))
        walls = [r.wall for r in mine]
        peaks = [mb(r.peak_rss_kb) for r in mine]
        s = sorted(r.job.seed for r in mine)
        print(f"  {mine[0].job.name:<10} {len(mine):>5} {f'{s[0]}-{s[-1]}':>11}  {told:<34} "
              f"{statistics.median(walls):>7.1f}/{max(walls):<7.1f} "
              f"{min(peaks):>8.0f}/{statistics.median(peaks):.0f}/{max(peaks):.0f}")
    for m in soak.missions:
        lost = sorted(r.job.seed for r in short if r.job.mission == m and r.outcome == "lost")
        if lost:
            shown = ", ".join(str(s) for s in lost[:20]) + (f" and {len(lost) - 20} more" if len(lost) > 20 else "")
            print(f"  mission {m} lost on seeds {shown}")

    if longs:
        csv_path = soak.out / "memory.csv"
        with open(csv_path, "w") as csv:
            csv.write("mission,seed,wall_s,rss_kb\n")
            for r in longs:
                for t, kb in r.samples:
                    csv.write(f"{r.job.key},{r.job.seed},{t:.2f},{kb}\n")
        print()
        print(f"  long runs: RSS in MB at shares of the run's wall time (every sample: {csv_path})")
        print(f"  {'':<10} {'play s':>7} {'wall s':>7} {'10%':>6} {'25%':>6} {'50%':>6} {'75%':>6} {'end':>6} "
              f"{'peak':>6}  trend")
        for r in longs:
            if not r.samples:
                print(f"  {r.job.name:<10} {r.job.seconds:>7} {r.wall:>7.0f}  no samples")
                continue
            cells = " ".join(f"{mb(rss_at(r.samples, s)):>6.0f}" for s in (0.1, 0.25, 0.5, 0.75, 1.0))
            failed = any(kind != "memory" for kind, _ in r.findings)
            trend = "failed: see the findings" if failed else memory_trend(r.samples)["verdict"]
            print(f"  {r.job.name:<10} {r.job.seconds:>7} {r.wall:>7.0f} {cells} {mb(r.peak_rss_kb):>6.0f}  {trend}")

    if soak.warned:
        print()
        print("  the game's own warnings and errors on the console (not counted as findings):")
        counts = {}
        for r in results:
            for line in r.warnings:
                text = re.sub(r"\d+", "N", line)
                counts[text] = counts.get(text, 0) + 1
        for text, n in sorted(counts.items(), key=lambda kv: -kv[1])[:20]:
            print(f"    {n:>6}x  {text}")

    if findings:
        print()
        print("  findings (replay each with its command line):")
        for r, (kind, headline) in findings:
            print(f"  - {kind} in {r.job.name} seed {r.job.seed}{' (long run)' if r.job.long else ''}: {headline}")
            print(f"      replay: {r.replay}")
            print(f"      logs:   {r.folder}/stderr.txt, {r.folder}/state/dropfront/dropfront.log")
    print()
    print("soak: " + (f"{len(findings)} findings" if findings else "nothing found"))
    return len(findings)


def discover_missions(program, out):
    """The levels the game holds, as it names them when asked for one it does not hold."""
    probe = out / "probe"
    probe.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, XDG_STATE_HOME=str(probe / "state"), XDG_DATA_HOME=str(probe / "data"))
    ran = subprocess.run([str(program), "--headless", "--level", "999999", "--prefs", str(probe / "progress.db")],
                         capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL, timeout=300)
    match = HELD_LEVELS.search(ran.stderr + ran.stdout)
    if ran.returncode != 1 or not match:
        raise RuntimeError(f"{program} did not name its levels (exit {ran.returncode}):\n{ran.stderr}{ran.stdout}")
    return parse_levels(match.group(1))


def sanitized(program):
    """Whether the program carries the AddressSanitizer, which lists its flags when asked to."""
    env = dict(os.environ, ASAN_OPTIONS="help=1")
    ran = subprocess.run([str(program), "--help"], capture_output=True, text=True, env=env,
                         stdin=subprocess.DEVNULL, timeout=120)
    return "Available flags for AddressSanitizer" in ran.stderr + ran.stdout


def main():
    parser = argparse.ArgumentParser(
        prog="fuzz/soak",
        description="Plays every mission headless under the sanitizers with the scripted player, seed after "
                    "seed, for a given time; reports sanitizer reports, crashes, hangs, failed exits and the "
                    "memory curve, and exits with 1 when anything was found. The program is $DROPFRONT "
                    "(default build/asan/dropfront); fuzz/soak --build builds it first.")
    parser.add_argument("-t", "--time", type=parse_duration, default=parse_duration("10m"),
                        help="how long to start new runs: 900, 90s, 15m, 1h30m (default 10m)")
    parser.add_argument("--runs", type=int, help="stop starting runs after this many, sooner than --time")
    parser.add_argument("-j", "--jobs", type=int, default=2, help="runs at once (default 2)")
    parser.add_argument("--seconds", type=int, default=300,
                        help="seconds of play a run, game time (default 300: every mission has ended by then)")
    parser.add_argument("--long", type=int, default=3600,
                        help="seconds of play of the long run of each mission, whose memory is sampled "
                             "(default 3600; 0: no long runs)")
    parser.add_argument("--seed", type=int, default=0, help="first seed; each round of the missions takes the next")
    parser.add_argument("--missions", help="the missions to play, as 1,3 (default every mission the game holds)")
    parser.add_argument("--sandbox", action="store_true", help="play the sandbox yard too, as one more mission")
    parser.add_argument("--out", type=Path, help="output folder (default build/soak-runs/<date-time>)")
    parser.add_argument("--hang-factor", type=float, default=5.0,
                        help="a run is hung past this many times the wall time its mission's runs take (default 5)")
    parser.add_argument("--hang-after", type=float, default=60.0,
                        help="and past at least this many seconds of wall time (default 60)")
    parser.add_argument("--status", type=float, default=30.0, help="seconds between progress lines (default 30; 0: none)")
    args = parser.parse_args()
    if args.jobs < 1 or args.seconds < 1 or args.long < 0 or args.seed < 0 or (args.runs or 0) < 0:
        parser.error("-j and --seconds take 1 or more, --long, --runs and --seed 0 or more")

    program = Path(os.environ.get("DROPFRONT", "")).absolute() if os.environ.get("DROPFRONT") else None
    if program is None or not os.access(program, os.X_OK):
        print(f"soak: no program at {program or '$DROPFRONT'}: build it (fuzz/soak --build builds build/asan) "
              f"or name it with DROPFRONT=path/to/dropfront", file=sys.stderr)
        return 2
    top = Path(__file__).resolve().parent.parent
    if args.out is None:
        args.out = top / "build" / "soak-runs" / time.strftime("%Y%m%d-%H%M%S")
    args.out = args.out.absolute()
    args.out.mkdir(parents=True, exist_ok=True)

    try:
        held = discover_missions(program, args.out)
    except (RuntimeError, OSError, subprocess.TimeoutExpired) as e:
        print(f"soak: {e}", file=sys.stderr)
        return 2
    missions = held
    if args.missions:
        try:
            missions = [int(m) for m in args.missions.split(",")]
        except ValueError:
            parser.error(f"--missions takes level numbers as 1,3, not '{args.missions}'")
        missing = [m for m in missions if m not in held]
        if missing:
            parser.error(f"the game holds no mission {', '.join(map(str, missing))}: it holds "
                         + ", ".join(map(str, held)))
    if args.sandbox:
        missions = missions + ["sandbox"]

    print(f"soak: {program}: missions {', '.join(map(str, missions))}, for {clock(args.time)} at -j {args.jobs}; "
          f"output in {args.out}", flush=True)
    if not sanitized(program):
        print("soak: the program carries no sanitizers: only crashes, hangs, exits and memory are judged "
              "(build/asan is the build with them)", flush=True)
    soak = Soak(args, program, missions)
    signal.signal(signal.SIGTERM, signal.default_int_handler)  # stopped as by Ctrl-C, with the report
    interrupted = soak.soak()
    found = report(soak, interrupted)
    return 1 if found else (130 if interrupted else 0)


if __name__ == "__main__":
    sys.exit(main())
