#!/usr/bin/env python3
"""The paths an strace log (strace -f -y) shows a program changing: created, opened for writing,
removed, renamed, linked or truncated. Prints one line per path outside the places allowed.
With chdir, fchdir and the process-making calls traced too, a relative path is taken from the
working directory of its process.

  audit_paths.py LOG [--cwd DIR] [--allow DIR]... [--allow-random-in DIR]...

--cwd is the working directory for a relative path whose call names none; --allow DIR lets the
tree below DIR alone; --allow-random-in DIR lets alone the directories and files in DIR made with a
random name (mktemp, mkdtemp, Python's tempfile), and what is below them.
"""
import argparse
import os
import re

CALLS = ('unlink', 'unlinkat', 'rename', 'renameat', 'renameat2', 'rmdir', 'mkdir', 'mkdirat',
         'creat', 'link', 'linkat', 'symlink', 'symlinkat', 'truncate', 'open', 'openat')
call_re = re.compile(r'^(\d+)\s+(' + '|'.join(CALLS) + r')\((.*)$')
chdir_re = re.compile(r'^(\d+)\s+(chdir|fchdir)\((?:"((?:[^"\\]|\\.)*)"|\d+<([^>]*)>)\)\s+=\s+0')
exec_re = re.compile(r'^(\d+)\s+execve\("((?:[^"\\]|\\.)*)", \[(.*?)\]')
spawn_re = re.compile(r'^(\d+)\s+(?:clone|clone3|fork|vfork)\(.*\)\s+=\s+(\d+)')
# An argument: an optional directory descriptor shown with its path, then a quoted path.
arg_re = re.compile(r'(?:(?:AT_FDCWD|\d+)<([^>]*)>,\s*)?"((?:[^"\\]|\\.)*)"')
writing = re.compile(r'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('log')
    ap.add_argument('--cwd')
    ap.add_argument('--allow', action='append', default=[])
    ap.add_argument('--allow-random-in', action='append', default=[])
    a = ap.parse_args()
    allowed = [os.path.normpath(d) for d in a.allow] + ['/dev', '/proc']
    # mkdtemp's six characters after '.', '-' or '_', or Python's eight after such a character
    # or "tmp" (and maybe a suffix), or alone (with a digit then, which a fixed name seldom has).
    random_dirs = [re.compile('^' + re.escape(os.path.normpath(d)) +
                              r'/([^/]*[._-][A-Za-z0-9]{6}|([^/]*[._-]|tmp)[a-z0-9_]{8}(\.[a-z]+)?|(?=[a-z_]*[0-9])[a-z0-9_]{8})(/|$)')
                   for d in a.allow_random_in]
    seen = {}
    cwd = {}  # pid: working directory, where known
    program = {}  # pid: the command it runs, its first words
    pending = {}  # pid: the first part of a call another process's line cut off
    for line in open(a.log, errors='replace'):
        line = line.rstrip('\n')
        cut = re.match(r'^(\d+)\s+(.*) <unfinished \.\.\.>$', line)
        if cut:
            pending[cut.group(1)] = cut.group(1) + ' ' + cut.group(2)
            continue
        resumed = re.match(r'^(\d+)\s+<\.\.\. \w+ resumed>(.*)$', line)
        if resumed:
            line = pending.pop(resumed.group(1), resumed.group(1) + ' ?(') + resumed.group(2)
        spawn = spawn_re.match(line)
        if spawn:
            if spawn.group(1) in cwd:
                cwd[spawn.group(2)] = cwd[spawn.group(1)]
            if spawn.group(1) in program:
                program[spawn.group(2)] = program[spawn.group(1)]
            continue
        ex = exec_re.match(line)
        if ex:
            words = re.findall(r'"((?:[^"\\]|\\.)*)"', ex.group(3))[:3]
            program[ex.group(1)] = ' '.join(words)[:100]
            continue
        ch = chdir_re.match(line)
        if ch:
            pid, target = ch.group(1), ch.group(3) or ch.group(4)
            base = cwd.get(pid, a.cwd)
            if target.startswith('/'):
                cwd[pid] = os.path.normpath(target)
            elif base:
                cwd[pid] = os.path.normpath(os.path.join(base, target))
            continue
        m = call_re.match(line)
        if not m:
            continue
        call, rest = m.group(2), m.group(3)
        r = re.search(r'\)\s+=\s+(.*)$', line.rstrip())
        result = r.group(1) if r else '?'
        if call in ('open', 'openat') and not writing.search(rest.split(')')[0] if ')' in rest else rest):
            continue
        if call in ('mkdir', 'mkdirat') and 'EEXIST' in result:
            continue  # a directory that is there: nothing made
        if call in ('unlink', 'unlinkat', 'rmdir') and 'ENOENT' in result:
            continue  # nothing there: nothing removed
        args = arg_re.findall(rest.split(') = ')[0] if ') = ' in rest else rest)
        if call in ('symlink', 'symlinkat'):
            args = args[1:]  # the link's target is text, not a file touched
        for dir_path, path in args:
            if path.startswith('/'):
                full = path
            elif dir_path:
                full = os.path.join(dir_path, path)
            elif cwd.get(m.group(1), a.cwd):
                full = os.path.join(cwd.get(m.group(1), a.cwd), path)
            else:
                full = '?/' + path  # relative to a working directory the log does not show
            full = os.path.normpath(full)
            if any(full == d or full.startswith(d + '/') for d in allowed):
                continue
            if any(rd.match(full) for rd in random_dirs):
                continue
            by = program.get(m.group(1), '?')
            seen.setdefault(full, f'{call} {full} = {result}   [{by}]')
    for path in sorted(seen):
        print(seen[path])


main()
