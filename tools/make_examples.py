#!/usr/bin/env python3
"""Writes the example pattern files into examples/.

Each file is worked out here from the far field of a few half-wave dipoles
(with their mirror images for a perfectly conducting ground), laid out as a
modelling program might print its far-field table: a title, some parameter
lines, the column heading that starts with "ANGLE", and one sample a line
with the vertical angle in positions 1-10, the azimuth in 15-19 and three
levels in 28-38, 42-49 and 56-63 (vertical polarisation, horizontal
polarisation, total), each in dB below the pattern's maximum. Lines end in
CR LF. Every file is read back by the program's field positions before
this script finishes.

Usage: tools/make_examples.py [output directory]   (default: examples/)
"""

import cmath
import math
import os
import sys

AZIMUTHS_DEG = list(range(0, 361, 10))  # 37 samples a row, both ends included
FLOOR_DB = -99.99
WAVELENGTH_M = 299.792458 / 14.2  # a 14.2 MHz design frequency
K = 2 * math.pi  # wave number, positions in wavelengths


# --- vectors -----------------------------------------------------------------

def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def scale(v, s):
    return tuple(x * s for x in v)


def minus(a, b):
    return tuple(x - y for x, y in zip(a, b))


def direction(vertical_deg, azimuth_deg):
    """Unit vectors r, theta, phi; vertical angle 0 is straight up."""
    t, p = math.radians(vertical_deg), math.radians(azimuth_deg)
    r = (math.sin(t) * math.cos(p), math.sin(t) * math.sin(p), math.cos(t))
    theta = (math.cos(t) * math.cos(p), math.cos(t) * math.sin(p), -math.sin(t))
    phi = (-math.sin(p), math.cos(p), 0.0)
    return r, theta, phi


# --- antennas ----------------------------------------------------------------

class Dipole:
    """A half-wave dipole: unit axis, centre (in wavelengths), current."""

    def __init__(self, axis, centre=(0.0, 0.0, 0.0), current=1.0):
        self.axis, self.centre, self.current = axis, centre, current

    def mirrored(self):
        """Its image in a perfect ground at z = 0: horizontal currents flip."""
        ax, ay, az = self.axis
        cx, cy, cz = self.centre
        return Dipole((-ax, -ay, az), (cx, cy, -cz), self.current)

    def field(self, r):
        """Complex far-field vector towards unit direction r."""
        cos_psi = dot(self.axis, r)
        across = minus(self.axis, scale(r, cos_psi))  # the axis seen from r
        sin_squared = dot(across, across)
        if sin_squared < 1e-12:
            return (0j, 0j, 0j)
        strength = math.cos(math.pi / 2 * cos_psi) / sin_squared
        phase = self.current * cmath.exp(1j * K * dot(self.centre, r)) * strength
        return tuple(phase * a for a in across)


def with_ground(dipoles):
    return dipoles + [d.mirrored() for d in dipoles]


def field_components(dipoles, vertical_deg, azimuth_deg):
    """Magnitudes of the vertically and horizontally polarised field."""
    r, theta, phi = direction(vertical_deg, azimuth_deg)
    total = [0j, 0j, 0j]
    for dipole in dipoles:
        total = [t + f for t, f in zip(total, dipole.field(r))]
    return abs(sum(t * u for t, u in zip(total, theta))), abs(sum(t * u for t, u in zip(total, phi)))


# --- the table ---------------------------------------------------------------

def db_below(value, maximum):
    if value <= 0 or maximum <= 0:
        return FLOOR_DB
    return max(FLOOR_DB, 20 * math.log10(value / maximum))


def levels(dipoles, vertical_angles):
    """(vertical angle, azimuth, vertical dB, horizontal dB, total dB) rows."""
    raw = []
    for vertical in vertical_angles:
        for azimuth in AZIMUTHS_DEG:
            v, h = field_components(dipoles, vertical, azimuth)
            raw.append((vertical, azimuth, v, h, math.hypot(v, h)))
    maximum = max(sample[4] for sample in raw)
    return [(a, b, db_below(v, maximum), db_below(h, maximum), db_below(t, maximum)) for a, b, v, h, t in raw]


def number(value, width):
    text = f"{value:{width}.2f}"
    return text.replace("-0.00", " 0.00")


def sample_line(vertical, azimuth, vertical_db, horizontal_db, total_db):
    # The vertical angle starts the line: the reader skips leading blanks,
    # so a right-aligned first field would shift every other field.
    line = (f"{vertical:<10.2f}" + " " * 4 + f"{azimuth:5.1f}" + " " * 8 + number(vertical_db, 11) + " " * 3
            + number(horizontal_db, 8) + " " * 6 + number(total_db, 8))
    assert len(line) == 63, line
    return line


