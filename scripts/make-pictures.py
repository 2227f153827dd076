#!/usr/bin/env python3
"""Draws the installer's two pictures, as XPM for the Qt windows and as ICO and BMP for the Win32
resources (all committed; run again only to change them; the output is the same on every run).

  forms/pictures/k38-plov-install.xpm  32 x 32 program icon, anti-aliased, at most 256 colours
  forms/pictures/logo.xpm              103 x 84 welcome logo, 16 colours
  forms/pictures/k38-plov-install.ico  the same icon, 8 bits per pixel with a transparency mask
  forms/pictures/logo.bmp              the same logo, 4 bits per pixel

Standard library only. Usage: scripts/make-pictures.py [output folder]
"""
import math
import os
import struct
import sys


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def write_xpm(path, name, pixels, width, height):
    """pixels: rows of (r, g, b) or None for transparent."""
    colours = sorted({p for row in pixels for p in row if p is not None})
    keys = {}
    chars = "".join(chr(c) for c in range(35, 127) if chr(c) not in '\\"')
    per = 1 if len(colours) + 1 <= len(chars) else 2

    def key(i):
        return chars[i] if per == 1 else chars[i // len(chars)] + chars[i % len(chars)]

    transparent = " " * per
    for i, c in enumerate(colours):
        keys[c] = key(i)
    lines = ["/* XPM */", f"static const char* const {name}[] = {{",
             f'"{width} {height} {len(colours) + (1 if any(p is None for row in pixels for p in row) else 0)} {per}",']
    if any(p is None for row in pixels for p in row):
        lines.append(f'"{transparent} c None",')
    for c in colours:
        lines.append(f'"{keys[c]} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}",')
    for y, row in enumerate(pixels):
        text = "".join(transparent if p is None else keys[p] for p in row)
        lines.append(f'"{text}"' + ("," if y + 1 < height else ""))
    lines.append("};")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(colours)


def palette_of(pixels, size):
    colours = sorted({p for row in pixels for p in row if p is not None})
    assert len(colours) <= size
    return colours + [(0, 0, 0)] * (size - len(colours))


def dib(pixels, width, height, bits, palette, mask_rows):
    """A BITMAPINFOHEADER, its palette and the rows bottom-up; mask_rows doubles the height as an
    icon's image does."""
    index = {c: i for i, c in enumerate(palette)}
    stride = ((width * bits + 31) // 32) * 4
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, p in enumerate(row):
            i = 0 if p is None else index[p]
            if bits == 8:
                line[x] = i
            else:
                line[x // 2] |= i << (4 if x % 2 == 0 else 0)
        body += line
    mask = bytearray()
    if mask_rows:
        mstride = ((width + 31) // 32) * 4
        for row in reversed(pixels):
            line = bytearray(mstride)
            for x, p in enumerate(row):
                if p is None:
                    line[x // 8] |= 0x80 >> (x % 8)
            mask += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if mask_rows else 1), 1, bits, 0,
                         len(body) + len(mask), 0, 0, len(palette), 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + pal + bytes(body) + bytes(mask)


def write_ico(path, pixels, width, height):
    image = dib(pixels, width, height, 8, palette_of(pixels, 256), True)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 8, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


def write_bmp(path, pixels, width, height):
    image = dib(pixels, width, height, 4, palette_of(pixels, 16), False)
    offset = 14 + 40 + 16 * 4
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 14 + len(image), 0, 0, offset) + image)


# --- the icon: a light aircraft seen from above, with a livery stripe, on a sky tile ----------

ICON = 32
SS = 6  # samples per pixel side


def plane_top(x, y, grow=0.0):
    g = grow
    if in_ellipse(x, y, 16, 15.5, 1.9 + g, 12.0 + g):  # fuselage
        return True
    wing = [(16, 12.6 - g), (29.5 + g, 14.4 - g), (29.5 + g, 17.0 + g), (16, 17.8 + g),
            (2.5 - g, 17.0 + g), (2.5 - g, 14.4 - g)]
    if in_polygon(x, y, wing):
        return True
    tail = [(16, 23.4 - g), (22.5 + g, 25.0 - g), (22.5 + g, 26.8 + g), (16, 27.0 + g),
            (9.5 - g, 26.8 + g), (9.5 - g, 25.0 - g)]
    return in_polygon(x, y, tail)


def icon_sample(x, y):
    """Colour at a point, or None outside the tile."""
    if not in_round_rect(x, y, 0.5, 0.5, 31.5, 31.5, 5.5):
        return None
    sky = lerp(hexrgb("#7DB8EE"), hexrgb("#1D5AA6"), y / 32)
    if plane_top(x, y):
        # The livery: an orange band across the wings and the fin tip.
        if (14.6 <= y <= 16.0 and abs(x - 16) > 4.5) or (y >= 25.1 and y <= 26.1 and abs(x - 16) > 2.5):
            return hexrgb("#F07A22")
        if in_ellipse(x, y, 16, 9.0, 1.0, 2.0):  # canopy
            return hexrgb("#27466E")
        shade = 0.12 * (x - 16) / 16
        return lerp(hexrgb("#FBFCFE"), hexrgb("#B9C3CF"), max(0.0, shade + 0.08))
    if plane_top(x - 0.0, y, grow=0.7):
        return hexrgb("#0F2647")  # outline
    if plane_top(x - 1.3, y - 1.6):
        return lerp(sky, (8, 24, 56), 0.35)  # shadow on the sky
    return sky


def draw_icon():
    rows = []
    for py in range(ICON):
        row = []
        for px in range(ICON):
            acc = [0, 0, 0]
            n = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = icon_sample(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is not None:
                        n += 1
                        for i in range(3):
                            acc[i] += c[i]
            if n * 2 < SS * SS:
                row.append(None)
            else:
                row.append(tuple(v // n for v in acc))
        rows.append(row)
    return quantise(rows, 255)


def quantise(rows, limit):
    step = 1
    while True:
        q = [[None if p is None else tuple(min(255, (v // step) * step + step // 2) for v in p)
              for p in row] for row in rows]
        if len({p for row in q for p in row if p is not None}) <= limit:
            return q
        step *= 2


# --- the logo: a sky, a sun, hills and the aircraft in side view, 16 colours ------------------

PALETTE = {name: hexrgb(h) for name, h in {
    "sky0": "#1F4F96", "sky1": "#2F66B0", "sky2": "#4A83C8", "sky3": "#73A6DC", "sky4": "#A9CBEC",
    "sun": "#FFD34E", "white": "#FFFFFF", "cloud": "#DCE6F2", "grey": "#9AA4B2", "dark": "#3A4250",
    "navy": "#13264A", "orange": "#EE7424", "hill0": "#2E6A36", "hill1": "#4C9645",
    "hill2": "#8CC263", "text": "#FFF6D8"}.items()}
assert len(PALETTE) == 16

# 5 x 7 glyphs for the lettering.
GLYPHS = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "-": [".....", ".....", ".....", "XXXX.", ".....", ".....", "....."],
    "3": ["XXXX.", "....X", "....X", ".XXX.", "....X", "....X", "XXXX."],
    "8": [".XXX.", "X...X", "X...X", ".XXX.", "X...X", "X...X", ".XXX."],
}


def logo_pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    # Hills: two layers of gentle sine waves at the bottom.
    far = 60 + 4 * math.sin(cx / 13.0 + 0.6)
    near = 68 + 5 * math.sin(cx / 17.0 + 2.2) + 2 * math.sin(cx / 6.0)
    if cy >= near:
        return "hill0" if cy >= near + 9 else "hill1"
    if cy >= far:
        return "hill2" if cy < far + 2 else "hill1"
    # Aircraft in side view, nose to the right.
    px, py = cx, cy
    if in_ellipse(px, py, 54, 36, 31, 5.0):
        if 36.0 <= py <= 37.0:
            return "orange"  # cheatline of the livery
        if in_polygon(px, py, [(73, 34.8), (76, 32.2), (80, 32.6), (81.5, 34.8)]):
            return "navy"  # cockpit glazing
        if 33.0 <= py <= 35.0 and 30 <= px <= 68 and int(px) % 4 == 1:
            return "navy"  # cabin windows
        return "white" if py < 38 else "grey"
    if in_polygon(px, py, [(25, 35), (22, 22), (28, 22), (38, 33)]):  # fin
        return "orange" if py < 25 else "white"
    if in_ellipse(px, py, 50, 41.2, 12, 1.3):  # wing, seen edge-on below the fuselage
        return "dark"
    if in_ellipse(px, py, 26, 35.8, 6, 1.0):  # tailplane
        return "dark"
    # Sun and a cloud.
    if in_ellipse(cx, cy, 88, 14, 8, 8):
        return "sun"
    if (in_ellipse(cx, cy, 16, 14, 8, 3.6) or in_ellipse(cx, cy, 22, 12, 5.5, 4.2)
            or in_ellipse(cx, cy, 11, 15, 4.5, 2.6)):
        return "white" if cy < 14.5 else "cloud"
    # Sky in bands, lighter towards the horizon.
    band = min(4, int(cy / 12.5))
    return f"sky{band}"


def draw_logo():
    w, h = 103, 84
    grid = [[logo_pixel(x, y) for x in range(w)] for y in range(h)]
    # Lettering "K-38" on the near hill.
    x0, y0 = 6, 73
    for ch in "K-38":
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, mark in enumerate(line):
                if mark == "X":
                    grid[y0 + gy][x0 + gx] = "text"
        x0 += 7
    return [[PALETTE[n] for n in row] for row in grid]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "forms", "pictures")
    os.makedirs(out, exist_ok=True)
    icon, logo = draw_icon(), draw_logo()
    n = write_xpm(os.path.join(out, "k38-plov-install.xpm"), "k38_plov_install_xpm", icon, 32, 32)
    m = write_xpm(os.path.join(out, "logo.xpm"), "logo_xpm", logo, 103, 84)
    write_ico(os.path.join(out, "k38-plov-install.ico"), icon, 32, 32)
    write_bmp(os.path.join(out, "logo.bmp"), logo, 103, 84)
    print(f"icon: {n} colours, logo: {m} colours")


if __name__ == "__main__":
    main()
