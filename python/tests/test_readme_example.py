"""The README's example is examples/case118_study.py as it stands, and the
output the README shows is what it prints."""

from conftest import ROOT, indented_blocks, printed_by


def test_the_readme_shows_the_example_and_its_output():
    lines = (ROOT / "README.md").read_text().split("\n")
    start = lines.index("### From Python")
    script, _, output = indented_blocks(lines, start)[:3]
    example = ROOT / "examples" / "case118_study.py"
    assert script == example.read_text()
    assert printed_by([str(example)]) == (output, "")
