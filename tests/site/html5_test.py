#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
"""Parses every page of the site the real movra writes with html5lib's strict parser, which
stops at the first parse error the HTML5 standard names; skips (exit 77) where html5lib is not
installed (scripts/browser-deps.sh installs python3-html5lib).

    html5_test.py MOVRA
"""

import os
import sys

from site_node import SiteNode

SKIP = 77


def main():
    try:
        import html5lib
    except ImportError:
        print("html5lib is not installed (python3-html5lib): the pages are not validated")
        return SKIP
    node = SiteNode(sys.argv[1]).write()
    failures = 0
    try:
        pages = node.pages()
        if len(pages) < 5:
            print("FAIL: the site has only %s" % pages)
            return 1
        for page in pages:
            with open(os.path.join(node.site, page), "rb") as f:
                data = f.read()
            parser = html5lib.HTMLParser(strict=True)
            try:
                parser.parse(data, transport_encoding="utf-8")
            except html5lib.html5parser.ParseError as error:
                print("FAIL: %s: %s" % (page, error))
                failures += 1
        # The parser must refuse what a broken page would hold, or it proves nothing.
        try:
            html5lib.HTMLParser(strict=True).parse(b"<!DOCTYPE html><title>x</title><p>a</b>")
            print("FAIL: the strict parser takes a broken page")
            failures += 1
        except html5lib.html5parser.ParseError:
            pass
    finally:
        node.close()
    if not failures:
        print("%d pages parsed without an error" % len(pages))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
