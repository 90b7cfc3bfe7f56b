#!/usr/bin/python3
"""Draws the four start-up pictures of the splash program: a plan drawn in
lines on a coloured ground, the system's name and a number to tell them
apart. 8 bits per pixel with a colour table, uncompressed, as the program's
resources are; 556 x 413 pixels, the fourth one row taller.

    /usr/bin/python3 draw.py OUTDIR
"""
import sys
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
GROUNDS = [(20, 60, 120), (30, 90, 60), (110, 50, 30), (60, 60, 70)]


def picture(index, height):
    w = 556
    img = Image.new("RGB", (w, height))
    d = ImageDraw.Draw(img)
    r0, g0, b0 = GROUNDS[index]
    for y in range(height):
        t = y / (height - 1)
        d.line([(0, y), (w, y)], fill=(int(r0 + (255 - r0) * t * 0.35), int(g0 + (255 - g0) * t * 0.35),
                                       int(b0 + (255 - b0) * t * 0.35)))
    ink = (235, 240, 250)
    # A small plan: outer walls, inner walls, a door swing and a window.
    x0, y0, x1, y1 = 300, 70, 520, 300
    d.rectangle([x0, y0, x1, y1], outline=ink, width=5)
    d.line([(x0, 180), (430, 180)], fill=ink, width=3)
    d.line([(430, y0), (430, 240)], fill=ink, width=3)
    d.arc([430 - 40, 240 - 40, 430 + 40, 240 + 40], 90, 180, fill=ink, width=2)
    d.line([(360, y1), (460, y1)], fill=(130, 190, 255), width=5)
    for gx in range(x0, x1 + 1, 55):
        d.line([(gx, y0 - 25), (gx, y0 - 10)], fill=ink, width=1)
    d.line([(x0, y1 + 20), (x1, y1 + 20)], fill=ink, width=1)
    d.text(((x0 + x1) // 2 - 20, y1 + 24), "7,200", font=ImageFont.truetype(FONT, 14), fill=ink)
    big = ImageFont.truetype(FONT, 54)
    small = ImageFont.truetype(FONT, 20)
    d.text((36, 80), "Tekuma", font=big, fill=(255, 255, 255))
    d.text((40, 150), "建築図面 CAD", font=small, fill=ink)
    d.text((40, 180), "平面・断面・立面", font=small, fill=ink)
    d.text((40, 340), "起動しています…", font=small, fill=ink)
    d.text((w - 40, height - 36), str(index + 1), font=small, fill=ink)
    return img.quantize(colors=256, method=Image.Quantize.MEDIANCUT)


def main():
    out = sys.argv[1]
    for i in range(4):
        picture(i, 414 if i == 3 else 413).save(f"{out}/splash{i + 1}.bmp")


main()
