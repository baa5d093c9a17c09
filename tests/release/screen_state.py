#!/usr/bin/env python3
"""Reads an X window dump (xwd -root) from stdin and says what the show's
screen holds: "black", "loading" (only the progress bar's band is lit) or
"picture" (light outside the band), followed by the lit share of the pixels
outside the band. Only 24/32-bit ZPixmap dumps, as Xvfb gives."""
import struct
import sys

# The progress bar's band in the 1280x720 drawing space, with a margin for
# the anti-aliased text.
BAND_TOP, BAND_BOTTOM = 340, 372


def main():
    data = sys.stdin.buffer.read()
    header_size, = struct.unpack(">I", data[0:4])
    fields = struct.unpack(">25I", data[0:100])
    width, height = fields[4], fields[5]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit("screen_state.py: %d bits per pixel is not supported" % bits_per_pixel)
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    lit_outside = lit_band = outside = 0
    for y in range(0, height, 2):
        row = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        in_band = BAND_TOP <= y * 720 // height <= BAND_BOTTOM
        for x in range(0, width * step, step * 2):
            lit = row[x] > 24 or row[x + 1] > 24 or row[x + 2] > 24
            if in_band:
                lit_band += lit
            else:
                outside += 1
                lit_outside += lit
    share = lit_outside / max(outside, 1)
    if share > 0.01:
        state = "picture"
    elif lit_band:
        state = "loading"
    else:
        state = "black"
    print("%s %.4f" % (state, share))


main()
