"""What a finished rewrite's history row keeps so that it can be redone after the engine
started again: each part's output, the redos each part has left, how each was styled.

The row's "output" already holds every part's output that it shows, so the row keeps only their
lengths, and in full only the outputs that a hand correction hides. A row written before rows
kept this is read back from its output: each part is found there as its own text, with or
without one of the leads."""

FIELD = "job"


def record(job):
    """The row's FIELD for the finished `job`."""
    edit = job.edit
    return {"sizes": [len(out or "") for out in job.outs],
            "edit": [edit["a"], edit["b"], len(edit["text"])] if edit else None,
            "hidden": [job.outs[i] or "" for i in range(edit["a"], edit["b"] + 1)] if edit else [],
            "variants": list(job.variants), "part_left": list(job.part_left), "sid": job.sid}


def restored(row, parts, seps, leads, part_limit):
    """{"outs", "edit", "variants", "part_left", "sid", "left"} of a finished row, its input cut
    into `parts` and `seps`; None when the row is no finished result or is not read back. The
    caller checks that the parts joined give the row's output again."""
    output, redo = row.get("output"), row.get("redo")
    if row.get("partial") is True or not isinstance(output, str) or not isinstance(redo, dict) \
            or not _whole(redo.get("left")):
        return None
    # A record that cannot be used (a damaged file) leaves the output to read the row from.
    state = _from_record(row.get(FIELD), output, parts, seps)
    if state is None:
        state = _from_output(output, redo, row.get("regen"), parts, seps, leads, part_limit)
    if state is not None:
        state["left"] = redo["left"]
    return state


def _whole(value, low=0):
    return type(value) is int and value >= low


def _from_record(kept, output, parts, seps):
    n = len(parts)
    if not isinstance(kept, dict):
        return None
    sizes, variants, part_left = kept.get("sizes"), kept.get("variants"), kept.get("part_left")
    edit, hidden, sid = kept.get("edit"), kept.get("hidden"), kept.get("sid")
    if not all(isinstance(values, list) and len(values) == n and all(_whole(v) for v in values)
               for values in (sizes, variants, part_left)) or not (sid is None or isinstance(sid, str)):
        return None
    if edit is not None and not (isinstance(edit, list) and len(edit) == 3 and all(_whole(v) for v in edit)
                                 and edit[0] <= edit[1] < n and isinstance(hidden, list)
                                 and len(hidden) == edit[1] - edit[0] + 1
                                 and all(isinstance(text, str) for text in hidden)):
        return None
    outs, edit_text, at, i = [None] * n, None, 0, 0
    while i < n:
        if i:
            at += len(seps[i - 1])
        if edit is not None and i == edit[0]:
            edit_text = output[at:at + edit[2]]
            at += edit[2]
            outs[edit[0]:edit[1] + 1] = hidden
            i = edit[1] + 1
        else:
            outs[i] = output[at:at + sizes[i]]
            at += sizes[i]
            i += 1
    return {"outs": outs, "variants": variants, "part_left": part_left, "sid": sid,
            "edit": None if edit is None else {"a": edit[0], "b": edit[1], "text": edit_text}}


def _from_output(output, redo, regen, parts, seps, leads, part_limit):
    """A row of the layout without FIELD. Its style is not known, so each part's lead gives its
    variant as if the style added no offset; a part under a hand correction is taken as its own
    text, which a redo that drops the correction shows where it does not rewrite it."""
    n = len(parts)
    regen = regen if _whole(regen) else 0
    listed = redo.get("parts") if isinstance(redo.get("parts"), list) else []
    edit = None
    if redo.get("edited") is True:
        if n == 1:
            edit = (0, 0)
        else:
            ranges = [part["reverts"] for part in listed if isinstance(part, dict)
                      and isinstance(part.get("reverts"), list) and len(part["reverts"]) == 2
                      and all(_whole(v, 1) for v in part["reverts"])]
            if not ranges or not ranges[0][0] <= ranges[0][1] <= n:
                return None
            edit = (ranges[0][0] - 1, ranges[0][1] - 1)
    outs, variants = list(parts), [0] * n
    at, end = 0, len(output)
    for i in range(edit[0] if edit else n):
        found = _part_at(output, at, parts[i], seps[i - 1] if i else "", leads, forward=True)
        if found is None:
            return None
        at, outs[i], variants[i] = found[0], found[1], _variant(found[2], regen, leads)
    for i in range(n - 1, edit[1], -1) if edit else ():
        found = _part_at(output, end, parts[i], seps[i - 1], leads, forward=False)
        if found is None:
            return None
        end, outs[i], variants[i] = found[0], found[1], _variant(found[2], regen, leads)
    if edit and edit[0]:
        if not output.startswith(seps[edit[0] - 1], at):
            return None
        at += len(seps[edit[0] - 1])
    if at > end or (not edit and at != end):
        return None
    part_left = [part_limit] * n
    for part in listed:
        if isinstance(part, dict) and _whole(part.get("i"), 1) and part["i"] <= n and _whole(part.get("left")):
            part_left[part["i"] - 1] = part["left"]
    return {"outs": outs, "variants": variants, "part_left": part_left, "sid": None,
            "edit": {"a": edit[0], "b": edit[1], "text": output[at:end]} if edit else None}


def _variant(lead_index, regen, leads):
    """The variant that gives the lead found, as `lead` picks it with no style offset."""
    return 0 if lead_index is None else (lead_index - regen) % len(leads)


def _part_at(output, at, part, sep, leads, forward):
    """Where the part's output ends (forward: reading on from `at`, after `sep`) or begins
    (backward: the part ending at `at`, `sep` before it), the output, and the index of its lead
    (None without one): (place, output, lead index), or None when it is not there."""
    for index, lead in [(None, "")] + list(enumerate(leads)):
        out = lead + part
        if forward:
            start = at + len(sep)
            if output.startswith(sep, at) and output.startswith(out, start):
                return start + len(out), out, index
        else:
            start = at - len(out)
            if start >= len(sep) and output.startswith(out, start) and output.startswith(sep, start - len(sep)):
                return start - len(sep), out, index
    return None
