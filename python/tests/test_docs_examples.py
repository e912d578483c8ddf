"""The N-1 examples of docs/python.md and docs/contingencies.md print what
the pages show."""

import pytest

from conftest import ROOT, indented_blocks, printed_by

# The page and the heading of the section whose first two indented blocks
# are a script and what it prints.
EXAMPLES = [("python.md", "## The N-1 study: `tevo.contingencies`"),
            ("contingencies.md", "## From Python: `tevo.contingencies`")]


@pytest.mark.parametrize("page, heading", EXAMPLES)
def test_the_page_shows_what_its_example_prints(page, heading):
    lines = (ROOT / "docs" / page).read_text().split("\n")
    script, output = indented_blocks(lines, lines.index(heading))[:2]
    assert "import tevo" in script
    assert printed_by(["-c", script]) == (output, "")
