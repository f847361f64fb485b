"""The static set's own faults: a GIF that a browser would read otherwise
than it was drawn, and manifest lines the build must refuse."""

import os
import pathlib
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "scripts" / "static_set"))

import draw  # noqa: E402
import gif  # noqa: E402


def png(width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def decoded(gif_bytes):
    """The GIF as ImageMagick reads it, RGBA."""
    with tempfile.NamedTemporaryFile(suffix=".gif") as f:
        f.write(gif_bytes)
        f.flush()
        return subprocess.run(["convert", f.name, "-depth", "8", "rgba:-"], check=True,
                              capture_output=True).stdout


class Gif(unittest.TestCase):
    # Sizes and colour counts that cross the code-size steps and the table's
    # 4096 entries, where an encoder goes wrong.
    CASES = [
        ("one pixel", 1, 1, 1),
        ("two colours", 3, 2, 2),
        ("code size steps", 16, 16, 4),
        ("table fills and clears", 300, 200, 255),
        ("wide band", 706, 46, 30),
    ]

    def test_reads_back_as_drawn(self):
        rnd = random.Random(7)
        for name, w, h, count in self.CASES:
            with self.subTest(name):
                colours = [bytes(rnd.randrange(256) for _ in range(3)) + b"\xff" for _ in range(count)]
                rgba = b"".join(rnd.choice(colours) for _ in range(w * h))
                self.assertEqual(decoded(gif.png_to_gif(png(w, h, rgba))), rgba)

    def test_clear_stays_clear_and_edges_are_laid_on_white(self):
        rgba = bytes([0, 0, 0, 0]) + bytes([0, 0, 255, 255]) + bytes([0, 0, 0, 128])
        out = decoded(gif.png_to_gif(png(3, 1, rgba)))
        self.assertEqual(out[3], 0)
        self.assertEqual(out[4:8], bytes([0, 0, 255, 255]))
        self.assertEqual(out[8:12], bytes([127, 127, 127, 255]))

    def test_many_colours_are_rounded_to_fit(self):
        rgba = b"".join(bytes([x, y, (x * y) & 255, 255]) for y in range(64) for x in range(64))
        out = decoded(gif.png_to_gif(png(64, 64, rgba)))
        worst = max(abs(a - b) for a, b in zip(out, rgba))
        self.assertLessEqual(worst, 16)


class Manifests(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp())
        (self.dir / "web" / "images").mkdir(parents=True)
        (self.dir / "web" / "images" / "Kept.gif").write_bytes(b"GIF89a")
        (self.dir / "web" / "style.css").write_text("")

    def read(self, *texts):
        paths = []
        for i, text in enumerate(texts):
            p = self.dir / f"m{i}.manifest"
            p.write_text(text, encoding="utf-8")
            paths.append(str(p))
        return draw.read_manifests(paths, str(self.dir / "web"))

    def test_refuses_what_the_build_could_not_serve(self):
        cases = [
            ("named twice in another case", ["picture images/a.gif 16x16 icon:first\n",
                                             "picture IMAGES/A.GIF 16x16 icon:last\n"], "named again"),
            ("hidden by a file of the web part", ["picture images/kept.GIF 16x16 blank\n"], "would hide"),
            ("leaves the web part", ["picture ../a.gif 16x16 blank\n"], "no address inside"),
            ("absolute address", ["picture /images/a.gif 16x16 blank\n"], "no address inside"),
            ("size without x", ["picture images/a.gif 16 blank\n"], "WIDTHxHEIGHT"),
            ("size out of bounds", ["picture images/a.gif 0x16 blank\n"], "out of bounds"),
            ("unknown kind", ["picture images/a.gif 16x16 icon:nosuchglyph\n"], "no kind"),
            ("format not written", ["picture images/a.tif 16x16 blank\n"], "no picture format"),
            ("script of no file", ["script sysadmin/x.js nosuch.js\n"], "does not exist"),
            ("alias of nothing", ["same a/image image\n"], "neither in web/ nor drawn"),
            ("unknown line", ["pictures images/a.gif 16x16 blank\n"], "a line starts with"),
            ("folder without the site's entry page", ["folder workplan\n"], "web/default.htm"),
            ("open quote", ['picture images/a.gif 39x20 button "查询\n'], "m0.manifest:1"),
        ]
        for name, texts, message in cases:
            with self.subTest(name):
                with self.assertRaises(draw.ManifestError) as e:
                    self.read(*texts)
                self.assertIn(message, str(e.exception))

    def test_reads_every_kind_of_line(self):
        (self.dir / "web" / "default.htm").write_text("<html></html>")
        pictures, links, folders = self.read(
            '# comment\npicture images/b_go.gif 39x20 button "查询"  # trailing\n'
            "style workplan/style.css style.css\nsame old/b_go.gif images/b_go.gif\nfolder workplan\n")
        self.assertEqual([(p.address, p.width, p.height, p.caption) for p in pictures],
                         [("images/b_go.gif", 39, 20, "查询")])
        self.assertEqual([a for a, _, _ in links], ["workplan/style.css", "old/b_go.gif"])
        self.assertEqual(folders, ["workplan"])


class Build(unittest.TestCase):
    def test_draws_links_and_writes_folder_pages(self):
        base = pathlib.Path(tempfile.mkdtemp())
        (base / "web").mkdir()
        (base / "web" / "style.css").write_text("body{}")
        (base / "web" / "default.htm").write_text(
            '<script>top.location.replace("login.asp?UrlFrom=default");</script>'
            '<a href="login.asp?UrlFrom=default" target="_top">进入登录页面</a>', encoding="utf-8")
        m = base / "a.manifest"
        m.write_text('picture images/b_go.gif 39x20 button "查询"\nstyle sub/dir/style.css style.css\n'
                     "same images/go.gif images/b_go.gif\nfolder sub/dir\n", encoding="utf-8")
        out = base / "static"
        self.assertEqual(subprocess.run([sys.executable, "-B", str(draw.__file__), "--out", str(out),
                                         "--web", str(base / "web"), str(m)]).returncode, 0)
        head = (out / "images/b_go.gif").read_bytes()[:10]
        self.assertEqual((head[:6], struct.unpack("<HH", head[6:10])), (b"GIF89a", (39, 20)))
        self.assertEqual((out / "sub/dir/style.css").read_text(), "body{}")
        self.assertEqual((out / "images/go.gif").read_bytes()[:6], b"GIF89a")
        entry = (out / "sub/dir/default.htm").read_text(encoding="utf-8")
        self.assertIn('top.location.replace("../../login.asp?UrlFrom=default")', entry)
        self.assertIn('href="../../login.asp?UrlFrom=default"', entry)


if __name__ == "__main__":
    unittest.main()
