#!/usr/bin/env python3
"""Times bmlua against stock Lua 5.1.5, Lua 5.4 and LuaJIT with its compiler
off (-joff), in interleaved rounds: every round runs every script on every
interpreter in a new random order, so load on a shared machine falls on all
alike. Prints the median CPU time (user + system) of each script and
interpreter, its ratio to stock 5.1.5 (general scripts) or Lua 5.4 and 5.3
(bitwise scripts), and the geometric means. Checksums must agree.

  bench/lang/compare.py BMLUA STOCK_LUA [ROUNDS] [NAME=BMLUA ...]

Each NAME=BMLUA adds another build of bmlua (say, the profile-guided one)
to the same rounds, with its own ratios. With IR=1 in the environment it
also counts each build's and the peers' instructions with callgrind
(deterministic, unlike the times) and prints their ratios.
"""
import concurrent.futures
import math
import os
import random
import re
import resource
import shutil
import statistics
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
stock = sys.argv[2]
builds = [("bmlua", sys.argv[1])] + [tuple(a.split("=", 1)) for a in sys.argv[3:] if "=" in a]
plain = [a for a in sys.argv[3:] if "=" not in a]
rounds = int(plain[0]) if plain else 11


def script(kind, name, variant=""):
    return os.path.join(here, kind, name + variant + ".lua")


general = sorted(f[:-4] for f in os.listdir(os.path.join(here, "general")) if f.endswith(".lua"))
bitwise = sorted(f[:-4] for f in os.listdir(os.path.join(here, "bitwise")) if f.count(".") == 1)
runs = {}  # (interpreter, script) -> command
for g in general:
    for name, path in builds:
        runs[(name, g)] = [path, script("general", g)]
    runs[("stock 5.1.5", g)] = [stock, script("general", g)]
    for name, cmd in (("lua5.4", ["lua5.4"]), ("luajit -joff", ["luajit", "-joff"])):
        if shutil.which(cmd[0]):
            runs[(name, g)] = cmd + [script("general", g)]
for b in bitwise:
    for name, path in builds:
        runs[(name, b)] = [path, script("bitwise", b)]
    for name, cmd, variant in (("lua5.3", ["lua5.3"], ".53"), ("lua5.4", ["lua5.4"], ".53"),
                               ("luajit -joff", ["luajit", "-joff"], ".bitop")):
        if shutil.which(cmd[0]):
            runs[(name, b)] = cmd + [script("bitwise", b, variant)]

sums = {}
for key, cmd in runs.items():
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    sums.setdefault(key[1], set()).add(out)
bad = [s for s, v in sums.items() if len(v) != 1]
if bad:
    sys.exit("checksums disagree: " + ", ".join(bad))

times = {key: [] for key in runs}
for _ in range(rounds):
    order = list(runs)
    random.shuffle(order)
    for key in order:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(runs[key], stdout=subprocess.DEVNULL, check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times[key].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
median = {key: statistics.median(v) * 1000 for key, v in times.items()}


def table(title, scripts, peers, base, value, unit):
    names = [n for n, _ in builds] + [p for p in peers if (p, scripts[0]) in runs]
    ratios = [(n, b) for n, _ in builds for b in base if b in names]
    print("\n" + title)
    print("| script | " + " | ".join(unit + " " + n for n in names) + " | " +
          " | ".join("%s / %s" % r for r in ratios) + " |")
    print("|---" * (1 + len(names) + len(ratios)) + "|")
    logs = {r: [] for r in ratios}
    for s in scripts:
        cells = ["%.0f" % value[(n, s)] for n in names]
        for n, b in ratios:
            logs[(n, b)].append(math.log(value[(n, s)] / value[(b, s)]))
        print("| %s | %s | %s |" % (s, " | ".join(cells),
                                    " | ".join("%.3f" % math.exp(logs[r][-1]) for r in ratios)))
    print("| geomean | " + " | ".join("" for _ in names) + " | " +
          " | ".join("%.3f" % math.exp(sum(logs[r]) / len(logs[r])) for r in ratios) + " |")


def instructions(cmd):
    err = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True).stderr
    return float(re.search(r"refs:\s*([\d,]+)", err).group(1).replace(",", ""))


general_peers = ["stock 5.1.5", "lua5.4", "luajit -joff"]
bitwise_peers = ["lua5.3", "lua5.4", "luajit -joff"]
print("%d interleaved rounds; median CPU ms" % rounds)
table("General scripts", general, general_peers, general_peers, median, "ms")
table("Bitwise scripts (bmlua's operators; 5.3 and 5.4 their own; LuaJIT bit.*)", bitwise,
      bitwise_peers, bitwise_peers, median, "ms")
if os.environ.get("IR") == "1":
    counted = [k for k in runs if k[0] in ("stock 5.1.5", "lua5.3") or k[0] in dict(builds)]
    with concurrent.futures.ThreadPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        ir = dict(zip(counted, pool.map(lambda k: instructions(runs[k]), counted)))
    table("Instructions (callgrind Ir), general scripts", general, ["stock 5.1.5"], ["stock 5.1.5"], ir, "Ir")
    table("Instructions (callgrind Ir), bitwise scripts", bitwise, ["lua5.3"], ["lua5.3"], ir, "Ir")
