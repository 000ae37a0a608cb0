#!/usr/bin/env python3
"""Writes the DXF drawings of the import tests with ezdxf, one file per case, into the given folder."""
import os
import sys

import ezdxf


def new(units=4, version="R2013"):
    doc = ezdxf.new(version)
    doc.header["$INSUNITS"] = units
    return doc


def save(doc, out, name, fmt="asc"):
    doc.saveas(os.path.join(out, name + ".dxf"), fmt=fmt)


def main(out):
    os.makedirs(out, exist_ok=True)

    doc = new(4)
    doc.modelspace().add_line((0, 0), (1000, 500))
    save(doc, out, "line_mm")
    save(doc, out, "line_mm_binary", fmt="bin")
    doc.header["$INSUNITS"] = 0
    save(doc, out, "line_unitless")

    doc = new(4, "R12")
    doc.modelspace().add_line((0, 0), (1000, 500), dxfattribs={"layer": "Möbel"})
    save(doc, out, "r12_cp1252")
    save(doc, out, "r12_binary", fmt="bin")

    for name, units in [("unit_inch", 1), ("unit_foot", 2), ("unit_cm", 5), ("unit_m", 6), ("unit_dm", 14), ("unit_odd", 3)]:
        doc = new(units)
        doc.modelspace().add_line((0, 0), (1, 1))
        save(doc, out, name)

    doc = new()
    msp = doc.modelspace()
    msp.add_circle((0, 0), 10)
    msp.add_arc((0, 0), 10, 0, 10, dxfattribs={"layer": "arc10"})
    msp.add_arc((0, 0), 10, 0, 90, dxfattribs={"layer": "arc90"})
    msp.add_arc((0, 0), 10, 350, 10, dxfattribs={"layer": "arc350"})
    msp.add_ellipse((0, 0), major_axis=(20, 0), ratio=0.5, dxfattribs={"layer": "ellipse"})
    save(doc, out, "curves")

    doc = new()
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0)], format="xyseb", dxfattribs={"layer": "half"})
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0.5), (10, 10, 0, 0, 0.5), (0, 10, 0, 0, 0.5)],
                       format="xyseb", close=True, dxfattribs={"layer": "closed"})
    msp.add_lwpolyline([(5, 5)], dxfattribs={"layer": "single"})
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True, dxfattribs={"layer": "poly2d"})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"layer": "solid"})
    save(doc, out, "polylines")

    doc = new()
    msp = doc.modelspace()
    msp.add_mtext("{\\fArial|b0|i0|c0|p34;Erdgeschoss}\\PTreppenhaus", dxfattribs={"layer": "mtext", "char_height": 2.5})
    msp.add_text("   ", dxfattribs={"layer": "blank"})
    msp.add_text("klein", dxfattribs={"layer": "small", "height": 0.2})
    msp.add_text("Größe", dxfattribs={"layer": "rotated", "height": 5, "rotation": 90, "insert": (10, 20)})
    save(doc, out, "texts")

    doc = new()
    msp = doc.modelspace()
    for i in range(3):
        msp.add_linear_dim(base=(0, 5 + i), p1=(0, 0), p2=(10 + i, 0)).render()
    msp.add_leader([(0, 0), (5, 5), (10, 5)])
    save(doc, out, "dims_leader")

    doc = new()
    block = doc.blocks.new("B", base_point=(1, 1))
    block.add_line((1, 1), (2, 1), dxfattribs={"layer": "0"})
    block.add_line((1, 1), (1, 2), dxfattribs={"layer": "Wände"})
    inner = doc.blocks.new("N")
    inner.add_blockref("B", (0, 0), dxfattribs={"layer": "0"})
    msp = doc.modelspace()
    msp.add_blockref("B", (10, 10), dxfattribs={"layer": "Möbel"})
    msp.add_blockref("N", (20, 20), dxfattribs={"layer": "Küche"})
    msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "0"})
    msp.add_blockref("fehlt", (0, 0))
    save(doc, out, "blocks_layers")

    doc = new()
    block = doc.blocks.new("P")
    block.add_point((0, 0))
    block.add_line((0, 0), (1, 0))
    msp = doc.modelspace()
    ins = msp.add_blockref("P", (0, 0), dxfattribs={"layer": "zero"})
    ins.dxf.column_count = 0
    ins.dxf.row_count = 0
    ins = msp.add_blockref("P", (0, 0), dxfattribs={"layer": "wide"})
    ins.dxf.column_count = 150
    ins.dxf.row_count = 2
    ins.dxf.column_spacing = 2
    ins.dxf.row_spacing = 3
    save(doc, out, "arrays")

    doc = new()
    selfref = doc.blocks.new("S")
    selfref.add_line((0, 0), (1, 0))
    selfref.add_blockref("S", (0, 1))
    doc.modelspace().add_blockref("S", (0, 0))
    save(doc, out, "self_insert")

    doc = new()
    doc.modelspace().add_line((0, 0), (1, 0), dxfattribs={"layer": "model"})
    doc.layout("Layout1").add_line((0, 0), (1, 0), dxfattribs={"layer": "paper"})
    block = doc.blocks.new("PB")
    block.add_line((0, 0), (5, 0), dxfattribs={"layer": "inblock", "paperspace": 1})
    doc.modelspace().add_blockref("PB", (0, 0))
    save(doc, out, "paper_space")
    # ezdxf leaves the paper-space flag off block entities; a file may still carry it there.
    path = os.path.join(out, "paper_space.dxf")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("  8\ninblock\n", "  8\ninblock\n 67\n1\n"))

    for name, extra in [("limit_exact", 0), ("limit_over", 1)]:
        doc = new()
        block = doc.blocks.new("G")
        block.add_line((0, 0), (1, 0))
        msp = doc.modelspace()
        for i in range(20):
            ins = msp.add_blockref("G", (0, i * 1000))
            ins.dxf.column_count = 100
            ins.dxf.row_count = 100
            ins.dxf.column_spacing = 2
            ins.dxf.row_spacing = 2
        for i in range(extra):
            msp.add_line((0, -10), (1, -10))
        save(doc, out, name)

    # Arrays of arrays of objects that make nothing: no entity limit stops the expansion.
    doc = new()
    doc.blocks.new("C").add_point((0, 0))
    for name, inner in [("B", "C"), ("A", "B")]:
        ins = doc.blocks.new(name).add_blockref(inner, (0, 0))
        ins.dxf.column_count = 100
        ins.dxf.row_count = 100
    doc.modelspace().add_blockref("A", (0, 0))
    save(doc, out, "nested_arrays")

    doc = new()
    msp = doc.modelspace()
    msp.add_point((0, 0))
    msp.add_xline((0, 0), (1, 0))
    msp.add_point((1, 1))
    msp.add_hatch().paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])
    save(doc, out, "only_unsupported")

    doc = new()
    msp = doc.modelspace()
    msp.add_spline(fit_points=[(0, 0), (5, 5), (10, 0)], dxfattribs={"layer": "fit"})
    msp.add_open_spline([(0, 0), (2, 3), (4, 0), (6, 3)], dxfattribs={"layer": "control"})
    save(doc, out, "splines")


if __name__ == "__main__":
    main(sys.argv[1])
