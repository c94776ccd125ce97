#!/usr/bin/python3
"""Writes the far-field files of two small antennas, simulated by openEMS.

The converter's tests read these files as a user's openEMS run would leave
them: each is the HDF5 file that openEMS's near-field to far-field transform
writes, untouched. Two antennas, both meshed coarsely so that each run takes
well under a minute on one core:

  dipole.h5  a half-wave dipole along z, fed at its centre, in free space;
             the far field at its resonance and at one and a half times it
             (where the dipole is three quarters of a wavelength long).
  patch.h5   a rectangular patch on a grounded substrate, fed by a probe,
             radiating up (+z); the far field at its resonance.

Both on the same mesh of directions: THETA 0, 5, ..., 180 and PHI 0, 5, ...,
360 (37 x 73). A resonance is where the feed's reflection is least, worked
out from the port's voltage and current over the excited band.

It also writes near_field.h5, one of the field recordings openEMS leaves
beside a far field (an HDF5 file that is not a far field), cut down to its
first face and frequency, for the converter's refusal.

Regenerate (needs Debian's python3-openems and python3-h5py; run with
Debian's own python3, which they are built for):

  /usr/bin/python3 tools/make_openems_fixtures.py [output directory]

The default output directory is tests/convert/openems/. The whole run
takes about a minute on one core. Runs do not repeat bit for bit: two runs
here put the dipole's peak directivity 0.001 dB apart, far inside what the
tests allow.
"""

import os
import shutil
import sys
import tempfile

import numpy as np

# Debian's python3-openems 0.0.35 still uses the aliases that numpy 1.24
# removed; they were the builtins.
for alias, builtin in (("float", float), ("int", int), ("complex", complex)):
    if not hasattr(np, alias):
        setattr(np, alias, builtin)

import h5py  # noqa: E402
from CSXCAD import ContinuousStructure  # noqa: E402
from openEMS import openEMS  # noqa: E402
from openEMS.physical_constants import C0  # noqa: E402

THETA_DEG = np.arange(0.0, 181.0, 5.0)
PHI_DEG = np.arange(0.0, 361.0, 5.0)
MM = 1e-3


def resonance_hz(port, sim_path, band_hz):
    """The frequency in the band where the port reflects least."""
    port.CalcPort(sim_path, band_hz)
    s11 = np.abs(port.uf_ref / port.uf_inc)
    best = np.argmin(s11)
    if s11[best] > 0.5:
        sys.exit("no resonance between %.2f and %.2f GHz (least reflection %.2f): the feed is not "
                 "connected to the antenna" % (band_hz[0] / 1e9, band_hz[-1] / 1e9, s11[best]))
    return float(band_hz[best])


# Absorbing layers rather than the cheaper first-order boundary: its
# reflections put the radiated power that openEMS stores, and so the
# directivity, 0.4 dB off for the dipole.


def run(fdtd, sim_path):
    # One thread: the machine these are made on is shared.
    fdtd.Run(sim_path, cleanup=True, verbose=0, numThreads=1)


def dipole(sim_path, out_file):
    f0, fc = 1e9, 0.5e9
    wavelength_mm = C0 / f0 / MM
    length_mm = 0.47 * wavelength_mm  # a thin dipole resonates a little short of half a wave
    gap_mm = 2.0
    air_mm = wavelength_mm / 2  # from the dipole to the absorbing boundary

    fdtd = openEMS(NrTS=20000, EndCriteria=1e-4)
    fdtd.SetGaussExcite(f0, fc)
    fdtd.SetBoundaryCond(["PML_8"] * 6)
    csx = ContinuousStructure()
    fdtd.SetCSX(csx)
    mesh = csx.GetGrid()
    mesh.SetDeltaUnit(MM)

    half = length_mm / 2
    mesh.AddLine("x", [-air_mm, -1.0, 0.0, 1.0, air_mm])
    mesh.AddLine("y", [-air_mm, -1.0, 0.0, 1.0, air_mm])
    mesh.AddLine("z", [-half - air_mm, -half, -gap_mm / 2, gap_mm / 2, half, half + air_mm])
    max_cell_mm = C0 / (f0 + fc) / MM / 15
    mesh.SmoothMeshLines("all", max_cell_mm, 1.4)

    wire = csx.AddMetal("dipole")
    wire.AddBox([0, 0, -half], [0, 0, -gap_mm / 2], priority=10)
    wire.AddBox([0, 0, gap_mm / 2], [0, 0, half], priority=10)
    port = fdtd.AddLumpedPort(1, 73.0, [0, 0, -gap_mm / 2], [0, 0, gap_mm / 2], "z", 1.0, priority=5)
    box = fdtd.CreateNF2FFBox()

    run(fdtd, sim_path)
    f_res = resonance_hz(port, sim_path, np.linspace(0.7e9, 1.3e9, 121))
    box.CalcNF2FF(sim_path, [f_res, 1.5 * f_res], THETA_DEG, PHI_DEG, outfile=out_file)
    return f_res


