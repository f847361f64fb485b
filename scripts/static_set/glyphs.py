"""The drawings of the static set, as SVG. A manifest line names a kind:

    blank                 clear
    fill:RRGGBB           one colour
    band:RRGGBB[:fade]    a background band, light at the top (fade: its right end
                          fades into the colour, for a ground of that colour)
    underline:RRGGBB      clear, with a line along the bottom (a tab's strip)
    rule:RRGGBB           a line across the middle
    wait                  the bar of the wait pages
    button[:GLYPH][:over] a raised button with the caption (and a glyph)
    badge:RRGGBB          the caption in a coloured pill
    label:RRGGBB          the caption alone, in the colour
    icon:GLYPH[:dim]      a glyph filling the picture (dim: greyed, nothing waiting)
    tile:GLYPH[:RRGGBB]   a glyph on a rounded tile (menu icons)
    tool:GLYPH            an editor toolbar button
    tree:PIECE            a piece of the folder trees, or a glyph on a tree row
    face:N                a person's picture to choose
    smiley:N              an emoticon
    portrait              an empty photo frame, with the caption
    placeholder:GLYPH     a dashed frame with a faded glyph and the caption
    heading[:RRGGBB]      a heading's background (the text is the page's)
    tab:on|off|right      tab pieces
    banner[:RRGGBB]       a wide picture with the caption on a gradient
    chinamap              the map of the postcode look-up, drawn from its areas

Glyphs are drawn on a 16 by 16 grid and scaled. A new one is a function
here and a line in GLYPHS.
"""

import math
from xml.sax.saxutils import escape

FONT = "WenQuanYi Zen Hei"

BLUE, DARK, SKY, PALE = "#2f6db5", "#1f3f66", "#8fb6e3", "#e3edf8"
YELLOW, ORANGE, RED, GREEN = "#f2c14e", "#e8892b", "#d2423b", "#3f9a4a"
GREY, INK, PAPER, WHITE = "#8a94a3", "#33404f", "#fffdf6", "#ffffff"


def _line(d, colour=DARK, width=1.0, extra=""):
    cap = "" if "stroke-linecap" in extra else ' stroke-linecap="round"'
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}"'
            f'{cap} stroke-linejoin="round" {extra}/>')


def _shape(d, fill, stroke=DARK, width=1.0):
    return f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round"/>'


def _text(x, y, size, text, colour=INK, weight="normal", anchor="middle", style="normal"):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}"'
            f' font-style="{style}" text-anchor="{anchor}" fill="{colour}">{escape(text)}</text>')


# ---- glyphs, on a 16 by 16 grid ----

def g_envelope(extra=""):
    return (_shape("M1.5 4.5h13v8h-13z", WHITE) + _line("M1.5 4.5l6.5 5 6.5-5") + extra)


def g_mail():
    return g_envelope()


def g_mailopen():
    return (_shape("M1.5 7.5l6.5-5 6.5 5v6h-13z", WHITE) + _shape("M3.5 6v-2h9v2", PAPER, GREY)
            + _line("M1.5 7.5l6.5 4.5 6.5-4.5"))


def g_newmail():
    return g_envelope('<circle cx="13" cy="4" r="2.6" fill="%s" stroke="%s"/>' % (RED, WHITE))


def g_mailout():
    return g_envelope(_shape("M9.5 11.5h3v-2l3 3-3 3v-2h-3z", GREEN, DARK, 0.8))


def g_mailin():
    return g_envelope(_shape("M12 8.5v3h-2l3 3 3-3h-2v-3z", BLUE, DARK, 0.8))


def g_page(lines=True, fill=PAPER):
    out = _shape("M3.5 1.5h6l3 3v10h-9z", fill) + _line("M9.5 1.5v3h3")
    if lines:
        out += _line("M5.5 7h5M5.5 9h5M5.5 11h4", GREY, 0.8)
    return out


def g_doc():
    return g_page()


def g_docs():
    return _shape("M5.5 0.5h6l3 3v9h-9z", PALE, GREY) + '<g transform="translate(-2 1.5)">' + g_page() + "</g>"


def g_pencil(x=0.0, y=0.0, colour=ORANGE):
    return (f'<g transform="translate({x} {y})">'
            + _shape("M12.5 2.5l2 2-8 8-3 1 1-3z", colour) + _line("M4.5 10.5l2 2") + "</g>")


def g_edit():
    return g_page(False) + g_pencil(0.5, 0.5)


def g_draft():
    return g_page() + g_pencil(1, 1, YELLOW)


def g_write():
    return g_pencil(-1, 1)


def g_folder():
    return (_shape("M1.5 3.5h5l1.5 1.5h6.5v8.5h-13z", YELLOW)
            + _line("M1.5 6.5h13", "#c99a2e", 0.8))


def g_folderopen():
    return (_shape("M1.5 3.5h5l1.5 1.5h5.5v2", YELLOW)
            + _shape("M1.5 13.5v-10M1.5 13.5l2.5-6.5h11.5l-2.5 6.5z", "#f7d67a"))


def g_user(cx=8.0, colour=BLUE, scale=1.0):
    s = scale
    return (f'<g transform="translate({cx} 0) scale({s}) translate(-8 0)">'
            + f'<circle cx="8" cy="5" r="3" fill="#f3d2b3" stroke="{DARK}"/>'
            + _shape("M2.5 14.5c0-4 2.5-5.5 5.5-5.5s5.5 1.5 5.5 5.5z", colour) + "</g>")


def g_users():
    return g_user(10.5, SKY, 0.85) + g_user(6, BLUE, 0.95)


def g_key():
    return (f'<circle cx="5" cy="10" r="3.2" fill="{YELLOW}" stroke="{DARK}"/>'
            + f'<circle cx="5" cy="10" r="1" fill="{WHITE}"/>'
            + _line("M7.5 7.5l6-6M11 4l1.8 1.8M12.6 2.4l1.6 1.6", DARK, 1.3))


def g_lock():
    return (_line("M5 7.5v-2.5a3 3 0 0 1 6 0v2.5", DARK, 1.3)
            + _shape("M3.5 7.5h9v7h-9z", YELLOW) + _line("M8 10v2", DARK, 1.3))


def g_calendar():
    cells = "".join(f'<rect x="{x}" y="{y}" width="2" height="1.6" fill="{SKY}"/>'
                    for y in (7, 9.5, 12) for x in (3.5, 7, 10.5))
    return (_shape("M1.5 3.5h13v11h-13z", WHITE) + _shape("M1.5 3.5h13v2.5h-13z", RED)
            + _line("M4.5 1.5v3M11.5 1.5v3", DARK, 1.3) + cells)


