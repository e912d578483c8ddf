"""The README's example is examples/case118_study.py as it stands, and the
output the README shows is what it prints."""

import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def indented_blocks(lines, start):
    """The blocks of lines indented by four spaces after line start, in order."""
    blocks, block = [], []
    for line in lines[start:] + [""]:
        if line.startswith("    ") or (block and line == ""):
            block.append(line[4:])
        elif block:
            blocks.append("\n".join(block).rstrip("\n") + "\n")
            block = []
    return blocks


def test_the_readme_shows_the_example_and_its_output():
    lines = (ROOT / "README.md").read_text().split("\n")
    start = lines.index("### From Python")
    script, _, output = indented_blocks(lines, start)[:3]
    example = ROOT / "examples" / "case118_study.py"
    assert script == example.read_text()
    done = subprocess.run([sys.executable, str(example)], cwd=ROOT, capture_output=True,
                          text=True, check=True)
    # The README keeps no blanks at the ends of lines; pandas pads its headers.
    printed = "\n".join(line.rstrip() for line in done.stdout.split("\n"))
    assert (printed, done.stderr) == (output, "")
