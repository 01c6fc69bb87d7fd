#!/usr/bin/env python3
"""The command lines of carrental, carrental-db and carrental-bench, and their manual pages.

Every program answers --help (exit 0, usage on stdout, no display needed) and --version,
refuses an unknown option with its usage and exit 2, and never takes an option-like word
for a path. Every usage line of carrental-db and carrental appears in the manual page's
SYNOPSIS as it is printed (fonts and escapes aside), every option the usage names is
described in OPTIONS or COMMANDS, and each page has EXIT STATUS, ENVIRONMENT and FILES.

  check_command_lines.py CARRENTAL CARRENTAL_DB CARRENTAL_BENCH MAN_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

carrental, carrental_db, bench, man_dir = (os.path.abspath(a) for a in sys.argv[1:5])
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(program, *args, cwd=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
    env["LANG"] = "C.UTF-8"
    done = subprocess.run([program, *args], capture_output=True, text=True, env=env, cwd=cwd, timeout=60)
    return done.returncode, done.stdout, done.stderr


def expect(program, args, code, stdout_has=None, stderr_has=None, cwd=None):
    name = os.path.basename(program) + " " + " ".join(args)
    rc, out, err = run(program, *args, cwd=cwd)
    if rc != code:
        fail(f"{name}: exit {rc}, expected {code} (stderr: {err.strip()[:200]})")
    if stdout_has and stdout_has not in out:
        fail(f"{name}: stdout lacks {stdout_has!r}: {out[:200]!r}")
    if stderr_has and stderr_has not in err:
        fail(f"{name}: stderr lacks {stderr_has!r}: {err[:200]!r}")
    return out, err


# --help, --version, unknown options: every program, without a display.
for program in (carrental, carrental_db, bench):
    name = os.path.basename(program)
    expect(program, ["--help"], 0, stdout_has="用法: " + name)
    expect(program, ["--version"], 0, stdout_has=name + " ")
    expect(program, ["--no-such-option"], 2, stderr_has="用法:")
expect(carrental, ["some-file"], 2, stderr_has="用法:")
expect(bench, ["--rows"], 2, stderr_has="--rows")

# carrental-db: every command answers --help, and an option-like word is never a path.
with tempfile.TemporaryDirectory() as work:
    usage, _ = expect(carrental_db, ["--help"], 0)
    commands = re.findall(r"^  carrental-db ([a-z]+) ", usage, re.M)
    if len(commands) < 5:
        fail(f"carrental-db --help names too few commands: {commands}")
    for command in commands:
        expect(carrental_db, [command, "--help"], 0, stdout_has="carrental-db " + command, cwd=work)
        expect(carrental_db, [command, "--bogus", "a.db", "b.db"], 2, stderr_has="--bogus", cwd=work)
    expect(carrental_db, ["no-such-command"], 2, stderr_has="用法:")
    expect(carrental_db, [], 2, stderr_has="用法:")
    expect(carrental_db, ["create", "-x.db"], 2, cwd=work)
    expect(carrental_db, ["create", "a.db", "b.db"], 2, stderr_has="参数个数", cwd=work)
    expect(carrental_db, ["backup", "a.db"], 2, stderr_has="参数个数", cwd=work)
    if sorted(os.listdir(work)):
        fail(f"a refused or --help command line wrote files: {sorted(os.listdir(work))}")
    # The messages of a success are Chinese, and "--" lets a path start with "-".
    expect(carrental_db, ["create", "--", "-odd.db"], 0, stdout_has="已创建", cwd=work)
    if not os.path.exists(os.path.join(work, "-odd.db")):
        fail("create -- -odd.db made no file -odd.db")
    expect(carrental_db, ["backup", "--", "-odd.db", "copy.db"], 0, stdout_has="已把", cwd=work)
    expect(carrental_db, ["upgrade", "copy.db"], 0, stdout_has="已是第", cwd=work)
    # A copy is never written where a database's journal belongs, nor a paper over a database.
    expect(carrental_db, ["backup", "copy.db", "copy.db-wal"], 1, stderr_has="是本系统的数据库", cwd=work)
    if os.path.exists(os.path.join(work, "copy.db-wal")):
        fail("backup copy.db copy.db-wal wrote copy.db-wal")
    expect(carrental_db, ["paper", "--force", "agreement", "copy.db", "1", "--", "-odd.db"], 1,
           stderr_has="是本系统的数据库", cwd=work)
    # Its error stream carries its own words only, nothing of Qt's start-up (no runtime folder
    # here), even for the paper command, which starts Qt's fonts.
    for args in (["paper", "agreement", "copy.db", "NO-SUCH", "out.pdf"], ["check", "missing.db"]):
        _, err = expect(carrental_db, args, 1, cwd=work)
        stray = [line for line in err.splitlines() if not line.startswith("carrental-db: ")]
        if stray:
            fail(f"carrental-db {' '.join(args)}: stray lines on stderr: {stray}")


def man_text(path):
    """The page's text with fonts and escapes taken out, line by line as written."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"\\f(\[[A-Z]*\]|\(..|.)", "", text)
    text = text.replace("\\-", "-").replace("\\(lq", "\"").replace("\\(rq", "\"")
    return text