def g_clock():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{WHITE}" stroke="{DARK}"/>'
            + _line("M8 4v4l3 2", DARK, 1.3))


def g_tick(colour=GREEN):
    return _line("M2.5 8.5l3.5 3.5 7.5-8", colour, 2.2)


def g_check():
    return g_tick()


def g_cross(colour=RED):
    return _line("M3.5 3.5l9 9M12.5 3.5l-9 9", colour, 2.2)


def g_yes():
    return f'<circle cx="8" cy="8" r="6.5" fill="{GREEN}" stroke="{DARK}"/>' + _line(
        "M4.5 8.5l2.5 2.5 4.5-5", WHITE, 1.8)


def g_no():
    return f'<circle cx="8" cy="8" r="6.5" fill="{RED}" stroke="{DARK}"/>' + _line(
        "M5.5 5.5l5 5M10.5 5.5l-5 5", WHITE, 1.8)


def g_trash():
    return (_shape("M3.5 4.5h9l-1 10h-7z", "#c9d3de") + _line("M2 4.5h12M6 2.5h4", DARK, 1.2)
            + _line("M6.3 6.5l.4 6M9.7 6.5l-.4 6", GREY, 0.9))


def g_delete():
    return g_cross()


def g_add():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{GREEN}" stroke="{DARK}"/>'
            + _line("M8 4.5v7M4.5 8h7", WHITE, 2))


def g_back():
    return _shape("M6.5 2.5l-5 5 5 5v-3c3 0 5.5 .5 8 3.5-.5-4.5-3-7.5-8-8z", SKY)


def g_quit():
    return (_shape("M2.5 1.5h7v13h-7z", "#c8a37a") + f'<circle cx="7.5" cy="8" r=".8" fill="{DARK}"/>'
            + _shape("M10 6.5h2.5v-2.5l3.2 4-3.2 4v-2.5h-2.5z", RED, DARK, 0.8))


def g_info():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" stroke="{DARK}"/>'
            + f'<circle cx="8" cy="4.8" r="1.1" fill="{WHITE}"/>' + _line("M8 7.3v5", WHITE, 2))


def g_important():
    return (_shape("M8 1.5l7 13h-14z", RED) + _line("M8 6v4.5", WHITE, 1.8)
            + f'<circle cx="8" cy="12.6" r="1" fill="{WHITE}"/>')


def g_low():
    return _shape("M5.5 2.5h5v6h3l-5.5 6-5.5-6h3z", SKY)


def g_normal():
    return f'<circle cx="8" cy="8" r="4" fill="{GREY}" stroke="{DARK}"/>'


def g_attach():
    return _line("M10.5 5.5l-4.5 4.5a1.4 1.4 0 0 0 2 2l5-5a3 3 0 0 0-4.2-4.2l-5.3 5.3"
                 "a4.4 4.4 0 0 0 6.2 6.2l3.8-3.8", INK, 1.3)


def g_photo():
    return (_shape("M1.5 1.5h13v13h-13z", PALE) + '<g transform="translate(2 2) scale(.75)">'
            + g_user() + "</g>")


def g_sign():
    return (_line("M1.5 12.5c2-4 3-6 4-6s-1 5 1 5 2-3 3-3 1 2 2 2 2-1 3-1", BLUE, 1.2)
            + _line("M1.5 14.5h13", GREY, 0.8) + g_pencil(0.5, -2.5))


def g_earth():
    return (f'<circle cx="8" cy="8" r="6.5" fill="#58a4e0" stroke="{DARK}"/>'
            + _shape("M4 4.5c1.5 0 2 1 3.5 1s1 2-.5 2.5-1 2.5-2.5 2.5-2-2-2-3.5z"
                     "M9.5 9.5c1.5-.5 3 0 3.5 1.5s-1.5 3-3 3-1.5-3-.5-4.5z", "#6cbf5a", "#3d7a33", 0.7)
            + _line("M1.5 8h13M8 1.5c-3 3.5-3 9.5 0 13M8 1.5c3 3.5 3 9.5 0 13", WHITE, 0.5,
                    'opacity=".5"'))


def g_arrow():
    return _shape("M5 2.5l6.5 5.5-6.5 5.5z", BLUE)


def g_arrowdown():
    return _shape("M2.5 5l5.5 6.5 5.5-6.5z", BLUE)


def g_more():
    return _line("M3 4l4 4-4 4M8.5 4l4 4-4 4", BLUE, 1.8)


# The pager's arrows stand on white lists and on the blue ground of tab
# frames alike: a white edge keeps them apart from either.
def _pager(d):
    return f'<path d="{d}" fill="#1f4f8a" stroke="{WHITE}" stroke-width="1.2" stroke-linejoin="round"/>'


def g_first():
    return _pager("M13 2.5l-7 5.5 7 5.5z") + _pager("M2.5 2.5h2.5v11h-2.5z")


def g_prev():
    return _pager("M11.5 2.5l-7 5.5 7 5.5z")


def g_next():
    return _pager("M4.5 2.5l7 5.5-7 5.5z")


def g_last():
    return _pager("M3 2.5l7 5.5-7 5.5z") + _pager("M11 2.5h2.5v11h-2.5z")


def g_search():
    return (f'<circle cx="6.5" cy="6.5" r="4.5" fill="{PALE}" stroke="{DARK}" stroke-width="1.4"/>'
            + _line("M10 10l4.5 4.5", DARK, 2.2))


def g_zoom():
    return g_search() + _line("M4.5 6.5h4M6.5 4.5v4", BLUE, 1.2)


def g_refresh():
    return (_line("M13 8a5 5 0 1 1-1.5-3.6", GREEN, 1.8)
            + _shape("M12.5 1.5v4h-4z", GREEN, GREEN, 0.8))


def g_window(extra):
    return _shape("M1.5 2.5h13v11h-13z", WHITE) + _shape("M1.5 2.5h13v2.5h-13z", BLUE) + extra


def g_maximize():
    return g_window(_line("M4.5 7.5h7v4h-7z", DARK, 1))


def g_minimize():
    return g_window(_line("M4.5 11.5h5", DARK, 1.6))


def g_home():
    return (_shape("M2.5 8l5.5-5.5 5.5 5.5", "none") + _shape("M4 7v7.5h8v-7.5l-4-4z", "#f7e3b5")
            + _shape("M6.5 14.5v-4h3v4", "#c8a37a") + _line("M1.5 8.5l6.5-6.5 6.5 6.5", RED, 1.8))


