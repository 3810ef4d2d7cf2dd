#!/usr/bin/env python3
"""Instructions per block, from a callgrind file with one dump per block (bench/render/BlockCollection.h).

scripts/bench song-instructions and deferred-instructions run their benchmark under callgrind and this
script over the output: per block size, the mean, 99th and 99.9th percentiles and maximum of a block in
instructions, the same per part (a song's patch, or a step and whether the block came before or after
it), and the costliest blocks against their part's mean with the functions (self cost) they spent most in
and, for a function that takes a quarter of its block or more, the chain of its costliest callers.
"""
import math
import re
import sys
from collections import defaultdict


def read_blocks(path):
    names = {}
    blocks = []  # (size, part, start, total, {fn: self}, {callee: {caller: inclusive}})
    current = None
    fn = None
    callee = None
    after_call = False
    name_re = re.compile(r"\((\d+)\)(?: (.*))?")

    def name_of(text):
        m = name_re.match(text)
        if not m:
            return text
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), text)

    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("desc: Trigger: Client Request: block "):
                size, start, part = line.split(None, 7)[5:]
                current = [int(size), part.strip(), int(start), 0, defaultdict(int), defaultdict(lambda: defaultdict(int))]
                blocks.append(current)
            elif line.startswith("totals:") and current is not None:
                current[3] = int(line.split()[1])
            elif line.startswith("fn="):
                fn = name_of(line[3:].strip())
                after_call = False
            elif line.startswith("cfn="):
                callee = name_of(line[4:].strip())
            elif line.startswith(("cfi=", "cfl=", "cob=")):
                name_of(line[4:].strip())
            elif line.startswith(("fl=", "fi=", "fe=", "ob=")):
                name_of(line[3:].strip())
            elif line.startswith("calls="):
                after_call = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                if after_call:
                    after_call = False
                    fields = line.split()
                    if current is not None and len(fields) > 1:
                        current[5][callee][fn] += int(fields[1])
                elif current is not None and fn is not None:
                    fields = line.split()
                    if len(fields) > 1:
                        current[4][fn] += int(fields[1])
    return blocks


def figures(values):
    values = sorted(values)
    rank = lambda q: values[min(max(math.ceil(q * len(values)), 1), len(values)) - 1]
    mean = sum(values) / len(values)
    return mean, rank(0.99), rank(0.999), values[-1]


def line(what, values):
    mean, p99, p999, top = figures(values)
    return "  %-38s mean %9.0f  p99 %9.0f  p99.9 %9.0f  max %10.0f  p99.9/mean %.2f  max/mean %.1f" % (
        what, mean, p99, p999, top, p999 / mean, top / mean)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: block-instructions.py CALLGRIND_FILE... [--costliest N]")
    args = sys.argv[1:]
    costliest = 12
    if "--costliest" in args:
        at = args.index("--costliest")
        costliest = int(args[at + 1])
        del args[at:at + 2]
    blocks = [b for path in args for b in read_blocks(path)]
    for size in sorted({b[0] for b in blocks}):
        own = [b for b in blocks if b[0] == size]
        print("%d-sample blocks: instructions per block (callgrind, processBlock only), %d blocks" % (size, len(own)))
        print(line("every block", [b[3] for b in own]))
        for part in sorted({b[1] for b in own}):
            print(line("  " + part, [b[3] for b in own if b[1] == part]))
        means = {p: figures([b[3] for b in own if b[1] == p])[0] for p in {b[1] for b in own}}
        print("  costliest blocks against their part's mean, with their costliest functions (self):")
        for b in sorted(own, key=lambda b: b[3] / means[b[1]], reverse=True)[:costliest]:
            print("    %.1f x mean  %10d  %s at %.4f s" % (b[3] / means[b[1]], b[3], b[1], b[2] / 48000.0))
            for name, cost in sorted(b[4].items(), key=lambda kv: kv[1], reverse=True)[:8]:
                print("        %9d  %s" % (cost, name[:150]))
                if cost > b[3] / 4:
                    chain, seen = name, {name}
                    for _ in range(8):
                        callers = b[5].get(chain)
                        if not callers:
                            break
                        chain = max(callers.items(), key=lambda kv: kv[1])[0]
                        if chain in seen:
                            break
                        seen.add(chain)
                        print("                   called from %s" % chain[:140])


if __name__ == "__main__":
    main()
