"""The names the file rewrite gives its outputs, and telling its outputs by them.

An output is named after its source with the job's suffix ("report_vavad.docx"), or, when that
name is taken, with a number after the suffix ("report_vavad 2.docx"). The application sends the
suffix in the user's language: the suffixes of every interface language are known from the start
(`catalogue_suffixes.py`), and those jobs were given are kept in the state folder too
(`suffix_store.py`), so an upload in a later run still knows the outputs of earlier ones.
Nothing inside an output marks it (a document keeps its own package and a text its own bytes),
so an output is known by its name and by its source standing beside it.
"""

import os
import re

DEFAULT_SUFFIX = "_vavad"
DEFAULT_SUFFIX_PARTIAL = "_vavad_partial"
# Names tried beside the source before the document is given up as unsavable.
MAX_NAME_TRIES = 50

_NUMBERED = re.compile(r"^(.*) ([2-9]|[1-9][0-9]+)$", re.S)


def candidates(path, suffix):
    """The output's names, in the order they are tried."""
    folder, name = os.path.split(path)
    stem, ext = os.path.splitext(name)
    yield os.path.join(folder, stem + suffix + ext)
    for n in range(2, MAX_NAME_TRIES + 1):
        yield os.path.join(folder, "%s%s %d%s" % (stem, suffix, n, ext))


def sources_of(name, suffixes):
    """The names of the sources whose outputs under `suffixes` could be named `name`: the name
    without a suffix (and without the number after it)."""
    stem, ext = os.path.splitext(name)
    numbered = _NUMBERED.match(stem)
    stems = [stem] + ([numbered.group(1)] if numbered and int(numbered.group(2)) <= MAX_NAME_TRIES else [])
    return [base[:-len(suffix)] + ext for suffix in suffixes for base in stems
            if suffix and base.endswith(suffix) and len(base) > len(suffix)]
