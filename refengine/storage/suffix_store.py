"""The suffixes outputs may have been written under: the defaults, the interface languages' and
those file jobs were given, kept in the state folder so that an upload in a later run still
knows the outputs of earlier ones."""

from . import state_files
from readers.catalogue_suffixes import CATALOGUE_SUFFIXES
from readers.out_names import DEFAULT_SUFFIX, DEFAULT_SUFFIX_PARTIAL

# Suffixes remembered: a few languages' whole and partial ones.
MAX_SUFFIXES = 16
SUFFIXES_FILE = "file_suffixes.json"
# The file holds a short list of short texts; a longer one is not read.
SUFFIXES_READ_LIMIT = 16 * 1024


def _path(engine):
    return engine.state_dir / SUFFIXES_FILE


def _stored(engine):
    data = state_files.read_json(_path(engine), engine.log, limit=SUFFIXES_READ_LIMIT)
    found = data.get("suffixes") if isinstance(data, dict) else None
    return [item for item in found if isinstance(item, str) and item] if isinstance(found, list) else []


def known(engine):
    """Every suffix outputs may have been written under: the defaults, the interface languages'
    and those jobs were given."""
    shipped = [suffix for pair in CATALOGUE_SUFFIXES.values() for suffix in pair]
    return list(dict.fromkeys([DEFAULT_SUFFIX, DEFAULT_SUFFIX_PARTIAL] + shipped + _stored(engine)))


def remember(engine, *suffixes):
    """Keep the suffixes a job writes under, the latest first. A failed write costs only the
    knowing of them in a later run."""
    stored = _stored(engine)
    new = [suffix for suffix in suffixes if suffix not in (DEFAULT_SUFFIX, DEFAULT_SUFFIX_PARTIAL)]
    if all(suffix in stored for suffix in new):
        return
    kept = list(dict.fromkeys(new + stored))[:MAX_SUFFIXES]
    try:
        state_files.write_json(_path(engine), {"suffixes": kept})
    except (OSError, ValueError):
        engine.log("[files] output suffixes not kept")
