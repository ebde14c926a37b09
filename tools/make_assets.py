#!/usr/bin/python3
# Regenerates Tapwell's committed resources in res/ (icon, pictures, sounds); builds never run this.
#
# Needs: Debian's python3-pil (so run it with the system /usr/bin/python3), lame, and a
# TrueType font (fonts-dejavu-core). Output is byte-for-byte the same on every run:
# nothing random, no timestamps, and headers are written by hand rather than by Pillow.

import hashlib
import math
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    sys.exit("Pillow is missing: apt-get install python3-pil, then run with /usr/bin/python3")

ROOT = Path(__file__).resolve().parent.parent
RES = ROOT / "res"

SAMPLE_RATE = 44100
CLICK_FRAMES, BUTTON_FRAMES, BUTTON_SIZE = 5, 24, 10031  # the click, then silence: 627 ms in all
LANCZOS = Image.Resampling.LANCZOS

FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")


def font(size, bold=True):
    """DejaVu Sans at the given pixel size; Pillow's small built-in font if it is missing."""
    path = FONT_DIR / ("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf")
    if path.exists():
        return ImageFont.truetype(str(path), size)
    print(f"warning: {path} not found, using Pillow's default font", file=sys.stderr)
    return ImageFont.load_default()


def text_centered(draw, cx, cy, text, fnt, fill):
    # Centre by the measured ink box, which works for TrueType and bitmap fonts alike.
    left, top, right, bottom = draw.textbbox((0, 0), text, font=fnt)
    draw.text((cx - (left + right) / 2, cy - (top + bottom) / 2), text, font=fnt, fill=fill)


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1)
        color = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (w, y)], fill=color)
    return img


def write(name, data):
    path = RES / name
    path.write_bytes(data)
    print(f"wrote res/{name} ({len(data):,} bytes)")


# ---------------------------------------------------------------- bitmaps

def bitmap_info_header(width, height, bitcount, size_image, colors_used=0):
    # 2835 pixels per metre = 72 dpi; the value is informational only.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bitcount, 0,
                       size_image, 2835, 2835, colors_used, colors_used)


def dib_rows(raw, row_len):
    """Top-down packed rows -> bottom-up rows padded to 4 bytes, as BMP/ICO store them."""
    stride = (row_len + 3) // 4 * 4
    rows = [raw[i:i + row_len] for i in range(0, len(raw), row_len)]
    return b"".join(row + b"\0" * (stride - row_len) for row in reversed(rows))