def pattern_text(title, parameters, samples):
    heading = [
        "VERT.         AZIM.           VERT. POL.   HOR. POL.     TOTAL",
        "ANGLE         ANGLE               DB          DB           DB",
    ]
    lines = [title, ""] + parameters + [""] + heading + [sample_line(*s) for s in samples]
    return "".join(line + "\r\n" for line in lines)


# --- reading back by field positions ---------------------------------------

def items_of(text):
    """The file as the reader takes it: items end at CR or comma."""
    items = []
    for line in text.split("\r\n")[:-1]:
        for part in line.split(","):
            items.append(part.lstrip(" \t").rstrip(" "))
    return items


def text_to_number(field):
    compact = "".join(c for c in field if c not in " \t")
    return float(compact) if compact else 0.0


def check_pattern(text, samples):
    items = items_of(text)
    header = next(i for i, item in enumerate(items) if item[:5] == "ANGLE")
    assert not any("," in item for item in items), "a comma would split a sample"
    read = items[header + 1:]
    assert len(read) == len(samples), (len(read), len(samples))
    for item, (vertical, azimuth, vertical_db, horizontal_db, total_db) in zip(read, samples):
        for gap in (item[10:14], item[19:27], item[38:41], item[49:55]):
            assert gap.strip() == "", item
        assert text_to_number(item[0:10]) == float(f"{vertical:.2f}"), item
        assert round(text_to_number(item[14:19])) == azimuth, item
        assert abs(text_to_number(item[27:38]) - vertical_db) <= 0.005, item
        assert abs(text_to_number(item[41:49]) - horizontal_db) <= 0.005, item
        assert abs(text_to_number(item[55:63]) - total_db) <= 0.005, item
    assert max(text_to_number(item[55:63]) for item in read) == 0.0
    assert len(read) % len(AZIMUTHS_DEG) == 0


# --- the examples ------------------------------------------------------------

def steps(first, last, step):
    count = int(round((last - first) / step))
    return [first + k * step for k in range(count + 1)]


def endfire_array():
    """Three horizontal dipoles along x on a boom along y, fed for a beam
    towards azimuth 90: reflector, driven element, director."""
    positions = [-0.2, 0.0, 0.15]
    amplitudes = [0.8, 1.0, 0.7]
    phase_per_wavelength = 1.15 * K  # a little beyond plain endfire: a narrower beam
    return [Dipole((1.0, 0.0, 0.0), (0.0, y, 0.0), a * cmath.exp(-1j * phase_per_wavelength * y))
            for y, a in zip(positions, amplitudes)]


def examples():
    half_wave = f"DIPOLE LENGTH {WAVELENGTH_M / 2:.3f} M (HALF WAVE)   FREQUENCY 14.200 MHZ"
    horizontal = Dipole((1.0, 0.0, 0.0))
    over_ground = with_ground([Dipole((1.0, 0.0, 0.0), (0.0, 0.0, 0.5))])
    vertical = [Dipole((0.0, 0.0, 1.0))]  # the quarter-wave radiator and its image
    return [
        ("dipole_free_space.pat", "HORIZONTAL HALF-WAVE DIPOLE IN FREE SPACE",
         [half_wave, "AXIS ALONG AZIMUTH 0 DEG   NO GROUND"], [horizontal], steps(0, 180, 5)),
        ("dipole_over_ground.pat", "HORIZONTAL HALF-WAVE DIPOLE OVER PERFECT GROUND",
         [half_wave, "AXIS ALONG AZIMUTH 0 DEG   HEIGHT 0.50 WAVELENGTH   PERFECT GROUND"], over_ground,
         steps(0, 90, 5)),
        ("vertical_over_ground.pat", "QUARTER-WAVE VERTICAL OVER PERFECT GROUND",
         [f"RADIATOR LENGTH {WAVELENGTH_M / 4:.3f} M   FREQUENCY 14.200 MHZ", "BASE AT GROUND LEVEL   PERFECT GROUND"],
         vertical, steps(0, 90, 5)),
        ("three_element_array.pat", "THREE-ELEMENT ENDFIRE ARRAY IN FREE SPACE",
         ["REFLECTOR -0.20 WL   DRIVEN 0.00 WL   DIRECTOR 0.15 WL   BOOM ALONG AZIMUTH 90 DEG",
          "CURRENTS 0.8 1.0 0.7   PHASE STEP 1.15 X ENDFIRE   FREQUENCY 14.200 MHZ"],
         endfire_array(), steps(0, 180, 5)),
    ]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "examples")
    os.makedirs(out_dir, exist_ok=True)
    for name, title, parameters, dipoles, vertical_angles in examples():
        samples = levels(dipoles, vertical_angles)
        text = pattern_text(title, parameters, samples)
        check_pattern(text, samples)
        with open(os.path.join(out_dir, name), "w", newline="") as file:
            file.write(text)
        print(f"{name}: {len(samples)} samples")


if __name__ == "__main__":
    main()