def g_book(colour=BLUE):
    return (_shape("M3.5 12.5h10v2h-10z", PAPER) + _shape("M3.5 1.5h10v11h-10z", colour)
            + _line("M5.5 1.5v11", DARK, 0.8) + _line("M7.5 4.5h4M7.5 6.5h4", WHITE, 0.9))


def g_addressbook():
    return (_shape("M3.5 12.5h10v2h-10z", PAPER) + _shape("M3.5 1.5h10v11h-10z", GREEN)
            + _line("M5.5 1.5v11", DARK, 0.8)
            + '<g transform="translate(5.6 2.4) scale(.5)">' + g_user(8, WHITE) + "</g>")


def g_car():
    return (_shape("M1.5 11.5v-3l2-4h8l3 4v3z", RED) + _shape("M4.5 5.5h6.5l1.8 3h-9.8z", PALE, DARK, 0.7)
            + f'<circle cx="4.5" cy="11.5" r="1.8" fill="{INK}"/><circle cx="11.5" cy="11.5" r="1.8" fill="{INK}"/>')


def g_meeting():
    return (g_user(4, SKY, 0.6) + g_user(12, SKY, 0.6) + g_user(8, BLUE, 0.7)
            + _shape("M1.5 11.5h13v2h-13z", "#c8a37a"))


def g_room():
    return (_shape("M2.5 14.5v-12h11v12", PALE) + _shape("M5.5 14.5v-8h5v8", "#c8a37a")
            + f'<circle cx="9.3" cy="10.5" r=".7" fill="{DARK}"/>')


def g_chat():
    return _shape("M1.5 2.5h13v8h-7l-3.5 3.5v-3.5h-2.5z", WHITE) + _line("M4 5.5h8M4 7.5h6", GREY, 0.9)


def g_forum():
    return (_shape("M5.5 5.5h9v6h-2v2.5l-2.5-2.5h-4.5z", PALE)
            + _shape("M1.5 1.5h9v6h-4.5l-2.5 2.5v-2.5h-2z", WHITE))


def g_music():
    return (_line("M6 12.5v-10l8-1.5v10", DARK, 1.4) + f'<ellipse cx="4.3" cy="12.5" rx="2.2" ry="1.7" fill="{BLUE}"/>'
            + f'<ellipse cx="12.3" cy="11" rx="2.2" ry="1.7" fill="{BLUE}"/>')


def g_chart():
    return (_line("M1.5 1.5v13h13", DARK) + _shape("M3.5 9.5h2.5v5h-2.5z", BLUE)
            + _shape("M7.5 5.5h2.5v9h-2.5z", GREEN) + _shape("M11.5 7.5h2.5v7h-2.5z", ORANGE))


def g_clipboard(extra=""):
    return (_shape("M2.5 2.5h11v12h-11z", "#c8a37a") + _shape("M4 4h8v9h-8z", PAPER, GREY, 0.6)
            + _shape("M5.5 1.5h5v2h-5z", GREY) + extra)


def g_plan():
    return g_clipboard(_line("M5 6.5l1 1 1.8-2M5 10l1 1 1.8-2", GREEN, 0.9)
                       + _line("M9 6.5h2M9 10h2", GREY, 0.8))


def g_mycheck():
    return g_clipboard(_line("M5 8.5l2 2 3.5-4", GREEN, 1.6))


def g_log():
    return (_shape("M3.5 1.5h10v13h-10z", "#6b9bd1") + _shape("M5.5 1.5v13", "none", DARK)
            + _line("M7.5 5h4M7.5 7h4", WHITE, 0.9) + _line("M2.5 4h2M2.5 7h2M2.5 10h2", DARK, 1))


def g_report():
    return (g_page(False) + _shape("M5.5 11h1.5v2h-1.5zM7.8 9h1.5v4h-1.5zM10 10h1.5v3h-1.5z", BLUE, BLUE, 0.3)
            + _line("M5.5 5h4M5.5 7h5", GREY, 0.8))


def g_star():
    pts = " ".join(f"{8 + (6.5 if i % 2 == 0 else 2.8) * math.sin(i * math.pi / 5):.2f},"
                   f"{8.5 - (6.5 if i % 2 == 0 else 2.8) * math.cos(i * math.pi / 5):.2f}" for i in range(10))
    return f'<polygon points="{pts}" fill="{YELLOW}" stroke="{DARK}" stroke-linejoin="round"/>'


def g_phone():
    return _shape("M3.5 1.5h3l1 3.5-2 1.5c1 2 2.5 3.5 4.5 4.5l1.5-2 3.5 1v3c-7 .5-12-4.5-11.5-11.5z", INK)


def g_od():
    return g_page() + f'<circle cx="11" cy="11.5" r="3" fill="none" stroke="{RED}" stroke-width="1.2"/>' + \
        _line("M9.8 11.5h2.4M11 10.3v2.4", RED, 0.8)


def g_apply():
    return g_page(False) + _line("M5.5 5h5M5.5 7h5M5.5 9h3", BLUE, 0.9) + g_pencil(1.5, 1.5)


def g_applycheck():
    return g_page(False) + _line("M5.5 5h5M5.5 7h5", GREY, 0.8) + _line("M6 11l2 2 4-4.5", GREEN, 1.6)


def g_flow():
    return (_shape("M5.5 1.5h5v3h-5z", SKY) + _shape("M1.5 11.5h5v3h-5z", SKY) + _shape("M9.5 11.5h5v3h-5z", SKY)
            + _line("M8 4.5v3.5M4 11.5v-3.5h8v3.5", DARK))


def g_dept():
    return (_shape("M5.5 1.5h5v3.5h-5z", BLUE) + _shape("M1.5 10.5h4.5v4h-4.5z", SKY)
            + _shape("M10 10.5h4.5v4h-4.5z", SKY) + _line("M8 5v3M3.8 10.5v-2.5h8.5v2.5", DARK))


def g_userout():
    return g_user(6.5, GREY, 0.9) + _shape("M10 7h2.5v-2.5l3.2 3.5-3.2 3.5v-2.5h-2.5z", RED, DARK, 0.8)


def g_dict():
    return (_shape("M3.5 12.5h10v2h-10z", PAPER) + _shape("M3.5 1.5h10v11h-10z", ORANGE)
            + _line("M5.5 1.5v11", DARK, 0.8) + _text(9.5, 10, 7.5, "A", WHITE, "bold"))


def g_bell():
    return (_shape("M3.5 12v-1.5l1-1v-3a3.5 3.5 0 0 1 7 0v3l1 1v1.5z", YELLOW)
            + f'<circle cx="8" cy="13.5" r="1.3" fill="{DARK}"/>')


