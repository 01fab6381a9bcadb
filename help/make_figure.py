#!/usr/bin/python3
"""Draws the figure of the main window that the help pages show: its parts numbered 1 to 4, no text."""
import struct
import sys
import zlib

WIDTH, HEIGHT = 520, 250
BACKGROUND = (237, 241, 244)
WHITE = (255, 255, 255)
FRAME = (154, 165, 177)
HEADER = (222, 228, 234)
LINE = (210, 216, 222)
SELECTED = (204, 226, 247)
INK = (82, 96, 109)
MARK = (29, 78, 137)

DIGITS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
}


def main(path):
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]

    def fill(x, y, w, h, colour):
        for row in range(max(y, 0), min(y + h, HEIGHT)):
            for column in range(max(x, 0), min(x + w, WIDTH)):
                pixels[row][column] = colour

    def box(x, y, w, h, colour):
        fill(x, y, w, h, FRAME)
        fill(x + 1, y + 1, w - 2, h - 2, colour)

    def bar(x, y, w):
        fill(x, y, w, 4, INK)

    def mark(cx, cy, digit):
        for row in range(-11, 12):
            for column in range(-11, 12):
                if row * row + column * column <= 121:
                    pixels[cy + row][cx + column] = MARK
        for row, line in enumerate(DIGITS[digit]):
            for column, cell in enumerate(line):
                if cell == "#":
                    fill(cx - 5 + column * 2, cy - 7 + row * 2, 2, 2, WHITE)

    bar(12, 20, 90)  # total number of logs
    bar(172, 20, 56)  # search item label
    box(258, 12, 120, 22, WHITE)  # search column
    fill(362, 21, 8, 4, INK)
    box(386, 12, 122, 22, WHITE)  # search text
    box(0, 44, WIDTH, HEIGHT - 44, WHITE)  # job list
    fill(1, 45, WIDTH - 2, 20, HEADER)
    for x in (110, 200, 300, 360, 420):
        fill(x, 45, 1, HEIGHT - 46, LINE)
    for index in range(8):
        y = 66 + index * 22
        if index == 1:
            fill(1, y, WIDTH - 2, 21, SELECTED)
        fill(1, y + 21, WIDTH - 2, 1, LINE)
        for x, w in ((8, 80), (118, 60), (208, 70), (308, 30), (368, 28), (428, 60)):
            bar(x, y + 9, w - (index * 7) % 20)
    mark(116, 22, "1")
    mark(244, 23, "2")
    mark(494, 23, "3")
    mark(480, 200, "4")

    raw = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
