#!/usr/bin/env python3
"""Where the suite's CPU time goes: runs a build's ctest tests JOBS at a time
in the order ctest defines them (a fixture's set-up before the tests that
need it, one test per resource lock at a time), each as its own ctest run,
and prints every test's wall and CPU seconds (user + system of the test and
the processes it waited for), the largest first, with the totals.

  scripts/test_costs.py [--jobs N] [--top K] [--out FILE] [-R REGEX] BUILD

Pin it to the cores to measure, e.g. `taskset -c 0,1 scripts/test_costs.py
--jobs 2 build`. A background server a test leaves running (the Wine
server) is not counted. A test that fails is marked FAIL and its output is
kept next to FILE (or in the working directory)."""
import argparse
import json
import os
import re
import subprocess
import sys
import time


def tests_of(build, pattern):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    tests = []
    for test in json.loads(listing.stdout)["tests"]:
        if pattern and not re.search(pattern, test["name"]):
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append({
            "name": test["name"],
            "needs": properties.get("FIXTURES_REQUIRED", []),
            "sets_up": properties.get("FIXTURES_SETUP", []),
            "locks": properties.get("RESOURCE_LOCK", []),
            "processors": int(properties.get("PROCESSORS", 1)),
        })
    return tests


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--out", help="every test's figures, one line each: name wall cpu status")
    parser.add_argument("-R", dest="pattern", help="only the tests whose names match")
    args = parser.parse_args()
    # Headless, as scripts/test.sh runs the suite.
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    tests = tests_of(args.build, args.pattern)
    setups = {}
    for test in tests:
        for fixture in test["sets_up"]:
            setups.setdefault(fixture, set()).add(test["name"])
    names = {test["name"] for test in tests}
    logs = os.path.dirname(os.path.abspath(args.out)) if args.out else os.getcwd()

    def ready(test, done, running):
        for fixture in test["needs"]:
            if any(name in names and name not in done for name in setups.get(fixture, ())):
                return False
        held = {lock for other in running.values() for lock in other[0]["locks"]}
        return not held & set(test["locks"])

    pending, running, done, results = list(tests), {}, set(), []
    began = time.monotonic()
    while pending or running:
        used = sum(min(r[0]["processors"], args.jobs) for r in running.values())
        for test in list(pending):
            need = min(test["processors"], args.jobs)
            if (running and used + need > args.jobs) or not ready(test, done, running):
                continue
            log = open(os.path.join(logs, "test_costs_%d.log" % len(results + list(running))), "w+")
            command = ["ctest", "-R", "^%s$" % re.escape(test["name"]), "-FA", ".*", "--output-on-failure"]
            process = subprocess.Popen(command, cwd=args.build, stdout=log, stderr=subprocess.STDOUT)
            running[process.pid] = (test, time.monotonic(), log)
            pending.remove(test)
            used += need
        if not running:
            sys.exit("test_costs.py: the tests left wait for fixtures that are not listed: %s" %
                     ", ".join(t["name"] for t in pending))
        pid, status, usage = os.wait4(-1, 0)
        if pid not in running:
            continue
        test, started, log = running.pop(pid)
        log.seek(0)
        passed = status == 0 and "100% tests passed" in log.read()
        log.close()
        if passed:
            os.remove(log.name)
        else:
            kept = os.path.join(logs, "test_costs_%s.log" % re.sub(r"[^A-Za-z0-9_.-]", "_", test["name"]))
            os.replace(log.name, kept)
        results.append((test["name"], time.monotonic() - started, usage.ru_utime + usage.ru_stime,
                        "ok" if passed else "FAIL"))
        done.add(test["name"])
    wall = time.monotonic() - began

    if args.out:
        with open(args.out, "w") as out:
            for name, seconds, cpu, state in results:
                out.write("%s %.2f %.2f %s\n" % (name, seconds, cpu, state))
    print("%8s %8s  test" % ("cpu s", "wall s"))
    for name, seconds, cpu, state in sorted(results, key=lambda r: -r[2])[:args.top]:
        print("%8.1f %8.1f  %s%s" % (cpu, seconds, name, "" if state == "ok" else "  (FAIL)"))
    failed = [r[0] for r in results if r[3] != "ok"]
    print("%d tests, %d failed, %d at a time: %.1f s wall, %.1f CPU-s (sum of test walls %.1f s)" %
          (len(results), len(failed), args.jobs, wall, sum(r[2] for r in results), sum(r[1] for r in results)))
    sys.exit(1 if failed else 0)


main()