def sections(text):
    found = {}
    current = None
    for line in text.splitlines():
        m = re.match(r'^\.SH\s+"?([^"]+)"?\s*$', line)
        if m:
            current = m.group(1).strip()
            found[current] = []
        elif current:
            found[current].append(line)
    return found


def check_page(page, usage_lines, options):
    path = os.path.join(man_dir, page)
    found = sections(man_text(path))
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES"):
        if section not in found:
            fail(f"{page}: no section {section}")
    synopsis = {" ".join(line.split()) for line in found.get("SYNOPSIS", []) if not line.startswith(".")}
    for line in usage_lines:
        if " ".join(line.split()) not in synopsis:
            fail(f"{page}: SYNOPSIS lacks the usage line {line!r}")
    described = "\n".join(found.get("OPTIONS", []) + found.get("COMMANDS", []))
    for option in options:
        if not re.search(r"^\.(TP|B|BR|BI|IP)?\s*\n?.*" + re.escape(option) + r"\b", described, re.M):
            fail(f"{page}: {option} is not described")
    codes = re.findall(r"^\.B (\d+)$", "\n".join(found.get("EXIT STATUS", [])), re.M)
    return codes


db_usage, _ = expect(carrental_db, ["--help"], 0)
db_lines = [line.strip() for line in db_usage.splitlines() if re.match(r"^  carrental-db [a-z]", line)]
db_options = sorted(set(re.findall(r"(--[a-z][a-z-]*)", " ".join(db_lines))))
codes = check_page("carrental-db.1", db_lines, db_options + ["--help", "--version"])
for command in commands:
    if not re.search(r"^\.TP\n" + re.escape(command) + r" ", man_text(os.path.join(man_dir, "carrental-db.1")), re.M):
        fail(f"carrental-db.1: COMMANDS does not describe {command}")
if sorted(codes) != ["0", "1", "2"]:
    fail(f"carrental-db.1: EXIT STATUS gives {codes}, expected 0, 1 and 2")

app_usage, _ = expect(carrental, ["--help"], 0)
app_lines = [re.sub(r"^用法: ", "", line).strip() for line in app_usage.splitlines()
             if re.match(r"^(用法: | +)carrental ", line)]
app_options = sorted(set(re.findall(r"(--?[a-z][a-z-]*)", " ".join(app_lines))))
codes = check_page("carrental.1", app_lines, app_options)
if sorted(codes) != ["0", "2"]:
    fail(f"carrental.1: EXIT STATUS gives {codes}, expected 0 and 2")
carrental_page = open(os.path.join(man_dir, "carrental.1"), encoding="utf-8").read()
for thing in ("UserDefault.ini", ".pgpass", "backup", "postgresql://", "BackupFolder", "Documents"):
    if thing not in carrental_page:
        fail(f"carrental.1 does not mention {thing}")

if failures:
    print(f"{len(failures)} problem(s)")
    sys.exit(1)
print("command lines and manual pages agree")
