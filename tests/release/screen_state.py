#!/usr/bin/env python3
"""What the show's screen holds: "black", "loading" (only the progress bar's
band is lit) or "picture" (light outside the band), followed by the lit
share of the pixels outside the band. Only 24/32-bit ZPixmap dumps, as Xvfb
gives.

  screen_state.py < dump.xwd        one X window dump (xwd -root)
  screen_state.py --watch PID LIMIT PICTURES
      dumps the screen (xwd -root) every half second until the loading bar
      has been seen and then PICTURES dumps showed a picture, process PID
      has ended, or LIMIT seconds have passed; prints "SEEN_LOADING PICTURES
      SECONDS" (the first two 0 or 1 and a count).

The watch runs while the show loads on the same cores: one process for the
whole wait (not one per dump), and every pixel is looked at with byte-string
operations (which run in C) instead of a Python loop per pixel."""
import os
import struct
import subprocess
import sys
import time

# The progress bar's band in the 1280x720 drawing space, with a margin for
# the anti-aliased text.
BAND_TOP, BAND_BOTTOM = 340, 372

# 1 for a channel value that counts as lit, 0 otherwise.
LIT = bytes(1 if value > 24 else 0 for value in range(256))


def lit_pixels(rows, step):
    """The pixels of `rows` (whole rows, `step` bytes a pixel) with a lit
    colour channel: the three channels' lit flags ORed as one big integer,
    one byte a pixel, then its set bits counted."""
    lit = 0
    for channel in range(3):
        lit |= int.from_bytes(rows[channel::step].translate(LIT), "little")
    return lit.bit_count()


def screen_state(data):
    header_size, = struct.unpack(">I", data[0:4])
    fields = struct.unpack(">25I", data[0:100])
    width, height = fields[4], fields[5]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError("%d bits per pixel is not supported" % bits_per_pixel)
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    row_bytes = width * step
    if len(pixels) < bytes_per_line * height:
        raise ValueError("the dump holds %d of %d bytes" % (len(pixels), bytes_per_line * height))

    def rows(first, end):
        if bytes_per_line == row_bytes:
            return pixels[first * row_bytes:end * row_bytes]
        return b"".join(pixels[y * bytes_per_line:y * bytes_per_line + row_bytes] for y in range(first, end))

    band = [y for y in range(height) if BAND_TOP <= y * 720 // height <= BAND_BOTTOM]
    band_first, band_end = (band[0], band[-1] + 1) if band else (height, height)
    lit_band = lit_pixels(rows(band_first, band_end), step)
    lit_outside = lit_pixels(rows(0, band_first), step) + lit_pixels(rows(band_end, height), step)
    outside = width * (height - (band_end - band_first))
    share = lit_outside / max(outside, 1)
    if share > 0.01:
        state = "picture"
    elif lit_band:
        state = "loading"
    else:
        state = "black"
    return state, share


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def watch(pid, limit, wanted):
    seen_loading, pictures, began = 0, 0, time.monotonic()
    while alive(pid) and pictures < wanted and time.monotonic() - began <= limit:
        dump = subprocess.run(["xwd", "-root", "-silent"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            state = screen_state(dump.stdout)[0] if dump.returncode == 0 else "none"
        except (ValueError, struct.error):
            state = "none"  # no display yet, or a dump cut short
        if state == "loading":
            seen_loading = 1
        elif state == "picture" and seen_loading:
            pictures += 1
        if pictures < wanted:
            time.sleep(0.5)
    print("%d %d %d" % (seen_loading, pictures, round(time.monotonic() - began)))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--watch":
        watch(int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]))
        return
    try:
        state, share = screen_state(sys.stdin.buffer.read())
    except (ValueError, struct.error) as error:
        sys.exit("screen_state.py: %s" % error)
    print("%s %.4f" % (state, share))


main()
