#!/usr/bin/env python3
"""The paths an strace log (strace -f -y) shows a program changing: created, opened for writing,
removed, renamed, linked or truncated. Prints one line per path outside the places allowed.

  audit_paths.py LOG [--cwd DIR] [--allow DIR]... [--allow-random-in DIR]...

--cwd is the working directory for a relative path whose call names none; --allow DIR lets the
tree below DIR alone; --allow-random-in DIR lets alone the directories in DIR made with a random
name (mktemp, mkdtemp: six characters after '.', '-' or '_' end the name), and what is below them.
"""
import argparse
import os
import re

CALLS = ('unlink', 'unlinkat', 'rename', 'renameat', 'renameat2', 'rmdir', 'mkdir', 'mkdirat',
         'creat', 'link', 'linkat', 'symlink', 'symlinkat', 'truncate', 'open', 'openat')
call_re = re.compile(r'^(\d+)\s+(' + '|'.join(CALLS) + r')\((.*)$')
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
    random_dirs = [re.compile('^' + re.escape(os.path.normpath(d)) + r'/[^/]*[._-][A-Za-z0-9]{6}(/|$)')
                   for d in a.allow_random_in]
    seen = {}
    for line in open(a.log, errors='replace'):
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
            elif a.cwd:
                full = os.path.join(a.cwd, path)
            else:
                full = '?/' + path  # relative to a working directory the log does not show
            full = os.path.normpath(full)
            if any(full == d or full.startswith(d + '/') for d in allowed):
                continue
            if any(rd.match(full) for rd in random_dirs):
                continue
            seen.setdefault(full, f'{call} {full} = {result}')
    for path in sorted(seen):
        print(seen[path])


main()
