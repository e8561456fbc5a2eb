#!/usr/bin/env python3
"""Draws the manager's two pictures as XPM files (our own artwork).

adapter.xpm: the voice adapter box, 67 x 41, magenta background that the
program draws transparent.  trash.xpm: the trash can, 36 x 40, whose
bottom-left colour is drawn transparent.  Run it again after a change.
"""

def xpm(name, width, height, pixels, palette):
    chars = {colour: ch for colour, ch in zip(palette, ".#abcdefghijklmnopqrstuvwxyz")}
    header = [f'"{width} {height} {len(palette)} 1"']
    header += [f'"{chars[c]} c {c}"' for c in palette]
    rows = ['"' + "".join(chars[pixels[y][x]] for x in range(width)) + '"' for y in range(height)]
    return f"/* XPM */\nstatic const char *{name}[] = {{\n" + ",\n".join(header + rows) + "\n};\n"

def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]

def rect(px, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = colour

def adapter():
    W, H = 67, 41
    bg, edge, top, front, shade, led_g, led_a, port, label = (
        "#FF00FF", "#202838", "#7F93B5", "#4A5D80", "#34435F",
        "#3CE05A", "#FFB020", "#101418", "#D8DEE8")
    px = canvas(W, H, bg)
    # top face, drawn as a slanted band
    for y in range(4, 14):
        inset = 13 - y
        rect(px, 3 + inset, y, 60 + inset - 4, y, top)
    # front face
    rect(px, 2, 14, 58, 36, front)
    rect(px, 2, 33, 58, 36, shade)
    # right side face
    for x in range(59, 65):
        d = x - 58
        rect(px, x, 14 - d, x, 36 - d, shade)
    # outline
    for x in range(2, 59):
        px[14][x] = edge; px[36][x] = edge
    for y in range(14, 37):
        px[y][2] = edge; px[y][58] = edge
    for i in range(0, 11):  # the top face's left edge
        px[3 + i][13 - i] = edge
    # status lights
    for i, c in enumerate([led_g, led_g, led_a, led_g]):
        rect(px, 7 + i * 6, 18, 9 + i * 6, 19, c)
    # maker's label
    rect(px, 33, 18, 53, 22, label)
    # phone and network sockets
    rect(px, 8, 26, 15, 31, port)
    rect(px, 19, 26, 26, 31, port)
    rect(px, 40, 25, 52, 31, port)
    rect(px, 43, 25, 49, 26, "#C0A040")
    # feet
    rect(px, 6, 37, 11, 38, edge)
    rect(px, 48, 37, 53, 38, edge)
    return xpm("adapter_xpm", W, H, px, [bg, edge, top, front, shade, led_g, led_a, port, label, "#C0A040"])

def trash():
    W, H = 36, 40
    bg, body, dark, lid, rim = "#C0C0C0", "#8C9AA8", "#4E5A66", "#6F7D8C", "#2C333A"
    px = canvas(W, H, bg)
    rect(px, 14, 2, 21, 4, lid)          # handle
    rect(px, 4, 5, 31, 9, lid)           # lid
    for x in range(4, 32):
        px[5][x] = rim; px[9][x] = rim
    for y in range(10, 38):
        inset = (y - 10) // 9
        rect(px, 6 + inset, y, 29 - inset, y, body)
        px[y][6 + inset] = rim; px[y][29 - inset] = rim
    for x in (11, 15, 20, 24):           # ribs
        rect(px, x, 13, x, 34, dark)
    rect(px, 9, 37, 26, 38, rim)
    return xpm("trash_xpm", W, H, px, [bg, body, dark, lid, rim])

if __name__ == "__main__":
    open("adapter.xpm", "w").write(adapter())
    open("trash.xpm", "w").write(trash())
