#!/usr/bin/env python3
"""Draws the static set: every picture the manifests name, as SVG rendered
by librsvg and written as GIF (or the name's own format) by ImageMagick;
the scripts and style sheets that pages load from other folders, as links
to the web part's own files; and a default.htm in each page folder.

    draw.py --out DIR --web WEBDIR MANIFEST...
    draw.py --check --web WEBDIR MANIFEST...   (reads the manifests only)

The build runs it (scripts/static_set/CMakeLists.txt); the server serves
DIR after the web part.
"""

import argparse
import concurrent.futures
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile

import gif
import glyphs

FORMATS = {".gif", ".jpg", ".jpeg", ".png", ".bmp", ".ico"}


class ManifestError(Exception):
    pass


class Picture:
    def __init__(self, address, width, height, kind, caption, where):
        self.address, self.width, self.height = address, width, height
        self.kind, self.caption, self.where = kind, caption, where


def parse_size(text, where):
    try:
        w, h = (int(p) for p in text.lower().split("x"))
    except ValueError:
        raise ManifestError(f"{where}: the size must be WIDTHxHEIGHT, not {text!r}")
    if not (0 < w <= 2000 and 0 < h <= 2000):
        raise ManifestError(f"{where}: the size {text} is out of bounds")
    return w, h


def check_address(address, where):
    parts = address.split("/")
    if address.startswith("/") or "\\" in address or any(p in ("", ".", "..") for p in parts):
        raise ManifestError(f"{where}: {address!r} is no address inside the web part")


def find_caseless(root, address):
    """The file or folder of the address under root, in any letter case, as
    the server finds it; None when there is none."""
    here = pathlib.Path(root)
    for part in address.split("/"):
        if (here / part).exists():
            here = here / part
            continue
        if not here.is_dir():
            return None
        match = [p for p in here.iterdir() if p.name.lower() == part.lower()]
        if not match:
            return None
        here = min(match)
    return here


def read_manifests(paths, web):
    """Every entry of the manifests, checked: each name once, in any letter
    case (the server finds them so), and none that a file of web/ hides."""
    pictures, links, folders = [], [], []
    taken = {}

    def claim(address, where):
        key = address.lower()
        if key in taken:
            raise ManifestError(f"{where}: {address} is named again (first at {taken[key]})")
        taken[key] = where
        hidden = find_caseless(web, address)
        if hidden is not None and hidden.is_file():
            raise ManifestError(f"{where}: web/{address} exists and would hide this one")

    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                where = f"{os.path.basename(path)}:{number}"
                try:
                    words = shlex.split(line, comments=True)
                except ValueError as e:
                    raise ManifestError(f"{where}: {e}")
                if not words:
                    continue
                what, rest = words[0], words[1:]
                if what == "picture":
                    if len(rest) not in (3, 4):
                        raise ManifestError(f"{where}: picture ADDRESS WxH KIND [\"CAPTION\"]")
                    address, size, kind = rest[:3]
                    check_address(address, where)
                    if pathlib.PurePosixPath(address).suffix.lower() not in FORMATS:
                        raise ManifestError(f"{where}: {address} is no picture format we write")
                    w, h = parse_size(size, where)
                    caption = rest[3] if len(rest) == 4 else ""
                    if not glyphs.knows(kind):
                        raise ManifestError(f"{where}: no kind {kind!r} (see glyphs.py)")
                    claim(address, where)
                    pictures.append(Picture(address, w, h, kind, caption, where))
                elif what in ("script", "style", "same"):
                    if len(rest) != 2:
                        raise ManifestError(f"{where}: {what} ADDRESS FILE-OF-THE-WEB-PART")
                    address, source = rest
                    check_address(address, where)
                    check_address(source, where)
                    drawn = source.lower() in taken or any(
                        k.startswith(source.lower() + "/") for k in taken)
                    if what == "same":
                        if find_caseless(web, source) is None and not drawn:
                            raise ManifestError(f"{where}: {source} is neither in web/ nor drawn"
                                                " (a drawn one is named before it)")
                    elif not (pathlib.Path(web) / source).is_file():
                        raise ManifestError(f"{where}: web/{source} does not exist")
                    claim(address, where)
                    links.append((address, source, where))
                elif what == "folder":
                    if len(rest) != 1:
                        raise ManifestError(f"{where}: folder NAME")
                    check_address(rest[0], where)
                    if not (pathlib.Path(web) / "default.htm").is_file():
                        raise ManifestError(f"{where}: a folder's entry page is made from web/default.htm,"
                                            " which does not exist")
                    claim(rest[0] + "/default.htm", where)
                    folders.append(rest[0])
                else:
                    raise ManifestError(f"{where}: a line starts with picture, script, style,"
                                        f" same or folder, not {what!r}")
    return pictures, links, folders




