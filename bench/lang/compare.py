#!/usr/bin/env python3
"""Times bmlua against stock Lua 5.1.5, Lua 5.4 and LuaJIT with its compiler
off (-joff), in interleaved rounds: every round runs every script on every
interpreter in a new random order, so load on a shared machine falls on all
alike. Prints the median CPU time (user + system) of each script and
interpreter, its ratio to stock 5.1.5 (general scripts) or Lua 5.4 and 5.3
(bitwise scripts), and the geometric means. Checksums must agree.

  bench/lang/compare.py BMLUA STOCK_LUA [ROUNDS]
"""
import math
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
bmlua, stock = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 11


def script(kind, name, variant=""):
    return os.path.join(here, kind, name + variant + ".lua")


general = sorted(f[:-4] for f in os.listdir(os.path.join(here, "general")) if f.endswith(".lua"))
bitwise = sorted(f[:-4] for f in os.listdir(os.path.join(here, "bitwise")) if f.count(".") == 1)
runs = {}  # (interpreter, script) -> command
for g in general:
    runs[("bmlua", g)] = [bmlua, script("general", g)]
    runs[("stock 5.1.5", g)] = [stock, script("general", g)]
    for name, cmd in (("lua5.4", ["lua5.4"]), ("luajit -joff", ["luajit", "-joff"])):
        if shutil.which(cmd[0]):
            runs[(name, g)] = cmd + [script("general", g)]
for b in bitwise:
    runs[("bmlua", b)] = [bmlua, script("bitwise", b)]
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


def table(title, scripts, peers, base):
    names = [p for p in peers if (p, scripts[0]) in median]
    print("\n" + title)
    print("| script | " + " | ".join("ms " + n for n in names) + " | " +
          " | ".join("bmlua / " + b for b in base if b in names) + " |")
    print("|---" * (1 + len(names) + len([b for b in base if b in names])) + "|")
    logs = {b: [] for b in base}
    for s in scripts:
        cells = ["%.0f" % median[(n, s)] for n in names]
        ratios = []
        for b in base:
            if b in names:
                r = median[("bmlua", s)] / median[(b, s)]
                logs[b].append(math.log(r))
                ratios.append("%.2f" % r)
        print("| %s | %s | %s |" % (s, " | ".join(cells), " | ".join(ratios)))
    print("| geomean | " + " | ".join("" for _ in names) + " | " +
          " | ".join("%.3f" % math.exp(sum(logs[b]) / len(logs[b])) for b in base if b in names) + " |")


print("%d interleaved rounds; median CPU ms" % rounds)
table("General scripts", general, ["bmlua", "stock 5.1.5", "lua5.4", "luajit -joff"],
      ["stock 5.1.5", "lua5.4", "luajit -joff"])
table("Bitwise scripts (bmlua's operators; 5.3 and 5.4 their own; LuaJIT bit.*)", bitwise,
      ["bmlua", "lua5.3", "lua5.4", "luajit -joff"], ["lua5.3", "lua5.4", "luajit -joff"])