def g_customer():
    return g_user() + _shape("M8 9l-1 1.5 1 3.5 1-3.5z", RED, RED, 0.4)


def g_bulb():
    return (_shape("M8 1.5a4.5 4.5 0 0 0-2.5 8.2v2.3h5v-2.3a4.5 4.5 0 0 0-2.5-8.2z", YELLOW)
            + _shape("M5.5 12.5h5v2h-5z", GREY))


def g_news():
    return (_shape("M1.5 2.5h13v11h-13z", WHITE) + _shape("M3 4h5v4h-5z", SKY, SKY, 0.3)
            + _line("M9.5 4.5h3.5M9.5 6.5h3.5M3 10h10M3 12h8", GREY, 0.9))


def g_box():
    return (_shape("M8 1.5l6.5 3v7l-6.5 3-6.5-3v-7z", "#d9b77e") + _line("M1.5 4.5l6.5 3 6.5-3M8 7.5v7", "#8a6a33"))


def g_gear():
    teeth = "".join(f'<rect x="7" y="0.8" width="2" height="3" fill="{GREY}" transform="rotate({a} 8 8)"/>'
                    for a in range(0, 360, 45))
    return teeth + f'<circle cx="8" cy="8" r="4.8" fill="{GREY}" stroke="{DARK}"/>' + \
        f'<circle cx="8" cy="8" r="1.8" fill="{WHITE}" stroke="{DARK}"/>'


def g_online():
    return g_user(8, GREEN) + f'<circle cx="13" cy="3" r="2.3" fill="{GREEN}" stroke="{WHITE}"/>'


def g_offline():
    return g_user(8, GREY)


def g_print():
    return (_shape("M4.5 1.5h7v4h-7z", WHITE) + _shape("M1.5 5.5h13v6h-13z", GREY)
            + _shape("M4.5 9.5h7v5h-7z", WHITE) + _line("M6 11.5h4M6 13h3", GREY, 0.7))


def g_save():
    return (_shape("M1.5 1.5h11l2 2v11h-13z", BLUE) + _shape("M4 1.5h7v4.5h-7z", WHITE, DARK, 0.7)
            + _shape("M3.5 9h9v5.5h-9z", PALE, DARK, 0.7))


def g_dot():
    return f'<circle cx="8" cy="8" r="2.6" fill="{BLUE}"/>'


def g_scrollup():
    return _shape("M1.5 1.5h13v13h-13z", PALE, SKY) + _shape("M4 10.5l4-5 4 5z", BLUE, BLUE, 0.5)


def g_scrolldown():
    return _shape("M1.5 1.5h13v13h-13z", PALE, SKY) + _shape("M4 5.5l4 5 4-5z", BLUE, BLUE, 0.5)


def g_copy():
    return _shape("M5.5 1.5h8v9h-8z", WHITE) + _shape("M2.5 5.5h8v9h-8z", PAPER)


def g_cut():
    return (f'<circle cx="4.5" cy="12" r="2.3" fill="none" stroke="{RED}" stroke-width="1.3"/>'
            + f'<circle cx="11.5" cy="12" r="2.3" fill="none" stroke="{RED}" stroke-width="1.3"/>'
            + _line("M6 10.3l6-8.8M10 10.3l-6-8.8", INK, 1.2))


def g_paste():
    return g_clipboard() + _shape("M7.5 6.5h7v8h-7z", WHITE)


def g_undo():
    return _line("M5 3.5l-3 3 3 3M2 6.5h7a4 4 0 0 1 0 8h-3", BLUE, 1.6)


def g_redo():
    return _line("M11 3.5l3 3-3 3M14 6.5h-7a4 4 0 0 0 0 8h3", BLUE, 1.6)


def g_letter(letter, weight="bold", style="normal", underline=False):
    def make():
        out = _text(8, 12.5, 12, letter, INK, weight, style=style)
        if underline:
            out += _line("M4 14.5h8", INK, 1.2)
        return out
    return make


def g_align(kind):
    def make():
        rows = [(2, 12), (4, 8), (2, 12), (4, 8)]
        out = ""
        for i, (x, w) in enumerate(rows):
            if kind == "left":
                x = 2
            elif kind == "right":
                x = 14 - w
            out += _line(f"M{x} {3.5 + i * 3}h{w}", INK, 1.3)
        return out
    return make


def g_list():
    return "".join(f'<circle cx="3" cy="{4 + i * 4}" r="1.2" fill="{BLUE}"/>' for i in range(3)) + \
        _line("M6 4h8M6 8h8M6 12h8", INK, 1.2)


def g_numlist():
    return "".join(_text(3, 5.5 + i * 4, 5, str(i + 1), BLUE, "bold") for i in range(3)) + \
        _line("M6 4h8M6 8h8M6 12h8", INK, 1.2)


def g_indent():
    return _line("M2 3h12M7 6.5h7M7 10h7M2 13.5h12", INK, 1.2) + _shape("M2 6l3 2.3-3 2.3z", BLUE, BLUE, 0.4)


def g_outdent():
    return _line("M2 3h12M7 6.5h7M7 10h7M2 13.5h12", INK, 1.2) + _shape("M5 6l-3 2.3 3 2.3z", BLUE, BLUE, 0.4)


def g_table():
    return _shape("M1.5 2.5h13v11h-13z", WHITE) + _shape("M1.5 2.5h13v3h-13z", SKY) + \
        _line("M1.5 9.5h13M6 2.5v11M10 2.5v11", DARK, 0.8)


def g_image():
    return (_shape("M1.5 2.5h13v11h-13z", PALE) + _shape("M2.5 12.5l4-5 3 3.5 2-2 2 3.5z", GREEN, GREEN, 0.5)
            + f'<circle cx="11" cy="5.5" r="1.5" fill="{YELLOW}"/>')


def g_link():
    return _line("M7 9a3 3 0 0 0 4.2 0l2.5-2.5a3 3 0 0 0-4.2-4.2l-1 1"
                 "M9 7a3 3 0 0 0-4.2 0l-2.5 2.5a3 3 0 0 0 4.2 4.2l1-1", BLUE, 1.5)


def g_nolink():
    return g_link() + _line("M2 2l12 12", RED, 1.5)


def g_flash():
    return _shape("M9.5 1.5l-6 8h4l-1.5 5 6-8h-4z", YELLOW)


def g_film():
    holes = "".join(f'<rect x="{x}" y="{y}" width="1.4" height="1.4" fill="{WHITE}"/>'
                    for x in (2.3, 12.3) for y in (4, 7, 10))
    return _shape("M1.5 2.5h13v11h-13z", INK) + holes + _shape("M6.5 5.5l4 2.5-4 2.5z", WHITE, WHITE, 0.4)