def render(pictures, out):
    """SVG to PNG by rsvg-convert, several at once; PNG to GIF here, the
    other formats by ImageMagick."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="static-set-"))
    try:
        jobs = []
        for i, p in enumerate(pictures):
            svg = work / f"{i:05d}.svg"
            svg.write_text(glyphs.draw(p.kind, p.width, p.height, p.caption), encoding="utf-8")
            jobs.append((svg, work / f"{i:05d}.png", p))

        def rasterise(job):
            svg, png, p = job
            r = subprocess.run(["rsvg-convert", "-w", str(p.width), "-h", str(p.height),
                                "-o", str(png), str(svg)], capture_output=True, text=True)
            if r.returncode != 0:
                raise ManifestError(f"{p.where}: rsvg-convert failed: {r.stderr.strip()}")

        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            list(pool.map(rasterise, jobs))

        for svg, png, p in jobs:
            target = out / p.address
            target.parent.mkdir(parents=True, exist_ok=True)
            ext = target.suffix.lower()
            if ext == ".gif":
                target.write_bytes(gif.png_to_gif(png.read_bytes()))
                check_size(target, p)
            elif ext == ".png":
                shutil.move(str(png), target)
            else:
                convert(png, target)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def convert(png, target):
    """The formats other than GIF and PNG, few in the set, by ImageMagick."""
    options = []
    if target.suffix.lower() in (".jpg", ".jpeg", ".bmp"):
        # No transparency in these formats: the page's white shows through.
        options = ["-background", "white", "-alpha", "remove", "-alpha", "off"]
    r = subprocess.run(["convert", str(png), *options, str(target)], capture_output=True, text=True)
    if r.returncode != 0:
        raise ManifestError(f"ImageMagick failed on {target.name}: {r.stderr.strip()}")


def check_size(path, p):
    """The written GIF has the manifest's size (its screen size is in its
    header)."""
    head = path.read_bytes()[:10]
    w, h = int.from_bytes(head[6:8], "little"), int.from_bytes(head[8:10], "little")
    if head[:3] != b"GIF" or (w, h) != (p.width, p.height):
        raise ManifestError(f"{p.where}: {p.address} came out {w}x{h}, not {p.width}x{p.height}")


def build(out, web, pictures, links, folders):
    out = pathlib.Path(out).resolve()
    fresh = out.with_name(out.name + ".new")
    shutil.rmtree(fresh, ignore_errors=True)
    fresh.mkdir(parents=True)
    render(pictures, fresh)
    # A folder's entry page is the site's own, its addresses one folder up
    # for each level: it sends the top window to the login form.
    entry = (pathlib.Path(web) / "default.htm").read_text(encoding="utf-8")
    for folder in folders:
        target = fresh / folder / "default.htm"
        target.parent.mkdir(parents=True, exist_ok=True)
        up = "../" * (folder.count("/") + 1)
        target.write_text(entry.replace('"login.asp', '"' + up + 'login.asp'), encoding="utf-8")
    web = pathlib.Path(web).resolve()
    for address, source, _ in links:
        target = fresh / address
        target.parent.mkdir(parents=True, exist_ok=True)
        # A link, so an edit of the web part's file is served at once; a
        # drawn one is linked within the set, which moves as a whole.
        if (fresh / source).exists():
            target.symlink_to(os.path.relpath(fresh / source, target.parent))
        else:
            target.symlink_to(find_caseless(web, source).resolve())
    old = out.with_name(out.name + ".old")
    shutil.rmtree(old, ignore_errors=True)
    if out.exists():
        out.rename(old)
    fresh.rename(out)
    shutil.rmtree(old, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--web", required=True)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("manifests", nargs="+")
    args = ap.parse_args()
    try:
        pictures, links, folders = read_manifests(sorted(args.manifests), args.web)
        if not args.check:
            if not args.out:
                raise ManifestError("--out is needed to draw")
            build(args.out, args.web, pictures, links, folders)
    except ManifestError as e:
        print(f"static set: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
