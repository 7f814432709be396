# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
"""A small node whose file areas the real movra binary writes as an HTML site and a JSON list,
for the checks that read them with tools of their own: a browser, an HTML5 parser, Python's
json module."""

import os
import subprocess
import tempfile

# A description with markup, an ampersand and CP437 box drawing, as FILE_ID.DIZ texts have:
# every list must show it as text.
TRICKY_FIRST_LINE = b"<script>alert(1)</script> & more"
TRICKY_BOX_LINE = b"\xda\xc4\xc4\xbf box \xb3"
TRICKY_BOX_TEXT = "\u250c\u2500\u2500\u2510 box \u2502"

CONFIG = """address 2:5020/1
Link 2:5020/2
logFileDir $configDir/log
fileAreaBaseDir $configDir/files
passFileAreaDir $configDir/pass
inboundDir $configDir/in
htmlFilesPerPage 2
downloadCounter yes
FileArea ONE $configDir/files/one -d "First & <best>"
FileArea MANY $configDir/files/many -d "Five files, three pages"
FileArea EMPTY $configDir/files/empty
BbsArea "UP/LOADS" $configDir/bbs/up
"""


class SiteNode:
    """The node in a temporary directory; `write()` runs movra and gives the paths."""

    def __init__(self, movra):
        self.movra = movra
        self._dir = tempfile.TemporaryDirectory(prefix="movra-site-")
        self.root = self._dir.name
        self.site = os.path.join(self.root, "site")
        self.json = os.path.join(self.root, "list.json")
        for sub in ("log", "files/one", "files/many", "files/empty", "bbs/up", "pass", "in"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        self._write("movra.conf", CONFIG.encode())
        self._write("files/one/A.ZIP", b"12345")
        self._write("files/one/files.bbs",
                    b"A.ZIP        [07] " + TRICKY_FIRST_LINE + b"\n             " +
                    TRICKY_BOX_LINE + b"\n")
        for name in ("F1.ZIP", "F2.ZIP", "F3.ZIP", "F4.ZIP", "F5.ZIP"):
            self._write("files/many/" + name, name.encode() * 10)
        # What JSON must escape.
        self._write("files/many/files.bbs", b'F1.ZIP       Say "hi" \\ there\n')
        self._write("bbs/up/U.ZIP", b"uu")

    def _write(self, relative, data):
        with open(os.path.join(self.root, relative), "wb") as out:
            out.write(data)

    def write(self):
        env = dict(os.environ, CORVANE_CONFIG=os.path.join(self.root, "movra.conf"))
        run = subprocess.run([self.movra, "-q", "filelist", "--html", self.site, "--json", self.json],
                             env=env, capture_output=True, timeout=120)
        if run.returncode != 0:
            raise RuntimeError("movra filelist ended %d: %s" % (run.returncode, run.stderr.decode()))
        return self

    def pages(self):
        """The site's HTML pages, by file name."""
        return sorted(name for name in os.listdir(self.site) if name.endswith(".html"))

    def close(self):
        self._dir.cleanup()
