"""One row of bench/report's table, appended to the file KMX_REPORT names (nothing without it).

Each measuring script prints its own figures in full and adds its headline rows here:
what was measured, its figure, the floor's, the ratio, the target and whether it was met.
"""
import os


def report(what, value, floor="", ratio=None, target="", met=None):
    path = os.environ.get("KMX_REPORT")
    if not path:
        return
    ratio_text = "" if ratio is None else f"{ratio:.2f}x"
    verdict = "" if met is None else ("met" if met else "MISSED")
    with open(path, "a", encoding="utf-8") as out:
        out.write("\t".join([what, value, floor, ratio_text, target, verdict]) + "\n")
