#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
"""Renders the site the real movra writes in headless Chromium, driven through ChromeDriver by
the small WebDriver client below: every page loads with no console error, the links from the
index to an area and between an area's pages lead where they say, a description with markup,
an ampersand and CP437 box drawing shows as that text, and a screenshot of the index is kept.
Skips (exit 77) where no Chromium or ChromeDriver is installed (scripts/browser-deps.sh
installs Debian's chromium and chromium-driver).

    browser_test.py MOVRA SCREENSHOT.png

MOVRA_CHROMIUM and MOVRA_CHROMEDRIVER name the programs when they are not chromium and
chromedriver on PATH.
"""

import base64
import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from site_node import TRICKY_BOX_TEXT, SiteNode

SKIP = 77
TRICKY_TEXT = "<script>alert(1)</script> & more\n" + TRICKY_BOX_TEXT


class WebDriverError(Exception):
    pass


class Browser:
    """One ChromeDriver and one session of headless Chromium."""

    def __init__(self, chromium, chromedriver):
        self._profile = tempfile.TemporaryDirectory(prefix="movra-chromium-")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self._base = "http://127.0.0.1:%d" % port
        self._driver = subprocess.Popen([chromedriver, "--port=%d" % port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._session = None
        self._wait_ready()
        # The flags this machine's closed network needs; no sandbox only for root, whom
        # Chromium refuses to run without.
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--window-size=1024,900",
                "--user-data-dir=" + self._profile.name]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args},
            "goog:loggingPrefs": {"browser": "ALL"},
        }}}
        self._session = self._call("POST", "/session", caps)["sessionId"]

    def _wait_ready(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                if self._call("GET", "/status").get("ready"):
                    return
            except (OSError, WebDriverError):
                pass
            time.sleep(0.2)
        raise WebDriverError("ChromeDriver did not get ready")

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self._base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            raise WebDriverError("%s %s: %s" % (method, path, error.read().decode()))

    def session(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self._session, path), body)

    def go(self, url):
        self.session("POST", "/url", {"url": url})

    def url(self):
        return self.session("GET", "/url")

    def title(self):
        return self.session("GET", "/title")

    def find(self, css):
        found = self.session("POST", "/elements", {"using": "css selector", "value": css})
        return [next(iter(element.values())) for element in found]

    def text(self, element):
        return self.session("GET", "/element/%s/text" % element)

    def click(self, element):
        self.session("POST", "/element/%s/click" % element, {})

    def console_errors(self):
        """The console's messages of level SEVERE since the last call."""
        entries = self.session("POST", "/se/log", {"type": "browser"})
        return [entry["message"] for entry in entries if entry.get("level") == "SEVERE"]

    def screenshot(self, path):
        pathlib.Path(path).parent.mkdir(parents=True, exist_ok=True)
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.session("GET", "/screenshot")))

    def close(self):
        try:
            if self._session:
                self._call("DELETE", "/session/" + self._session)
        finally:
            self._driver.terminate()
            try:
                self._driver.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._driver.kill()
            self._profile.cleanup()


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL: " + what)


def program(variable, *names):
    if os.environ.get(variable):
        return os.environ[variable]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def check_site(browser, node, screenshot, checks):
    site = pathlib.Path(node.site)
    for page in node.pages():
        browser.go((site / page).as_uri())
        errors = browser.console_errors()
        checks.expect(not errors, "%s logs console errors: %s" % (page, errors))
        checks.expect(not browser.find("script"), "%s holds a script" % page)

    browser.go((site / "index.html").as_uri())
    checks.expect(browser.title() == "File areas", "the index's title is %r" % browser.title())
    browser.screenshot(screenshot)
    cells = [browser.text(e) for e in browser.find("table.areas td")]
    checks.expect("First & <best>" in cells, "the index shows ONE's description as text: %s"
                  % cells)

    links = browser.find("a[href='area-one.html']")
    checks.expect(len(links) == 1, "the index links ONE once")
    if links:
        browser.click(links[0])
        checks.expect(browser.url().endswith("/area-one.html"), "the link led to " + browser.url())
        checks.expect(browser.title() == "ONE", "ONE's page has the title %r" % browser.title())
        shown = [browser.text(e) for e in browser.find("td.desc")]
        checks.expect(shown == [TRICKY_TEXT], "the description shows as %r" % shown)
        counters = [browser.text(e) for e in browser.find("td.n.optional")]
        checks.expect(counters == ["7"], "the download counter shows as %r" % counters)

    browser.go((site / "area-many.html").as_uri())
    names = [browser.text(e) for e in browser.find("td.name")]
    checks.expect(names == ["F1.ZIP", "F2.ZIP"], "MANY's first page lists %s" % names)
    following = browser.find("a[rel='next']")
    checks.expect(bool(following), "MANY's first page links the next")
    if following:
        browser.click(following[0])
        names = [browser.text(e) for e in browser.find("td.name")]
        checks.expect(browser.url().endswith("/area-many.2.html") and
                      names == ["F3.ZIP", "F4.ZIP"], "the next page lists %s" % names)
        back = browser.find("nav.site a[href='index.html']")
        if back:
            browser.click(back[0])
        checks.expect(browser.url().endswith("/index.html"), "the navigation leads to the index")
    checks.expect(not browser.console_errors(), "console errors while following the links")


def main():
    movra, screenshot = sys.argv[1], sys.argv[2]
    chromium = program("MOVRA_CHROMIUM", "chromium", "chromium-browser")
    chromedriver = program("MOVRA_CHROMEDRIVER", "chromedriver")
    if not chromium or not chromedriver:
        print("No Chromium with ChromeDriver (chromium, chromium-driver) is installed: the site "
              "is not tried in a browser")
        return SKIP
    node = SiteNode(movra).write()
    checks = Checks()
    try:
        browser = Browser(chromium, chromedriver)
        try:
            check_site(browser, node, screenshot, checks)
        finally:
            browser.close()
    finally:
        node.close()
    if not checks.failures:
        print("the site renders in %s; the index is in %s" % (chromium, screenshot))
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