def g_code():
    return _line("M5 4l-3.5 4 3.5 4M11 4l3.5 4-3.5 4M9.5 2.5l-3 11", BLUE, 1.4)


def g_fieldset():
    return _line("M4 3.5h-2.5v10h13v-10h-2.5", DARK) + _text(8, 6, 5.5, "ab", BLUE, "bold")


def g_hline():
    return _line("M1.5 8h13", INK, 1.6) + _line("M3 4.5h10M3 11.5h10", GREY, 0.7)


def g_hline2():
    return _line("M1.5 6.5h13", BLUE, 1.4) + _line("M1.5 9.5h13", BLUE, 1.4, 'stroke-dasharray="2 1.5"')


def g_subscript():
    return _text(6.5, 10.5, 10, "x", INK, "bold") + _text(12.5, 14.5, 6, "2", BLUE, "bold")


def g_superscript():
    return _text(6.5, 13, 10, "x", INK, "bold") + _text(12.5, 6.5, 6, "2", BLUE, "bold")


def g_eraser():
    return _shape("M9.5 2.5l4.5 4.5-6 6h-4l-2.5-2.5z", "#f0a3b4") + _line("M5.5 6.5l4.5 4.5M4 14.5h10", DARK, 0.9)


def g_selectall():
    return _line("M1.5 1.5h13v13h-13z", DARK, 0.8, 'stroke-dasharray="1.5 1"') + \
        _shape("M4 4h8v8h-8z", SKY, BLUE, 0.6)


def g_upload():
    return _shape("M1.5 10.5v4h13v-4", "none") + _shape("M8 1.5l4.5 4.5h-2.5v5h-4v-5h-2.5z", GREEN) + \
        _line("M1.5 10.5v4h13v-4", DARK, 1.2)


def g_fullmax():
    return _line("M1.5 5.5v-4h4M10.5 1.5h4v4M14.5 10.5v4h-4M5.5 14.5h-4v-4", BLUE, 1.6)


def g_fullmin():
    return _line("M5.5 1.5v4h-4M14.5 5.5h-4v-4M10.5 14.5v-4h4M1.5 10.5h4v4", BLUE, 1.6)


def g_play():
    return f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" stroke="{DARK}"/>' + \
        _shape("M6.5 4.8l4.5 3.2-4.5 3.2z", WHITE, WHITE, 0.5)


def g_arrowlight():
    return _shape("M5 2.5l6.5 5.5-6.5 5.5z", YELLOW, WHITE, 0.8)


def g_important2():
    return (_shape("M8 1.5l7 13h-14z", ORANGE) + _line("M8 6v4.5", WHITE, 1.8)
            + f'<circle cx="8" cy="12.6" r="1" fill="{WHITE}"/>')


def g_menu():
    return _shape("M1.5 2.5h13v11h-13z", WHITE) + _shape("M1.5 2.5h4v11h-4z", SKY) + \
        _line("M7.5 5.5h5M7.5 8h5M7.5 10.5h5", GREY, 1)


def g_toolbar():
    return _shape("M1.5 2.5h13v11h-13z", WHITE) + _shape("M1.5 2.5h13v3.5h-13z", SKY) + \
        _line("M3.5 4.2h1.5M6.5 4.2h1.5M9.5 4.2h1.5", DARK, 1.2)


def g_archive():
    return (_shape("M1.5 2.5h13v3h-13z", "#c8a37a") + _shape("M2.5 5.5h11v8h-11z", "#e3c79e")
            + _shape("M6 7.5h4v1.5h-4z", WHITE, DARK, 0.7))


def g_send():
    return _shape("M1.5 7.5l13-6-4 13-3-5z", WHITE) + _line("M7.5 9.5l7-8", DARK, 0.8)


def g_more_v():
    return "".join(f'<circle cx="8" cy="{y}" r="1.3" fill="{INK}"/>' for y in (3.5, 8, 12.5))


GLYPHS = {
    "mail": g_mail, "mailopen": g_mailopen, "newmail": g_newmail, "mailout": g_mailout,
    "mailin": g_mailin, "doc": g_doc, "docs": g_docs, "edit": g_edit, "draft": g_draft,
    "write": g_write, "folder": g_folder, "folderopen": g_folderopen, "user": g_user,
    "users": g_users, "key": g_key, "lock": g_lock, "calendar": g_calendar, "clock": g_clock,
    "check": g_check, "cross": g_cross, "yes": g_yes, "no": g_no, "trash": g_trash,
    "delete": g_delete, "add": g_add, "back": g_back, "quit": g_quit, "info": g_info,
    "important": g_important, "low": g_low, "normal": g_normal, "attach": g_attach,
    "photo": g_photo, "sign": g_sign, "earth": g_earth, "arrow": g_arrow,
    "arrowdown": g_arrowdown, "more": g_more, "first": g_first, "prev": g_prev,
    "next": g_next, "last": g_last, "search": g_search, "zoom": g_zoom, "refresh": g_refresh,
    "maximize": g_maximize, "minimize": g_minimize, "home": g_home, "book": g_book,
    "addressbook": g_addressbook, "car": g_car, "meeting": g_meeting, "room": g_room,
    "chat": g_chat, "forum": g_forum, "music": g_music, "chart": g_chart, "plan": g_plan,
    "mycheck": g_mycheck, "log": g_log, "report": g_report, "star": g_star, "phone": g_phone,
    "od": g_od, "apply": g_apply, "applycheck": g_applycheck, "flow": g_flow, "dept": g_dept,
    "userout": g_userout, "dict": g_dict, "bell": g_bell, "customer": g_customer,
    "bulb": g_bulb, "news": g_news, "box": g_box, "gear": g_gear, "online": g_online,
    "offline": g_offline, "print": g_print, "save": g_save, "dot": g_dot,
    "scrollup": g_scrollup, "scrolldown": g_scrolldown, "copy": g_copy, "cut": g_cut,
    "paste": g_paste, "undo": g_undo, "redo": g_redo, "bold": g_letter("B"),
    "italic": g_letter("I", "bold", "italic"), "underline": g_letter("U", "bold", underline=True),
    "alignleft": g_align("left"), "aligncenter": g_align("center"), "alignright": g_align("right"),
    "list": g_list, "numlist": g_numlist, "indent": g_indent, "outdent": g_outdent,
    "table": g_table, "image": g_image, "link": g_link, "nolink": g_nolink, "flash": g_flash,
    "film": g_film, "code": g_code, "fieldset": g_fieldset, "hline": g_hline, "hline2": g_hline2,
    "subscript": g_subscript, "superscript": g_superscript, "eraser": g_eraser,
    "selectall": g_selectall, "upload": g_upload, "fullmax": g_fullmax, "fullmin": g_fullmin,
    "play": g_play, "dots": g_more_v, "arrowlight": g_arrowlight, "important2": g_important2,
    "menu": g_menu, "toolbar": g_toolbar, "archive": g_archive, "send": g_send,
}


