"""PNG (as rsvg-convert writes it: 8-bit RGBA) to GIF, in Python: Debian's
ImageMagick 6 takes a fifth of a second per GIF, which for the whole set
is most of a build's minute."""

import struct
import zlib


def read_png(data):
    """Width, height and the RGBA bytes of an 8-bit, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, chunks, head = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = head
    channels = {6: 4, 2: 3}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("only 8-bit RGB(A) PNGs without interlacing are read")
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    out = bytearray()
    prior = bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        kind = raw[base]
        row = bytearray(raw[base + 1:base + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                row[i] = (row[i] + prior[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + prior[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = prior[i]
                c = prior[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        prior = row
    if channels == 3:
        rgba = bytearray()
        for i in range(0, len(out), 3):
            rgba += out[i:i + 3] + b"\xff"
        out = rgba
    return width, height, bytes(out)


def _pixels(rgba):
    """Each pixel as an RGB tuple, or None where it is clear; half-covered
    edge pixels are laid on white."""
    px = []
    for i in range(0, len(rgba), 4):
        r, g, b, a = rgba[i:i + 4]
        if a < 90:
            px.append(None)
        elif a == 255:
            px.append((r, g, b))
        else:
            px.append(tuple((c * a + 255 * (255 - a)) // 255 for c in (r, g, b)))
    return px


def _palette(px):
    """At most 255 colours (one index is kept for clear): colours are
    rounded to fewer bits until they fit."""
    for bits in range(8, 0, -1):
        drop = 8 - bits

        def snap(c, drop=drop):
            if c is None or drop == 0:
                return c
            half = 1 << (drop - 1)
            return tuple(min(255, ((v + half) >> drop) << drop) for v in c)

        snapped = [snap(c) for c in px]
        colours = sorted({c for c in snapped if c is not None})
        if len(colours) <= 255:
            return snapped, colours
    raise AssertionError("one bit per channel always fits")


def _lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    size, next_code = min_size + 1, end + 1
    bits = bitcount = 0
    out = bytearray()

    def emit(code):
        nonlocal bits, bitcount
        bits |= code << bitcount
        bitcount += size
        while bitcount >= 8:
            out.append(bits & 255)
            bits >>= 8
            bitcount -= 8

    emit(clear)
    word = b""
    for index in indices:
        grown = word + bytes([index])
        if grown in table:
            word = grown
            continue
        emit(table[word])
        if next_code < 4096:
            table[grown] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            size, next_code = min_size + 1, end + 1
        word = bytes([index])
    if word:
        emit(table[word])
    emit(end)
    if bitcount:
        out.append(bits & 255)
    return bytes(out)


def png_to_gif(data):
    width, height, rgba = read_png(data)
    snapped, colours = _palette(_pixels(rgba))
    clear_index = len(colours)
    size = max(2, (clear_index).bit_length())
    index_of = {c: i for i, c in enumerate(colours)}
    indices = [clear_index if c is None else index_of[c] for c in snapped]
    table = b"".join(bytes(c) for c in colours) + b"\xff\xff\xff"
    table += b"\x00" * (3 * (1 << size) - len(table))
    has_clear = clear_index in indices
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | (size - 1), 0, 0)
    out += table
    if has_clear:
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 1, 0, clear_index, 0)
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
    data = _lzw(indices, size)
    out.append(size)
    for at in range(0, len(data), 255):
        block = data[at:at + 255]
        out.append(len(block))
        out += block
    out += b"\x00;"
    return bytes(out)
