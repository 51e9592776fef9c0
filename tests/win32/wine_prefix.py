"""A fresh 64-bit Wine prefix under /tmp for running the Windows programs: Wine's null display
driver (windows exist without an X server) and no debugger waiting on a crash. One place for
it: the end-to-end runs and the benchmarks import Prefix, scripts/test-win32 runs

    python3 tests/win32/wine_prefix.py init PATH

to prepare PATH as one.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

WINE_TIMEOUT = 180  # seconds for one program; the whole demo installs in a few


class WineFailed(Exception):
    pass


def wine_environment(path):
    # No menu entries or desktop files for the links a setup makes: they would land in the
    # Linux home folder.
    env = dict(os.environ, WINEPREFIX=str(path), WINEARCH="win64",
               WINEDEBUG=os.environ.get("WINEDEBUG", "-all"),
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


class Prefix:
    """A prepared prefix (a new temporary folder unless a path is given), removed by remove();
    with prepare=False, one that was prepared before (and is someone else's to remove)."""

    def __init__(self, path=None, prepare=True):
        self.path = Path(path) if path else Path(tempfile.mkdtemp(prefix="kova-wine."))
        self.env = wine_environment(self.path)
        if not prepare:
            return
        self.wine(["wineboot", "--init"], timeout=300)
        self.keep_folders_inside()
        self.wine(["wine", "reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics",
                   "/d", "null", "/f"])
        # A crashing program ends with its exit code instead of waiting in Wine's debugger.
        for view in ("", "Wow6432Node\\"):
            self.wine(["wine", "reg", "add",
                       f"HKLM\\Software\\{view}Microsoft\\Windows NT\\CurrentVersion\\AeDebug",
                       "/v", "Debugger", "/d", "", "/f"])
        self.settle()

    def keep_folders_inside(self):
        """Wine links the user's Desktop, Documents, ... to the Linux home folder: a program
        writing there (a portable copy on the desktop, a shortcut) would leave the prefix.
        Folders of the prefix's own stand in."""
        for link in (self.path / "drive_c" / "users").glob("*/*"):
            if link.is_symlink():
                link.unlink()
                link.mkdir()

    def wine(self, command, timeout=WINE_TIMEOUT, check_exit=True, env=None):
        """Runs a command in the prefix; returns its exit code."""
        try:
            result = subprocess.run([str(c) for c in command], env=env or self.env,
                                    timeout=timeout, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        except subprocess.TimeoutExpired:
            self.kill()
            raise WineFailed(f"timed out after {timeout} s: {' '.join(map(str, command))}")
        if check_exit and result.returncode != 0:
            raise WineFailed(f"exit {result.returncode}: {' '.join(map(str, command))}\n"
                             + result.stderr.decode(errors="replace")[-2000:])
        return result.returncode

    def settle(self):
        """Waits for every process of the prefix; the registry files are written then."""
        self.wine(["wineserver", "-w"], timeout=120)

    def kill(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False)

    def remove(self):
        self.kill()
        shutil.rmtree(self.path, ignore_errors=True)

    def drive_c(self):
        return self.path / "drive_c"

    @staticmethod
    def windows_path(path):
        """A Linux path as the prefix's programs name it (drive Z:)."""
        return "Z:" + str(path).replace("/", "\\")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "init":
        sys.exit("usage: wine_prefix.py init PATH")
    try:
        Prefix(sys.argv[2])
    except WineFailed as error:
        sys.exit(f"wine_prefix: {error}")