# ---- kinds ----

def _colour(text, default):
    if not text:
        return default
    if len(text) == 6 and all(c in "0123456789abcdefABCDEF" for c in text):
        return "#" + text
    return None


def _mix(colour, other, share):
    """colour moved share of the way towards other."""
    a = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(other[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * share):02x}" for x, y in zip(a, b))


def _fit_glyph(name, x, y, size):
    return f'<g transform="translate({x} {y}) scale({size / 16})">{GLYPHS[name]()}</g>'


def _caption_size(w, h, caption, room):
    n = sum(1 if ord(ch) < 128 else 2 for ch in caption) / 2 or 1
    return max(7.0, min(h * 0.58, 13.0, room / n))


def k_blank(w, h, arg, caption):
    return ""


def k_fill(w, h, arg, caption):
    return f'<rect width="{w}" height="{h}" fill="{arg}"/>'


def k_band(w, h, arg, caption):
    colour, _, fade = arg.partition(":")
    out = (f'<defs><linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{_mix(colour, WHITE, .55)}"/>'
           f'<stop offset="1" stop-color="{colour}"/></linearGradient>')
    if not fade:
        return out + f'</defs><rect width="{w}" height="{h}" fill="url(#b)"/>'
    # Laid on a ground of the colour itself: the band's right end fades into it.
    return (out + f'<linearGradient id="f" x1="0" y1="0" x2="1" y2="0"><stop offset=".3" stop-color="{WHITE}"/>'
            f'<stop offset=".97" stop-color="#000000"/></linearGradient><mask id="m"><rect width="{w}" height="{h}"'
            f' fill="url(#f)"/></mask></defs><rect width="{w}" height="{h}" fill="{colour}"/>'
            f'<rect width="{w}" height="{h}" fill="url(#b)" mask="url(#m)"/>')


def k_rule(w, h, arg, caption):
    return f'<rect x="0" y="{h / 2 - 0.5}" width="{w}" height="1" fill="{arg}"/>'


def k_wait(w, h, arg, caption):
    blocks = "".join(f'<rect x="{x + 1}" y="1.5" width="{max(2, h - 3)}" height="{h - 3}" rx="1" fill="{BLUE}" '
                     f'opacity="{0.25 + 0.75 * x / w:.2f}"/>' for x in range(0, w - h, h))
    return f'<rect x=".5" y=".5" width="{w - 1}" height="{h - 1}" fill="{PALE}" stroke="{SKY}"/>' + blocks


def k_button(w, h, arg, caption):
    parts = arg.split(":") if arg else []
    over = "over" in parts
    glyph = next((p for p in parts if p in GLYPHS), None)
    top, bottom = ("#fff4d6", "#f6c659") if over else ("#ffffff", "#c5d8ef")
    edge = "#b07a12" if over else "#3a6ea5"
    out = (f'<defs><linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
           f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
           f'<rect x=".5" y=".5" width="{w - 1}" height="{h - 1}" rx="{min(4, h / 4)}" fill="url(#b)" stroke="{edge}"/>')
    left = 2.0
    if glyph:
        g = min(16, h - 4)
        out += _fit_glyph(glyph, 3, (h - g) / 2, g)
        left = 3 + g
    if caption:
        size = _caption_size(w, h, caption, w - left - 4)
        out += _text((left + w) / 2, h / 2 + size * 0.36, size, caption, DARK)
    return out


def k_badge(w, h, arg, caption):
    size = _caption_size(w, h, caption, w - 4)
    return (f'<rect x=".5" y=".5" width="{w - 1}" height="{h - 1}" rx="{h / 2 - .5}" fill="{arg}"/>'
            + _text(w / 2, h / 2 + size * 0.36, size, caption, WHITE, "bold"))


def k_label(w, h, arg, caption):
    size = _caption_size(w, h, caption, w - 2)
    return _text(w / 2, h / 2 + size * 0.36, size, caption, arg, "bold")


def k_icon(w, h, arg, caption):
    name, _, mood = arg.partition(":")
    s = min(w, h)
    body = _fit_glyph(name, (w - s) / 2, (h - s) / 2, s)
    if mood == "dim":
        # Nothing waiting: the same glyph, faded to grey.
        return (f'<filter id="d"><feColorMatrix type="saturate" values="0"/></filter>'
                f'<g filter="url(#d)" opacity=".55">{body}</g>')
    return body


def k_tile(w, h, arg, caption):
    name, _, hue = arg.partition(":")
    hue = _colour(hue, "#5b8fd0")
    s = min(w, h)
    x, y = (w - s) / 2, (h - s) / 2
    return (f'<defs><linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{_mix(hue, WHITE, .8)}"/>'
            f'<stop offset="1" stop-color="{_mix(hue, WHITE, .45)}"/></linearGradient></defs>'
            f'<rect x="{x + .5}" y="{y + .5}" width="{s - 1}" height="{s - 1}" rx="{s / 5}" fill="url(#t)" '
            f'stroke="{_mix(hue, DARK, .3)}"/>' + _fit_glyph(name, x + s * .14, y + s * .14, s * .72))


def k_tool(w, h, arg, caption):
    s = min(16, w - 4, h - 4)
    return (f'<rect x=".5" y=".5" width="{w - 1}" height="{h - 1}" rx="2" fill="#f4f7fb" stroke="#c3d0e0"/>'
            + _fit_glyph(arg, (w - s) / 2, (h - s) / 2, s))


def _tree_line(w, h, up, down, right):
    x = round(w / 2) - 0.5
    y = round(h / 2) - 0.5
    d = ""
    if up:
        d += f"M{x} 0V{y}"
    if down:
        d += f"M{x} {y}V{h}"
    if right:
        d += f"M{x} {y}H{w}"
    return _line(d, GREY, 1, 'stroke-dasharray="1 1" stroke-linecap="butt"') if d else ""


def _tree_box(w, h, plus):
    x, y = round(w / 2) - 0.5, round(h / 2) - 0.5
    out = f'<rect x="{x - 4}" y="{y - 4}" width="8" height="8" fill="{WHITE}" stroke="{GREY}"/>'
    out += _line(f"M{x - 2} {y}h4", INK, 1, 'stroke-linecap="butt"')
    if plus:
        out += _line(f"M{x} {y - 2}v4", INK, 1, 'stroke-linecap="butt"')
    return out


