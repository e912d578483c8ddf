"""The package itself: its version is the program's, and every public name
says what it is."""

import inspect
import pydoc

import tevo
from conftest import run_tevo


def test_the_version_is_the_programs(tmp_path):
    code, out, _ = run_tevo(["--version"], tmp_path)
    assert code == 0
    assert out.strip() == f"TEVO V{tevo.__version__}"


def public_names():
    for name in tevo.__all__:
        if name == "__version__":
            continue
        thing = getattr(tevo, name)
        yield f"tevo.{name}", thing
        if inspect.isclass(thing) and thing.__module__ == "tevo" and not issubclass(thing, Warning) \
                and not issubclass(thing, Exception):
            for member, value in vars(thing).items():
                if not member.startswith("_"):
                    yield f"tevo.{name}.{member}", value


def test_every_public_name_has_its_documentation():
    undocumented = [name for name, thing in public_names() if not (thing.__doc__ or "").strip()]
    assert undocumented == []
    assert len(list(public_names())) > 30


def test_help_on_solve_names_its_options():
    text = pydoc.render_doc(tevo.solve, renderer=pydoc.plaintext)
    for option in ("q_limits", "flat_start", "tolerance", "max_iterations", "NotConverged"):
        assert option in text
