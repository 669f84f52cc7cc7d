#!/usr/bin/env python3
"""Types `hov ` and Tab into an interactive shell on a pseudo-terminal, the way a user does,
and checks that the listing the shell shows holds every expected word.

Usage: complete_in_pty.py bash|zsh WORD...
bash starts as a fresh interactive shell (it reads /etc/bash.bashrc); zsh without startup
files, then compinit is run, as a user switches completion on. Every wait is bounded."""
import os
import pty
import re
import select
import sys
import time

SHELLS = {
    # Tab twice: the first finds the completion, the second lists the candidates.
    "bash": (["bash", "-i"], [], "\t\t"),
    "zsh": (["zsh", "-f", "-i"], ["autoload -U compinit && compinit -u"], "\t"),
}
PROMPT = "READY> "
ANSI = re.compile(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][A-Z0-9]|[=>])")


def read_until(fd, done, seconds):
    """Reads the terminal until done(text) holds or the time is up; returns what was read."""
    text = ""
    deadline = time.monotonic() + seconds
    while not done(text):
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        text += ANSI.sub("", chunk.decode("utf-8", "replace"))
    return text


def main():
    shell, words = sys.argv[1], sys.argv[2:]
    argv, setup, keys = SHELLS[shell]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    try:
        # Typed ahead: the terminal holds the lines until the shell reads them.
        # The prompt is typed in two quoted pieces, so that the terminal's echo of the line is not
        # taken for the prompt itself.
        for line in [f"PS1='{PROMPT[:4]}''{PROMPT[4:]}'"] + setup:
            os.write(fd, (line + "\n").encode())
            seen = read_until(fd, lambda t: t.count(PROMPT) >= 1, 20)
            if PROMPT not in seen:
                print(f"{shell}: no prompt after {line!r}; saw:\n{seen}")
                return 1
        os.write(fd, ("hov " + keys).encode())
        listing = read_until(fd, lambda t: all(re.search(rf"\b{w}\b", t) for w in words), 20)
        missing = [w for w in words if not re.search(rf"\b{w}\b", listing)]
        if missing:
            print(f"{shell}: the listing lacks {missing}; the terminal showed:\n{listing}")
            return 1
        print(f"{shell} listed: {' '.join(words)}")
        return 0
    finally:
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)


if __name__ == "__main__":
    sys.exit(main())