def bmp_file(img):
    """A .bmp (file header + DIB) from an RGB image (24-bit) or P image (8-bit, 256 colours)."""
    width, height = img.size
    if img.mode == "RGB":
        pixels = dib_rows(img.tobytes("raw", "BGR"), width * 3)
        info = bitmap_info_header(width, height, 24, len(pixels))
        palette = b""
    elif img.mode == "P":
        pixels = dib_rows(img.tobytes(), width)
        info = bitmap_info_header(width, height, 8, len(pixels), colors_used=256)
        rgb = img.getpalette()
        rgb += [0] * (768 - len(rgb))  # a short palette still gets all 256 entries
        palette = b"".join(bytes((rgb[i + 2], rgb[i + 1], rgb[i], 0)) for i in range(0, 768, 3))
    else:
        raise ValueError(img.mode)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def ico_file(img):
    """A one-image .ico: 32-bit BGRA pixels, every alpha 255, plus an all-zero AND mask."""
    width, height = img.size
    xor = dib_rows(img.convert("RGBA").tobytes("raw", "BGRA"), width * 4)
    mask = bytes(((width + 31) // 32 * 4) * height)
    # ICO images record twice the height: the colour rows plus the mask rows.
    image = bitmap_info_header(width, height * 2, 32, len(xor) + len(mask)) + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


# ---------------------------------------------------------------- pictures

def draw_icon():
    """A light key cap with lines of 'typed' text and a pink cursor, on a blue tile."""
    S = 256  # drawn large, then shrunk to 32x32 for smooth edges
    img = vertical_gradient((S, S), (86, 150, 235), (44, 92, 190))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((30, 46, 226, 232), radius=44, fill=(24, 48, 112))      # shadow
    d.rounded_rectangle((30, 30, 226, 220), radius=44, fill=(196, 210, 236))    # cap sides
    d.rounded_rectangle((50, 42, 206, 188), radius=30, fill=(252, 253, 255))    # cap top
    ink = (52, 70, 110)
    d.rounded_rectangle((74, 70, 182, 94), radius=12, fill=ink)
    d.rounded_rectangle((74, 110, 182, 134), radius=12, fill=ink)
    d.rounded_rectangle((74, 150, 130, 174), radius=12, fill=ink)
    d.rounded_rectangle((146, 140, 166, 184), radius=8, fill=(236, 72, 140))   # text cursor
    return img.resize((32, 32), LANCZOS)


def draw_portrait():
    """Nerin: a friendly cartoon face on a soft blue-to-pink background."""
    W, H, K = 355, 373, 4  # drawn K times larger, then shrunk for smooth edges

    def box(x0, y0, x1, y1):
        return (x0 * K, y0 * K, x1 * K, y1 * K)

    img = vertical_gradient((W * K, H * K), (208, 230, 252), (252, 222, 236)).convert("RGBA")

    # Soft see-through bubbles in the background.
    glow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    g = ImageDraw.Draw(glow)
    for x, y, r in [(40, 50, 28), (318, 70, 36), (300, 250, 22), (36, 230, 18), (70, 140, 10),
                    (290, 160, 12), (330, 330, 30), (25, 340, 24)]:
        g.ellipse(box(x - r, y - r, x + r, y + r), fill=(255, 255, 255, 90))
    img = Image.alpha_composite(img, glow)
    d = ImageDraw.Draw(img)

    hair, hair_dark = (122, 72, 58), (92, 52, 42)
    skin, skin_shade = (255, 224, 198), (238, 196, 168)
    sweater, sweater_dark = (242, 140, 176), (222, 112, 152)

    # Long hair behind the head and shoulders.
    d.ellipse(box(62, 42, 292, 280), fill=hair)
    d.rounded_rectangle(box(66, 150, 288, 340), radius=50 * K, fill=hair)

    # Shoulders, collar and neck.
    d.ellipse(box(48, 292, 306, 470), fill=sweater)
    d.ellipse(box(60, 300, 294, 460), outline=sweater_dark, width=3 * K)
    d.rounded_rectangle(box(154, 240, 200, 314), radius=16 * K, fill=skin_shade)
    d.chord(box(132, 280, 222, 336), 0, 180, fill=(255, 255, 255))
    d.chord(box(146, 280, 208, 322), 0, 180, fill=skin_shade)

    # Ears and face.
    d.ellipse(box(82, 160, 110, 206), fill=skin_shade)
    d.ellipse(box(244, 160, 272, 206), fill=skin_shade)
    d.ellipse(box(94, 82, 260, 272), fill=skin)

    # Hair on top with a soft wavy fringe.
    d.chord(box(86, 52, 268, 226), 180, 360, fill=hair)
    for x, y, r in [(112, 132, 22), (146, 124, 24), (181, 120, 24), (215, 124, 24), (244, 134, 20)]:
        d.ellipse(box(x - r, y - r, x + r, y + r), fill=hair)
    d.arc(box(120, 66, 200, 110), 200, 300, fill=(160, 104, 84), width=5 * K)  # shine

    # A small pink heart hair clip.
    hx, hy = 234, 100
    d.ellipse(box(hx - 12, hy - 10, hx, hy + 2), fill=(236, 72, 140))
    d.ellipse(box(hx - 2, hy - 10, hx + 10, hy + 2), fill=(236, 72, 140))
    d.polygon([((hx - 11) * K, (hy - 1) * K), ((hx + 9) * K, (hy - 1) * K),
               ((hx - 1) * K, (hy + 12) * K)], fill=(236, 72, 140))

    # Eyebrows.
    d.arc(box(124, 150, 160, 170), 200, 330, fill=hair_dark, width=4 * K)
    d.arc(box(196, 150, 232, 170), 210, 340, fill=hair_dark, width=4 * K)

    # Eyes: white, brown iris, pupil, two sparkles, lash line on top.
    for cx in (142, 214):
        cy = 188
        d.ellipse(box(cx - 15, cy - 17, cx + 15, cy + 17), fill=(255, 255, 255))
        d.ellipse(box(cx - 11, cy - 13, cx + 11, cy + 15), fill=(96, 62, 48))
        d.ellipse(box(cx - 6, cy - 6, cx + 6, cy + 8), fill=(34, 22, 20))
        d.ellipse(box(cx + 1, cy - 9, cx + 8, cy - 2), fill=(255, 255, 255))
        d.ellipse(box(cx - 7, cy + 5, cx - 3, cy + 9), fill=(255, 255, 255))
        d.arc(box(cx - 17, cy - 19, cx + 17, cy + 17), 195, 345, fill=(50, 32, 28), width=4 * K)

    # Rosy cheeks, drawn see-through so the skin shows.
    blush = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(blush).ellipse(box(106, 210, 138, 228), fill=(255, 120, 150, 110))
    ImageDraw.Draw(blush).ellipse(box(218, 210, 250, 228), fill=(255, 120, 150, 110))
    img = Image.alpha_composite(img, blush)
    d = ImageDraw.Draw(img)

    # Nose and an open smile.
    d.arc(box(170, 204, 186, 218), 20, 160, fill=(214, 150, 128), width=3 * K)
    d.chord(box(150, 216, 206, 256), 0, 180, fill=(176, 60, 84))
    d.chord(box(162, 238, 194, 262), 180, 360, fill=(250, 138, 156))           # tongue
    d.rectangle(box(156, 234, 200, 238), fill=(176, 60, 84))
    d.chord(box(158, 234, 198, 242), 0, 180, fill=(176, 60, 84))
    d.arc(box(150, 216, 206, 256), 0, 180, fill=(140, 44, 64), width=2 * K)
    d.line([box(150, 236, 206, 236)[:2], box(150, 236, 206, 236)[2:]], fill=(140, 44, 64), width=2 * K)

    return img.convert("RGB").resize((W, H), LANCZOS)


def key_cap(d, x0, y0, x1, y1, color, side, label, caption, K):
    """A chunky keyboard key: dark base, coloured top face, big label and caption."""
    d.rounded_rectangle((x0, y0 + 14 * K, x1, y1), radius=30 * K, fill=(60, 70, 96))
    d.rounded_rectangle((x0, y0, x1, y1 - 14 * K), radius=30 * K, fill=side)
    d.rounded_rectangle((x0 + 16 * K, y0 + 10 * K, x1 - 16 * K, y1 - 40 * K), radius=22 * K, fill=color)
    cx = (x0 + x1) / 2
    text_centered(d, cx, y0 + 72 * K, label, font(92 * K), (255, 255, 255))
    text_centered(d, cx, y0 + 150 * K, caption, font(44 * K), (255, 255, 255))


def draw_tips():
    """How to use Tapwell in three steps: type text, click the target, press F5 (F4 pauses)."""
    N, K = 690, 2  # drawn K times larger, then shrunk for smooth edges

    def box(x0, y0, x1, y1):
        return (x0 * K, y0 * K, x1 * K, y1 * K)

    img = Image.new("RGB", (N * K, N * K), (240, 248, 255))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(box(6, 6, 684, 684), radius=30 * K, outline=(170, 196, 230), width=6 * K)

    pink, navy, blue = (236, 92, 150), (40, 56, 96), (66, 120, 210)
    label_font = font(50 * K)

    def badge(cx, cy, number):
        d.ellipse(box(cx - 40, cy - 40, cx + 40, cy + 40), fill=pink)
        text_centered(d, cx * K, cy * K, number, font(56 * K), (255, 255, 255))

    # Step 1: type your text into the box.
    badge(64, 66, "1")
    d.text((124 * K, 38 * K), "Type your text", font=label_font, fill=navy)
    d.rounded_rectangle(box(124, 114, 664, 200), radius=16 * K, fill=(255, 255, 255),
                        outline=blue, width=6 * K)
    sample_font = font(46 * K, bold=False)
    d.text((146 * K, 130 * K), "Hello there!", font=sample_font, fill=navy)
    text_end = d.textbbox((146 * K, 130 * K), "Hello there!", font=sample_font)[2]
    d.rectangle((text_end + 10 * K, 128 * K, text_end + 16 * K, 186 * K), fill=pink)  # text cursor

    # Step 2: click the window that should receive the text.
    badge(64, 268, "2")
    d.text((124 * K, 240 * K), "Click the target", font=label_font, fill=navy)
    d.rounded_rectangle(box(124, 316, 560, 430), radius=12 * K, fill=(255, 255, 255),
                        outline=(150, 160, 180), width=4 * K)
    d.rounded_rectangle(box(124, 316, 560, 350), radius=12 * K, fill=blue)
    d.rectangle(box(124, 336, 560, 350), fill=blue)
    for i, x in enumerate((530, 500, 470)):
        d.ellipse(box(x - 9, 324, x + 9, 342), fill=[(255, 110, 110), (255, 200, 90), (120, 210, 120)][i])
    d.rectangle(box(146, 364, 470, 410), fill=(238, 242, 250), outline=(170, 180, 200), width=3 * K)
    # Mouse pointer pointing into the field, outlined in white so it stands out.
    px, py = 416, 372
    arrow = [(0, 0), (0, 56), (14, 44), (24, 66), (35, 61), (25, 40), (42, 40)]
    d.polygon([((px + x) * K, (py + y) * K) for x, y in arrow], fill=(20, 24, 32),
              outline=(255, 255, 255), width=3 * K)

    # Step 3: F5 starts typing, F4 pauses.
    badge(64, 540, "3")
    key_cap(d, *box(124, 448, 384, 664), color=(58, 170, 100), side=(42, 128, 74),
            label="F5", caption="Start", K=K)
    key_cap(d, *box(404, 448, 664, 664), color=(242, 146, 48), side=(196, 108, 30),
            label="F4", caption="Pause", K=K)

    img = img.resize((N, N), LANCZOS)
    # Median cut without dithering is deterministic and keeps flat areas clean.
    return img.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


# ---------------------------------------------------------------- sounds

def chime_samples():
    """A music-box arpeggio C5 E5 G5 C6, panned left to right, silent before 2 s."""
    length = int(2.3 * SAMPLE_RATE)  # a little extra so lame yields more than 78 frames
    left, right = [0.0] * length, [0.0] * length
    notes = [(0.00, 523.25, 0.25), (0.16, 659.25, 0.42), (0.32, 783.99, 0.58), (0.48, 1046.50, 0.75)]
    partials = [(1, 1.00, 0.60), (2, 0.30, 0.25), (3, 0.12, 0.12), (4.2, 0.06, 0.05)]
    for start, freq, pan in notes:
        first = int(start * SAMPLE_RATE)
        for n in range(first, length):
            t = (n - first) / SAMPLE_RATE
            attack = min(1.0, t / 0.004)  # 4 ms attack avoids a click
            v = sum(a * math.exp(-t / tau) * math.sin(2 * math.pi * freq * m * t)
                    for m, a, tau in partials)
            v *= attack
            left[n] += v * (1 - pan)
            right[n] += v * pan
    # Fade everything to silence by 1.9 s: the first 78 frames (~2.01 s) hold the whole sound.
    for n in range(length):
        t = n / SAMPLE_RATE
        fade = 1.0 if t < 1.3 else max(0.0, (1.9 - t) / 0.6)
        left[n] *= fade
        right[n] *= fade
    return left, right


def tick_samples():
    """A soft 80 ms tick: two quickly damped tones, like tapping a small wooden key."""
    length = int(0.08 * SAMPLE_RATE)
    out = []
    for n in range(length):
        t = n / SAMPLE_RATE
        v = (0.7 * math.exp(-t / 0.006) * math.sin(2 * math.pi * 2100 * t)
             + 0.5 * math.exp(-t / 0.012) * math.sin(2 * math.pi * 1150 * t))
        v *= min(1.0, t / 0.0008) * min(1.0, (length - n) / (0.01 * SAMPLE_RATE))
        out.append(v)
    return out, out


def wav_bytes(left, right, peak=0.6):
    """16-bit stereo PCM, normalised so the loudest sample is `peak` of full scale."""
    scale = peak * 32767 / max(max(map(abs, left)), max(map(abs, right)))
    return b"".join(struct.pack("<hh", round(l * scale), round(r * scale)) for l, r in zip(left, right))


def lame_encode(left, right, bitrate, tmp):
    wav_path, mp3_path = tmp / "in.wav", tmp / "out.mp3"
    with wave.open(str(wav_path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(wav_bytes(left, right))
    # -t: no Xing/Info frame; CBR stereo at 44.1 kHz; lame adds no ID3 tag unless asked.
    subprocess.run(["lame", "--quiet", "-t", "--cbr", "-b", str(bitrate), "-m", "s",
                    "--resample", "44.1", "--noreplaygain", str(wav_path), str(mp3_path)],
                   check=True)
    return mp3_path.read_bytes()


MPEG1_L3_KBPS = [None, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, None]
MPEG1_RATES = [44100, 48000, 32000, None]


def parse_frame_header(data, pos):
    """(length, kbps, sample rate, channel mode) of the MPEG-1 Layer III frame at pos, or None."""
    if pos + 4 > len(data):
        return None
    b0, b1, b2, b3 = data[pos:pos + 4]
    # Sync bits, version MPEG-1 (0b11), layer III (0b01).
    if b0 != 0xFF or (b1 & 0xE0) != 0xE0 or (b1 >> 3) & 3 != 3 or (b1 >> 1) & 3 != 1:
        return None
    kbps, rate = MPEG1_L3_KBPS[b2 >> 4], MPEG1_RATES[(b2 >> 2) & 3]
    if kbps is None or rate is None:
        return None
    padding = (b2 >> 1) & 1
    return 144000 * kbps // rate + padding, kbps, rate, b3 >> 6


def split_frames(data):
    """The list of MPEG frames in data, skipping a leading ID3v2 tag; anything else is an error."""
    pos = 0
    if data[:3] == b"ID3":
        pos = 10 + syncsafe_decode(data[6:10])
    frames = []
    while pos < len(data):
        header = parse_frame_header(data, pos)
        if header is None:
            if data[pos:pos + 3] == b"TAG" and len(data) - pos == 128:
                break  # a trailing ID3v1 tag: dropped
            raise ValueError(f"no MPEG frame at byte {pos}")
        frames.append(data[pos:pos + header[0]])
        pos += header[0]
    if pos != len(data) and data[pos:pos + 3] != b"TAG":
        raise ValueError("last frame is cut short")
    return frames


def silent_frame(header, index):
    """The index-th frame of a CBR stream with `header`'s bit rate and mode, holding silence.

    Its side information is all zero: no scale factors, no Huffman data, and no main data taken
    from the frames before it, which therefore decode exactly as they did. The padding bit follows
    the stream's running length (417.96 bytes a frame at 128 kbit/s), as lame sets it.
    """
    length, kbps, rate, _ = parse_frame_header(header, 0)
    exact = 144000 * kbps
    size = (index + 1) * exact // rate - index * exact // rate
    padding = size - (length - ((header[2] >> 1) & 1))
    first = bytes((header[0], header[1], (header[2] & ~2) | (padding << 1), header[3]))
    side_information = 17 if (header[3] >> 6) == 3 else 32
    return first + bytes(side_information) + bytes(size - 4 - side_information)


def syncsafe_encode(n):
    return bytes((n >> s) & 0x7F for s in (21, 14, 7, 0))


def syncsafe_decode(b):
    return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]


def id3v24_tag(title, total_size):
    """An ID3v2.4 tag with one UTF-8 TIT2 frame, zero-padded to exactly total_size bytes."""
    text = b"\x03" + title.encode("utf-8")
    frame = b"TIT2" + syncsafe_encode(len(text)) + b"\0\0" + text
    padding = total_size - 10 - len(frame)
    if padding < 0:
        raise ValueError(f"no room for the tag: {total_size} bytes")
    return b"ID3\x04\x00\x00" + syncsafe_encode(total_size - 10) + frame + bytes(padding)


# ---------------------------------------------------------------- checks

def check(condition, what):
    if not condition:
        sys.exit(f"CHECK FAILED: {what}")


def check_ico(data):
    check(len(data) == 22 + 4264, "tapwell.ico total size")
    check(struct.unpack("<HHH", data[:6]) == (0, 1, 1), "ico header: one icon image")
    check(struct.unpack("<BBBBHHII", data[6:22]) == (32, 32, 0, 0, 1, 32, 4264, 22), "ico directory entry")
    image = data[22:]
    size, w, h, planes, bits, comp, size_image = struct.unpack("<IiiHHII", image[:24])
    check((size, w, h, planes, bits, comp) == (40, 32, 64, 1, 32, 0), "ico BITMAPINFOHEADER")
    check(size_image in (0, 4096 + 128), "ico biSizeImage")
    pixels, mask = image[40:40 + 4096], image[40 + 4096:]
    check(all(a == 255 for a in pixels[3::4]), "ico alpha all 255")
    check(mask == bytes(128), "ico AND mask all zero")


def check_bmp(data, name, width, height, bits, dib_size, size_image, offset, colors):
    check(len(data) == 14 + dib_size, f"{name} DIB size {len(data) - 14} != {dib_size}")
    magic, file_size, _, _, off_bits = struct.unpack("<2sIHHI", data[:14])
    check((magic, file_size, off_bits) == (b"BM", len(data), offset), f"{name} file header")
    fields = struct.unpack("<IiiHHIIiiII", data[14:54])
    check(fields[:7] == (40, width, height, 1, bits, 0, size_image), f"{name} BITMAPINFOHEADER")
    check(fields[9] == colors, f"{name} biClrUsed")
    stride = (width * bits // 8 + 3) // 4 * 4
    check(len(data) - offset == stride * height, f"{name} pixel rows")


def check_mp3(data, name, frame_count=None, kbps=None, total_size=None):
    frames = split_frames(data)  # raises if anything but an ID3v2 tag and frames is present
    check(data[-128:-125] != b"TAG", f"{name} has no ID3v1 tag")
    if frame_count is not None:
        check(len(frames) == frame_count, f"{name} frame count {len(frames)} != {frame_count}")
    for i, f in enumerate(frames):
        length, rate_kbps, rate, mode = parse_frame_header(f, 0)
        check(rate == 44100 and mode != 3, f"{name} frame {i}: 44.1 kHz two channels")
        check(kbps is None or rate_kbps == kbps, f"{name} frame {i}: {rate_kbps} kbit/s")
        check(b"Xing" not in f[:64] and b"Info" not in f[:64], f"{name} frame {i} is a Xing/Info frame")
    if total_size is not None:
        check(len(data) == total_size, f"{name} size {len(data)} != {total_size}")
        check(data[:6] == b"ID3\x04\x00\x00", f"{name} ID3v2.4 header")
        check(b"TIT2" in data[10:40], f"{name} title frame")
    return frames


# ---------------------------------------------------------------- main

def main():
    RES.mkdir(exist_ok=True)

    write("tapwell.ico", ico_file(draw_icon()))
    write("portrait.bmp", bmp_file(draw_portrait()))
    write("tips.bmp", bmp_file(draw_tips()))

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # The chime keeps exactly 78 frames behind a tag padded to a fixed file size.
        frames = split_frames(lame_encode(*chime_samples(), 320, tmp))[:78]
        audio = b"".join(frames)
        write("clip.mp3", id3v24_tag("Tapwell", 81619 - len(audio)) + audio)
        # Wine 8 stops a clip played through MCI while its last 157-175 ms are still on their way
        # to the sound device (its renderer reports the end once the last sample is queued), up to
        # 260 ms on a busy machine; so the click's own frames are followed by silent ones, and its
        # last audible sample comes 313 ms before the end.
        click = split_frames(lame_encode(*tick_samples(), 128, tmp))
        check(len(click) == CLICK_FRAMES, f"the click is {len(click)} frames, not {CLICK_FRAMES}")
        silence = [silent_frame(click[0], i) for i in range(len(click), BUTTON_FRAMES)]
        write("button.mp3", b"".join(click + silence))

    # Re-read everything from disk and check the exact formats.
    check_ico((RES / "tapwell.ico").read_bytes())
    check_bmp((RES / "portrait.bmp").read_bytes(), "portrait.bmp", 355, 373, 24,
              dib_size=398404, size_image=398364, offset=54, colors=0)
    check_bmp((RES / "tips.bmp").read_bytes(), "tips.bmp", 690, 690, 8,
              dib_size=478544, size_image=477480, offset=1078, colors=256)
    check_mp3((RES / "clip.mp3").read_bytes(), "clip.mp3", frame_count=78, kbps=320, total_size=81619)
    button = check_mp3((RES / "button.mp3").read_bytes(), "button.mp3", frame_count=BUTTON_FRAMES, kbps=128)
    check(len(b"".join(button)) == BUTTON_SIZE, f"button.mp3 size {len(b''.join(button))} != {BUTTON_SIZE}")
    check(all(frame[4:] == bytes(len(frame) - 4) for frame in button[CLICK_FRAMES:]),
          "button.mp3 ends in silent frames")

    print("all checks passed")
    for name in ("tapwell.ico", "portrait.bmp", "tips.bmp", "clip.mp3", "button.mp3"):
        print(f"  {hashlib.sha256((RES / name).read_bytes()).hexdigest()}  res/{name}")


if __name__ == "__main__":
    main()
