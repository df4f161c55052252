#!/usr/bin/env python3
"""What epubcheck says of the EPUB files Quillbrook makes of the shipped
samples, as EPUB 2 and as EPUB 3: errors and warnings per book.

    python3 bench/epubcheck_counts.py [build/release/program/quillbrook]
"""
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
PROGRAM = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build/release/program/quillbrook")
SAMPLES = sorted((ROOT / "resources/Samples").glob("*.mobi"))
EPUBCHECK = ["java", "-jar", "/usr/share/java/epubcheck.jar"]


def counts(epub):
    """The errors (fatal ones with them) and warnings epubcheck reports."""
    report = subprocess.run(EPUBCHECK + [str(epub)], capture_output=True, text=True)
    said = report.stdout + report.stderr
    found = re.search(r"Messages: (\d+) fatals? / (\d+) errors? / (\d+) warnings?", said)
    if found:
        return int(found.group(1)) + int(found.group(2)), int(found.group(3))
    if "No errors or warnings detected" in said:
        return 0, 0
    sys.exit(f"epubcheck gave no counts for {epub}:\n{said}")


def main():
    table = {}
    with tempfile.TemporaryDirectory() as folder:
        for version in ("2", "3"):
            output = pathlib.Path(folder) / version
            output.mkdir()
            subprocess.run([PROGRAM, "--convert", "--quiet", "--epub-version", version,
                            "--output", str(output)] + [str(s) for s in SAMPLES], check=True)
            for sample in SAMPLES:
                table.setdefault(sample.stem, {})[version] = counts(output / (sample.stem + ".epub"))
    print(f"{'sample':<22} {'EPUB 2':>22} {'EPUB 3':>22}")
    for name, row in table.items():
        cells = [f"{e} errors, {w} warnings" for e, w in (row["2"], row["3"])]
        print(f"{name:<22} {cells[0]:>22} {cells[1]:>22}")


if __name__ == "__main__":
    main()
