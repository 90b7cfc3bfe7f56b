#!/usr/bin/python3
"""Makes an R12 DXF drawing with ezdxf, ASCII or binary, and prints ezdxf's
reading of it: one line per header variable and per table record.

usage: make_dxf.py OUT.dxf ascii|bin [empty]

With "empty" the entities section is left empty (the tables as ever).
"""
import sys

import ezdxf


def build(path, form, empty=False):
    doc = ezdxf.new("R12")
    doc.header["$MENU"] = "acad"
    doc.header["$LTSCALE"] = 2.5
    doc.header["$TEXTSIZE"] = 0.35
    doc.header["$INSBASE"] = (1.5, 2.5, 3.5)
    doc.header["$LIMMAX"] = (420.0, 297.0)
    doc.header["$CLAYER"] = "WALL"
    doc.header["$ORTHOMODE"] = 1
    doc.header["$DIMTOL"] = 1
    doc.header["$USERI3"] = 42
    doc.layers.remove("Defpoints")
    doc.linetypes.add("DASHED2", [0.75, 0.5, -0.25], description="Dashed __ __")
    doc.linetypes.add("DOTS", [0.2, 0.0, -0.2], description="Dots . .")
    doc.layers.add("WALL", color=3, linetype="DASHED2")
    doc.layers.add("DOOR", color=5, linetype="DOTS")
    doc.styles.new("NOTE", dxfattribs={"font": "romans.shx", "height": 2.5, "width": 0.8, "oblique": 15.0})
    ds = doc.dimstyles.new("ARCH")
    ds.dxf.dimscale = 50.0
    ds.dxf.dimasz = 0.18
    ds.dxf.dimtxt = 0.2
    ds.dxf.dimtad = 1
    doc.views.new("PLAN", dxfattribs={"height": 10.0, "width": 20.0, "center": (5.0, 6.0)})
    doc.ucs.new("TILT", dxfattribs={"origin": (1.0, 2.0, 3.0), "xaxis": (0.0, 1.0, 0.0), "yaxis": (-1.0, 0.0, 0.0)})
    doc.appids.new("TEKUMA")
    if not empty:
        doc.modelspace().add_line((0, 0), (1, 1), dxfattribs={"layer": "WALL"})
    doc.saveas(path, fmt="bin" if form == "bin" else "asc")


def fmt(v):
    if isinstance(v, (tuple, list)) or hasattr(v, "x"):
        return " ".join(repr(float(c)) for c in v)
    if isinstance(v, float):
        return repr(v)
    return str(v)


# The table fields the library reads, by ezdxf's attribute names.
FIELDS = {
    "LAYER": ["color"],
    "LTYPE": ["description"],
    "STYLE": ["height", "width", "oblique", "generation_flags", "last_height", "font", "bigfont"],
    "DIMSTYLE": ["dimscale", "dimasz", "dimexo", "dimdli", "dimexe", "dimrnd", "dimdle", "dimtp", "dimtm",
                 "dimtxt", "dimcen", "dimtsz", "dimaltf", "dimlfac", "dimtvp", "dimtol", "dimlim", "dimtih",
                 "dimtoh", "dimse1", "dimse2", "dimtad", "dimzin", "dimalt", "dimaltd", "dimtofl", "dimsah",
                 "dimtix", "dimsoxd", "dimpost", "dimapost", "dimblk", "dimblk1", "dimblk2", "dimclrd",
                 "dimclre", "dimclrt", "dimtfac", "dimgap"],
    "VIEW": ["height", "width", "center", "direction", "target", "focal_length", "view_twist",
             "front_clipping", "back_clipping", "view_mode"],
    "UCS": ["origin", "xaxis", "yaxis"],
    "VPORT": ["lower_left", "upper_right", "center", "snap_base", "snap_spacing", "grid_spacing",
              "direction_point", "target_point", "height", "aspect_ratio", "focal_length", "front_clipping",
              "back_clipping", "snap_rotation", "view_twist", "view_mode", "circle_zoom", "fast_zoom",
              "ucs_icon", "snap_on", "grid_on", "snap_style", "snap_isopair"],
    "APPID": [],
}


def fmt(v):
    if isinstance(v, (tuple, list)) or hasattr(v, "x"):
        return ",".join(repr(float(c)) for c in v)
    if isinstance(v, float):
        return repr(v)
    return str(v).replace(" ", ",")


def dump(path):
    doc = ezdxf.readfile(path)
    raw = open(path, "rb").read()
    for name in doc.header.varnames():
        print("H", name, fmt(doc.header[name]).replace(",", " "))
    for t, table in (("LAYER", doc.layers), ("LTYPE", doc.linetypes), ("STYLE", doc.styles),
                     ("DIMSTYLE", doc.dimstyles), ("VIEW", doc.views), ("UCS", doc.ucs), ("APPID", doc.appids),
                     ("VPORT", doc.viewports)):
        i = 0
        for e in table:
            d = e.dxf
            # Records that ezdxf adds on reading are not in the file.
            if d.name.encode("cp932") not in raw:
                continue
            fields = {"name": d.name, "flags": d.get("flags", 0)}
            for attr in FIELDS[t]:
                if d.hasattr(attr):
                    fields[attr] = fmt(d.get(attr))
            if t == "LAYER":
                fields["ltype"] = d.linetype
            elif t == "LTYPE":
                tags = e.pattern_tags.tags
                dashes = [v.value for v in tags if v.code == 49]
                fields.update(count=len(dashes), length=tags.get_first_value(40, 0.0) if len(tags) else 0.0,
                              dashes=",".join(repr(x) for x in dashes) or "-")
            print("T", t, i, " ".join("%s=%s" % (k, fmt(v) if v != "" else "-") for k, v in fields.items()))
            i += 1


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "empty")
    dump(sys.argv[1])