TREE = {
    "blank": lambda w, h: "",
    "vertline": lambda w, h: _tree_line(w, h, True, True, False),
    "node": lambda w, h: _tree_line(w, h, True, True, True),
    "lastnode": lambda w, h: _tree_line(w, h, True, False, True),
    "pnode": lambda w, h: _tree_line(w, h, True, True, True) + _tree_box(w, h, True),
    "mnode": lambda w, h: _tree_line(w, h, True, True, True) + _tree_box(w, h, False),
    "plastnode": lambda w, h: _tree_line(w, h, True, False, True) + _tree_box(w, h, True),
    "mlastnode": lambda w, h: _tree_line(w, h, True, False, True) + _tree_box(w, h, False),
}


def k_tree(w, h, arg, caption):
    if arg in TREE:
        return TREE[arg](w, h)
    s = min(w, h, 16)
    return _fit_glyph(arg, (w - s) / 2, (h - s) / 2, s)


HAIR = ["#2b2118", "#4a3424", "#6b4a2f", "#1c1c1c", "#8a5a2b", "#3b2f2f", "#a0522d"]
SHIRTS = [BLUE, GREEN, RED, ORANGE, "#7a5cc0", "#2f9aa0", GREY, "#c0507a"]


def k_face(w, h, arg, caption):
    """A person's picture to choose from: head and shoulders, the hair,
    skin and clothes varied by the number."""
    n = int(arg)
    skin = FACE_SKINS[n % len(FACE_SKINS)]
    hair = HAIR[(n // 2) % len(HAIR)]
    shirt = SHIRTS[(n // 3) % len(SHIRTS)]
    long_hair = (n // 5) % 2 == 1
    body = (f'<rect width="16" height="16" rx="2" fill="{_mix(shirt, WHITE, .82)}"/>'
            + (f'<path d="M3.5 9.5c-.5-5 1.5-7.5 4.5-7.5s5 2.5 4.5 7.5z" fill="{hair}"/>' if long_hair else "")
            + _shape("M2 16c0-4 2.5-5.5 6-5.5s6 1.5 6 5.5z", shirt, DARK, 0.6)
            + f'<circle cx="8" cy="6.8" r="3.6" fill="{skin}" stroke="{DARK}" stroke-width=".6"/>'
            + f'<path d="M4.4 6.3c0-2.6 1.5-3.9 3.6-3.9s3.6 1.3 3.6 3.9c-1.4-1-3-1.6-3.6-2.2-.8.8-2.2 1.6-3.6 2.2z"'
            f' fill="{hair}"/>'
            + f'<circle cx="6.7" cy="7" r=".45" fill="{INK}"/><circle cx="9.3" cy="7" r=".45" fill="{INK}"/>'
            + _line("M7 8.8q1 .7 2 0", "#a33", 0.5))
    s = min(w, h)
    return f'<g transform="translate({(w - s) / 2} {(h - s) / 2}) scale({s / 16})">{body}</g>'


FACE_SKINS = ["#f7d774", "#f3c8a0", "#f5b971", "#e9a877", "#ffd966", "#f2b8a2", "#d9a877"]


def k_smiley(w, h, arg, caption):
    n = int(arg)
    skin = FACE_SKINS[n % len(FACE_SKINS)]
    mouth = [
        "M5 10.5q3 2.5 6 0", "M5 11.5q3-2.5 6 0", "M5.5 11h5", "M5 10q3 4 6 0z",
        "M6.5 10.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0-3 0", "M5 11l1.5-1 1.5 1 1.5-1 1.5 1",
    ][n % 6]
    eyes = [
        '<circle cx="5.8" cy="6.5" r="1" fill="%s"/><circle cx="10.2" cy="6.5" r="1" fill="%s"/>' % (INK, INK),
        _line("M4.8 6.5h2M9.2 6.5h2", INK, 1),
        _line("M4.8 7q1-1.5 2 0M9.2 7q1-1.5 2 0", INK, 1),
        '<circle cx="5.8" cy="6.5" r="1" fill="%s"/>' % INK + _line("M9.2 6.5h2", INK, 1),
    ][(n // 6) % 4]
    cheeks = ('<circle cx="4" cy="9.5" r="1" fill="#f08a8a" opacity=".6"/>'
              '<circle cx="12" cy="9.5" r="1" fill="#f08a8a" opacity=".6"/>') if (n // 24) % 2 else ""
    fill = "#a33" if mouth.endswith("z") else "none"
    body = (f'<circle cx="8" cy="8" r="6.8" fill="{skin}" stroke="{INK}" stroke-width=".8"/>' + eyes + cheeks
            + f'<path d="{mouth}" fill="{fill}" stroke="#a33" stroke-width="1" stroke-linecap="round"/>')
    s = min(w, h)
    return f'<g transform="translate({(w - s) / 2} {(h - s) / 2}) scale({s / 16})">{body}</g>'


def k_heading(w, h, arg, caption):
    hue = arg
    return (f'<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{_mix(hue, WHITE, .35)}"/>'
            f'<stop offset="1" stop-color="{hue}"/></linearGradient></defs>'
            f'<path d="M0 {h}V4q0-4 4-4H{w - 4}q4 0 4 4V{h}z" fill="url(#h)"/>'
            f'<rect y="{h - 1}" width="{w}" height="1" fill="{_mix(hue, DARK, .4)}"/>')


def k_tab(w, h, arg, caption):
    on = arg != "off"
    top, bottom = ("#ffffff", "#dbe8f7") if on else ("#e9eef4", "#c3cfdd")
    edge = "#3a6ea5"
    if arg == "right":
        return (f'<path d="M0 .5H{w - 6}q5.5 0 5.5 5.5V{h}" fill="none" stroke="{edge}"/>'
                f'<path d="M0 1H{w - 6}q5 0 5 5V{h}H0z" fill="{bottom}"/>')
    return (f'<defs><linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
            f'<path d="M.5 {h}V5q0-4.5 4.5-4.5H{w - 5}q4.5 0 4.5 4.5V{h}" fill="url(#t)" stroke="{edge}"/>')


def k_banner(w, h, arg, caption):
    hue = arg
    size = min(h * 0.55, 22)
    return (f'<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{_mix(hue, WHITE, .2)}"/>'
            f'<stop offset="1" stop-color="{_mix(hue, DARK, .35)}"/></linearGradient></defs>'
            f'<rect width="{w}" height="{h}" fill="url(#g)"/>'
            + (_text(w / 2, h / 2 + size * 0.36, size, caption, WHITE, "bold") if caption else ""))


def k_portrait(w, h, arg, caption):
    """A photo frame with a silhouette: a person without a picture."""
    s = min(w, h * 0.8)
    out = (f'<rect x=".5" y=".5" width="{w - 1}" height="{h - 1}" fill="{PALE}" stroke="{SKY}"/>'
           + f'<g transform="translate({(w - s) / 2} {h * 0.08}) scale({s / 16})" opacity=".7">'
           + g_user(8, SKY) + "</g>")
    if caption:
        size = _caption_size(w, h, caption, w - 8)
        out += _text(w / 2, h - size * 0.8, size, caption, GREY)
    return out


def k_placeholder(w, h, arg, caption):
    """A dashed frame with a faded glyph and the caption: where a stored
    picture (a signature) is still missing."""
    g = min(h - 8, 24)
    size = _caption_size(w, h, caption, w - g - 12) if caption else 0
    left = (w - g - (size * len(caption) + 4 if caption else 0)) / 2
    out = (f'<rect x=".5" y=".5" width="{w - 1}" height="{h - 1}" fill="{PALE}" stroke="{SKY}"'
           f' stroke-dasharray="3 2"/>'
           + f'<g opacity=".6">{_fit_glyph(arg, left, (h - g) / 2, g)}</g>')
    if caption:
        out += _text(left + g + 4, h / 2 + size * 0.36, size, caption, GREY, anchor="start")
    return out


def k_underline(w, h, arg, caption):
    return f'<rect y="{h - 2}" width="{w}" height="2" fill="{arg}"/>'


def _china_areas():
    """The map's areas as the look-up pages write them, so that the picture
    and the areas cannot drift apart."""
    import pathlib
    import re
    source = pathlib.Path(__file__).resolve().parents[2] / "runtime" / "output" / "china_map.cpp"
    rows = re.findall(r'\{"([^"]+)", "[^"]+", "(RECT|POLY)", "([0-9,]+)"\}', source.read_text(encoding="utf-8"))
    return [(name, shape, [int(v) for v in coords.split(",")]) for name, shape, coords in rows]


# A rough outline of the land the areas lie on, on the picture's grid.
CHINA_OUTLINE = ("M40 150L90 110 160 120 200 140 250 140 320 130 360 100 400 60 440 30 490 45 495 110"
                 " 460 140 440 160 415 180 420 200 440 250 465 265 450 300 425 335 395 360 350 395"
                 " 300 385 255 375 215 370 195 340 160 300 90 280 45 250 30 200z")
PASTELS = ["#f7e1a6", "#cfe5b8", "#f5c9b8", "#c6dcf2", "#e3d1f0", "#f2d6a2", "#bfe3dc", "#f0c7d4"]


def k_chinamap(w, h, arg, caption):
    out = [f'<rect width="{w}" height="{h}" fill="#eaf3fb"/>',
           f'<path d="{CHINA_OUTLINE}" fill="#f8f4e6" stroke="#b7a77a" stroke-width="1.5"/>',
           f'<path d="M320 400l18 10-6 14-16-6zM440 325l18 2 2 30-16 2z" fill="#f8f4e6" stroke="#b7a77a"/>']
    for i, (name, shape, c) in enumerate(_china_areas()):
        colour = PASTELS[i % len(PASTELS)]
        if shape == "RECT":
            x1, y1, x2, y2 = c
            out.append(f'<rect x="{x1}" y="{y1}" width="{x2 - x1}" height="{y2 - y1}" rx="3" fill="{colour}"'
                       f' stroke="{_mix(colour, DARK, .4)}"/>')
            cx, cy, room = (x1 + x2) / 2, (y1 + y2) / 2, min(y2 - y1, (x2 - x1) / max(1, len(name)))
        else:
            pts = list(zip(c[0::2], c[1::2]))
            out.append('<polygon points="' + " ".join(f"{x},{y}" for x, y in pts) + f'" fill="{colour}"'
                       f' stroke="{_mix(colour, DARK, .4)}" stroke-linejoin="round"/>')
            cx = sum(x for x, _ in pts) / len(pts)
            cy = sum(y for _, y in pts) / len(pts)
            room = 12
        size = max(8, min(12, room))
        out.append(_text(cx, cy + size * 0.36, size, name, INK))
    return "".join(out)


KINDS = {
    "blank": (k_blank, None), "fill": (k_fill, WHITE), "band": (k_band, "#3a6ea5"),
    "rule": (k_rule, GREY), "wait": (k_wait, None), "button": (k_button, ""),
    "badge": (k_badge, RED), "label": (k_label, INK), "icon": (k_icon, "glyph"),
    "tile": (k_tile, "glyph"), "tool": (k_tool, "glyph"), "tree": (k_tree, "tree"),
    "face": (k_face, "number"), "heading": (k_heading, "#3a6ea5"), "tab": (k_tab, "tab"),
    "banner": (k_banner, "#3a6ea5"), "portrait": (k_portrait, None),
    "underline": (k_underline, "#3a6ea5"), "chinamap": (k_chinamap, None), "placeholder": (k_placeholder, "glyph"), "smiley": (k_smiley, "number"),
}


def _split(kind):
    name, _, arg = kind.partition(":")
    return name, arg


def _arg(name, arg):
    """The kind's argument as its function takes it, or None when it is wrong."""
    default = KINDS[name][1]
    if name == "band":
        colour, _, fade = arg.partition(":")
        colour = _colour(colour, default)
        return None if colour is None or fade not in ("", "fade") else colour + (":fade" if fade else "")
    if default is None:
        return "" if not arg else None
    if default == "glyph":
        glyph, _, rest = arg.partition(":")
        if glyph not in GLYPHS:
            return None
        if name == "tile":
            return arg if _colour(rest, "x") else None
        if name == "icon":
            return arg if rest in ("", "dim") else None
        return arg if not rest else None
    if default == "tree":
        return arg if arg in TREE or arg in GLYPHS else None
    if default == "number":
        return arg if arg.isdigit() else None
    if default == "tab":
        return arg if arg in ("on", "off", "right") else None
    if default == "":
        parts = arg.split(":") if arg else []
        return arg if all(p == "over" or p in GLYPHS for p in parts) else None
    return _colour(arg, default)


def knows(kind):
    name, arg = _split(kind)
    return name in KINDS and _arg(name, arg) is not None


def draw(kind, w, h, caption):
    name, arg = _split(kind)
    body = KINDS[name][0](w, h, _arg(name, arg), caption)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"{body}</svg>\n")
