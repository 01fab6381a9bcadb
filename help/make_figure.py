#!/usr/bin/python3
"""Draws the figure of the main window that the help pages show: the menu bar, the search row and the job list
with its eight columns, the parts numbered 1 to 4, no text, so one figure serves every language."""
import struct
import sys
import zlib

WIDTH, HEIGHT = 600, 264
# The job list's columns in the window's order: date/time, destination, document file name, line, pages, status,
# user ID, document number.
COLUMNS = (86, 80, 104, 64, 52, 78, 64, 70)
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

    for x, w in ((8, 18), (38, 52), (102, 26), (140, 24)):  # menu bar: Log, Document, View, Help
        bar(x, 9, w)
    fill(0, 22, WIDTH, 1, LINE)
    bar(12, 42, 90)  # total number of logs
    bar(258, 42, 50)  # search item label
    box(318, 33, 140, 22, WHITE)  # search column
    fill(442, 42, 8, 4, INK)
    box(466, 33, 126, 22, WHITE)  # search text
    top = 64
    box(0, top, WIDTH, HEIGHT - top, WHITE)  # job list
    fill(1, top + 1, WIDTH - 2, 20, HEADER)
    x = 1
    for index, width in enumerate(COLUMNS):
        if index:
            fill(x, top + 1, 1, HEIGHT - top - 2, LINE)
        bar(x + 6, top + 9, width * 3 // 5)  # caption
        for row in range(8):
            y = top + 22 + row * 22
            if index == 0:
                if row == 1:
                    fill(1, y, WIDTH - 2, 21, SELECTED)
                fill(1, y + 21, WIDTH - 2, 1, LINE)
            fill(x + 6, y + 9, max(width - 16 - (row * 7 + index * 5) % 20, 10), 4, INK)
        x += width
    mark(116, 44, "1")
    mark(244, 44, "2")
    mark(578, 44, "3")
    mark(572, 226, "4")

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