def patch(sim_path, out_file):
    f0, fc = 2.4e9, 1.0e9
    eps_r, substrate_mm = 3.38, 1.524
    patch_x_mm, patch_y_mm = 40.0, 32.0  # resonant along y
    feed_y_mm = -6.0  # off centre, where the patch's impedance is near 50 ohms
    ground_mm = 70.0
    max_cell_mm = C0 / (f0 + fc) / MM / 15
    # A quarter wave of air around the antenna inside the eight cells of
    # the absorbing layer: the far-field box sits between them, and where
    # the layer reached the ground plane the box cut through it. Below the
    # ground a half wave: with as much below as above, this engine's build
    # loses the feed (the port sees a bare capacitance), which the check of
    # the reflection in resonance_hz catches.
    air_mm = C0 / f0 / MM / 4 + 8 * max_cell_mm
    below_mm = C0 / f0 / MM / 2

    fdtd = openEMS(NrTS=30000, EndCriteria=1e-4)
    fdtd.SetGaussExcite(f0, fc)
    fdtd.SetBoundaryCond(["PML_8"] * 6)
    csx = ContinuousStructure()
    fdtd.SetCSX(csx)
    mesh = csx.GetGrid()
    mesh.SetDeltaUnit(MM)

    g = ground_mm / 2
    mesh.AddLine("x", [-g - air_mm, -g, -patch_x_mm / 2, 0.0, patch_x_mm / 2, g, g + air_mm])
    mesh.AddLine("y", [-g - air_mm, -g, -patch_y_mm / 2, feed_y_mm, patch_y_mm / 2, g, g + air_mm])
    mesh.AddLine("z", [-below_mm, 0.0, substrate_mm / 2, substrate_mm, substrate_mm + air_mm])
    mesh.SmoothMeshLines("all", max_cell_mm, 1.4)

    substrate = csx.AddMaterial("substrate", epsilon=eps_r)
    substrate.AddBox([-g, -g, 0], [g, g, substrate_mm], priority=0)
    ground = csx.AddMetal("ground")
    ground.AddBox([-g, -g, 0], [g, g, 0], priority=10)
    top = csx.AddMetal("patch")
    top.AddBox([-patch_x_mm / 2, -patch_y_mm / 2, substrate_mm],
               [patch_x_mm / 2, patch_y_mm / 2, substrate_mm], priority=10)
    port = fdtd.AddLumpedPort(1, 50.0, [0, feed_y_mm, 0], [0, feed_y_mm, substrate_mm], "z", 1.0, priority=5)
    box = fdtd.CreateNF2FFBox()

    run(fdtd, sim_path)
    f_res = resonance_hz(port, sim_path, np.linspace(1.8e9, 3.0e9, 121))
    box.CalcNF2FF(sim_path, [f_res], THETA_DEG, PHI_DEG, outfile=out_file)
    return f_res, box


def cut_down_near_field(source, target):
    """One face of a near-field recording, its mesh and first time step or
    frequency: small, and laid out as openEMS writes them."""
    with h5py.File(source, "r") as near, h5py.File(target, "w") as out:
        near.copy("Mesh", out)
        field = out.create_group("FieldData")
        for kind in near["FieldData"]:
            group = near["FieldData"][kind]
            first = sorted(group.keys())[0]
            target_group = field.create_group(kind)
            group.copy(first, target_group)
            for key, value in group.attrs.items():
                target_group.attrs[key] = value


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "convert", "openems")
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kalmur-openems-")
    try:
        sim = os.path.join(work, "dipole")
        f_dipole = dipole(sim, "dipole.h5")
        shutil.copy(os.path.join(sim, "dipole.h5"), os.path.join(out_dir, "dipole.h5"))
        print("dipole.h5: resonance %.4f GHz" % (f_dipole / 1e9))

        sim = os.path.join(work, "patch")
        f_patch, box = patch(sim, "patch.h5")
        shutil.copy(os.path.join(sim, "patch.h5"), os.path.join(out_dir, "patch.h5"))
        print("patch.h5: resonance %.4f GHz" % (f_patch / 1e9))

        cut_down_near_field(os.path.join(sim, box.e_file + "_0.h5"), os.path.join(out_dir, "near_field.h5"))
        print("near_field.h5")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
