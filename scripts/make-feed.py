#!/usr/bin/env python3
"""Writes the version feed of a release, ready to be uploaded as one folder.

    python3 scripts/make-feed.py --version 1.0.2.0 --notes "修复了若干问题" \\
        --base-url https://downloads.example.org/lanzhou \\
        --program build/release/src/lanzhou-toolbox \\
        [--kavrin Kavrin1.zip --kavrin-version 2.3.0] \\
        [--zeldor Zeldor1.zip Zeldor2.zip --zeldor-version 4.5.6] \\
        --out public

Upload the contents of --out so that they are served at --base-url. Build the program with
-DLZ_FEED_URL=<base-url>/feed.html (printed at the end); a running copy then finds the
release at its next start. The folder holds:

  feed.html              the feed the program reads: version, notes, the download pages of
                         the program and of the sibling tools, and the SHA-256 of every file
  get=<name>.html        one download page per file, naming the file's https address (with
                         --pages-url, serve them at <pages-url><name>.html yourself)
  <name>-<version>[.zip] the files themselves

The program and the updater refuse any download whose digest differs from the one published
here, so the files must be uploaded exactly as they were when this script read them.

Standard library only.
"""
import argparse
import hashlib
import html
import pathlib
import re
import shutil
import sys
import urllib.parse

# Unchanged by ECMAScript escape(); everything else is written %XX or %uXXXX, which the
# program reads back with unescape().
ESCAPE_SAFE = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@*_+-./")
# The program cuts a link's target between this text and the closing quote of the address.
DEFAULT_REDIRECT = "https://link.example.com/?target="


def js_escape(text):
    out = []
    for char in text:
        code = ord(char)
        if char in ESCAPE_SAFE:
            out.append(char)
        elif code < 0x100:
            out.append("%%%02X" % code)
        elif code < 0x10000:
            out.append("%%u%04X" % code)
        else:  # a character beyond the basic plane: its two UTF-16 units
            code -= 0x10000
            out.append("%%u%04X%%u%04X" % (0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)))
    return "".join(out)


def escaped_link(redirect, target):
    """A redirect link as the feed writes it inside its script data: quotes and slashes
    escaped with a backslash, the target escaped as by escape()."""
    return '<a href=\\"%s%s\\" class=\\"link\\">%s<\\/a>' % (redirect, js_escape(target), "下载")


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def fail(message):
    print("make-feed: " + message, file=sys.stderr)
    sys.exit(2)


def check_version(name, text):
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", text):
        fail("%s must be numbers separated by dots, not %r" % (name, text))


def check_https(name, url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme != "https" or not parts.netloc or re.search(r'[\s"\\<>]', url):
        fail("%s must be an https address without blanks or quotes, not %r" % (name, url))


def main():
    parser = argparse.ArgumentParser(description="Write the version feed of a release.")
    parser.add_argument("--version", required=True, help="the release's version, e.g. 1.0.2.0")
    parser.add_argument("--notes", default="", help="release notes shown in the update question (one line)")
    parser.add_argument("--base-url", required=True, help="https address where --out will be served")
    parser.add_argument("--program", required=True, type=pathlib.Path, help="the new program executable")
    parser.add_argument("--kavrin", type=pathlib.Path, help="the music tool's archive (one group)")
    parser.add_argument("--kavrin-version")
    parser.add_argument("--zeldor", type=pathlib.Path, nargs=2, metavar="ZIP", help="the format tool's two archives")
    parser.add_argument("--zeldor-version")
    parser.add_argument("--pages-url", help="address prefix of the download pages, ending in '='"
                        " (default: <base-url>/get=)")
    parser.add_argument("--redirect", default=DEFAULT_REDIRECT, help="redirect link around each page address;"
                        " the program reads only its target, which follows 'com/?target='")
    parser.add_argument("--out", required=True, type=pathlib.Path, help="folder to write (created)")
    args = parser.parse_args()

    check_version("--version", args.version)
    base = args.base_url.rstrip("/")
    check_https("--base-url", base)
    pages = args.pages_url or base + "/get="
    check_https("--pages-url", pages)
    # The program takes everything up to the first "=" of the program page's address as the
    # prefix of the sibling tools' pages.
    if not pages.endswith("=") or pages.count("=") != 1:
        fail("--pages-url must end in '=' and hold no other '=': %r" % pages)
    if not args.redirect.endswith("com/?target="):
        fail("--redirect must end in 'com/?target=': %r" % args.redirect)
    notes = args.notes
    if re.search(r'["\\<>\r\n]', notes) or "】号" in notes:
        fail("--notes must be one line without quotes, backslashes, '<', '>' or '】号'")
    for tool in ("kavrin", "zeldor"):
        if (getattr(args, tool) is None) != (getattr(args, tool + "_version") is None):
            fail("--%s and --%s-version go together" % (tool, tool))
    if args.kavrin_version:
        check_version("--kavrin-version", args.kavrin_version)
    if args.zeldor_version:
        check_version("--zeldor-version", args.zeldor_version)

    out = args.out
    out.mkdir(parents=True, exist_ok=True)
    published = []  # (digest name, source file, file name on the server)
    published.append(("program", args.program, "program-%s" % args.version))
    if args.kavrin:
        published.append(("Kavrin1", args.kavrin, "Kavrin1-%s.zip" % args.kavrin_version))
    if args.zeldor:
        for k, archive in enumerate(args.zeldor, start=1):
            published.append(("Zeldor%d" % k, archive, "Zeldor%d-%s.zip" % (k, args.zeldor_version)))

    def page(name):
        return "%s.html" % name

    digests = []
    for name, source, served in published:
        if not source.is_file():
            fail("no such file: %s" % source)
        shutil.copyfile(source, out / served)
        digests.append("%s=%s" % (name, sha256_of(out / served)))
        address = "%s/%s" % (base, urllib.parse.quote(served))
        # The program takes the first address beginning with "https" up to the next quote.
        (out / ("get=" + page(name))).write_text(
            '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>%s</title></head>\n'
            '<body><a href="%s">%s</a></body></html>\n' % (html.escape(served), address, html.escape(served)),
            encoding="utf-8")

    segments = ["箱【%s!%s】号【%s】号" % (args.version, escaped_link(args.redirect, pages + page("program")), notes)]
    if args.kavrin:
        segments.append("音【%s】音" % escaped_link(args.redirect, page("Kavrin1") + "-" + args.kavrin_version))
    if args.zeldor:
        segments.append("格【%s】格" % escaped_link(args.redirect, page("Zeldor1")))
        segments.append("式【%s】式" % escaped_link(args.redirect, page("Zeldor2") + "-" + args.zeldor_version))
    segments.append("验【%s】验" % "!".join(digests))
    feed = ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>version feed</title></head>\n'
            '<body><script>window.feed = "%s";</script></body></html>\n' % " ".join(segments))
    (out / "feed.html").write_text(feed, encoding="utf-8")

    print("feed written to %s" % (out / "feed.html"))
    print("build with: -DLZ_FEED_URL=%s/feed.html" % base)
    return 0


if __name__ == "__main__":
    sys.exit(main())
