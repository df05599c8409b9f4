#!/usr/bin/env python3
"""A build's compile_commands.json made for clang's tools (make lint's
clang-tidy), when the build's compiler is not clang: each command run by
clang++ for the compiler's own target (its -dumpmachine) with the
compiler's C++ headers, which clang does not find from the compiler's name,
and with every flag of the build's that clang takes. A flag that clang
refuses (g++'s code generation flags, such as cmake/mingw-w64.cmake's
-fno-ipa-ra) is left out: it changes the machine code, not what the
source means.

    clang_commands.py BUILD OUT    # writes OUT/compile_commands.json
"""
import json
import pathlib
import shlex
import subprocess
import sys


def accepted(flag, target, cache):
    """Whether clang++ takes the flag for that target."""
    if flag not in cache:
        done = subprocess.run(["clang++", f"--target={target}", "-fsyntax-only", "-x", "c++", "-", flag],
                              input="", capture_output=True, text=True)
        cache[flag] = done.returncode == 0
    return cache[flag]


def header_dirs(compiler):
    """The compiler's C++ header folders, as it searches them."""
    listed = subprocess.run([compiler, "-xc++", "-E", "-Wp,-v", "-"], input="", capture_output=True, text=True).stderr
    return [line.strip() for line in listed.splitlines() if line.startswith(" /") and "c++" in line]


def main():
    build, out = (pathlib.Path(arg) for arg in sys.argv[1:3])
    entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    cache = {}
    made = []
    for entry in entries:
        argv = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        compiler = argv[0]
        target = subprocess.run([compiler, "-dumpmachine"], capture_output=True, text=True, check=True).stdout.strip()
        kept = [arg for arg in argv[1:] if not arg.startswith(("-f", "-m")) or accepted(arg, target, cache)]
        includes = [part for folder in header_dirs(compiler) for part in ("-isystem", folder)]
        made.append({"directory": entry["directory"], "file": entry["file"],
                     "arguments": ["clang++", f"--target={target}"] + includes + kept})
    out.mkdir(parents=True, exist_ok=True)
    (out / "compile_commands.json").write_text(json.dumps(made, indent=1), encoding="utf-8")


if __name__ == "__main__":
    main()
