#!/usr/bin/env python3
"""Checks every answer the black-box tests received from the built agent against the protocol's
JSON Schema: the answer to a request of command c must be a `cResponse`, any other line (to a
request the agent could not read) a `response`. A member the agent writes that the schema does
not list, or a schema the agent has outgrown, fails here.

    protocol_schema_test.py SCHEMA FOLDER

FOLDER holds the exchanges the tests kept (agent/tests/support/protocol_exchanges.h)."""

import json
import pathlib
import sys

import jsonschema

# What the agent takes for a blank line, which gets no answer.
BLANK = set("\t\n\v\f\r \x85\xa0\u1680\u2028\u2029\u202f\u205f\u3000") | {
    chr(c) for c in range(0x2000, 0x200B)}
LONGEST_LINE = 16 * 1024 * 1024


def commands_answered(data):
    """The command of each line that gets an answer, in order (None where the line names none).
    Stops at a line that is not UTF-8, which ends the agent."""
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for raw in lines:
        if raw.endswith(b"\r"):
            raw = raw[:-1]
        if len(raw) > LONGEST_LINE:
            yield None
            continue
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            return
        if all(c in BLANK for c in text):
            continue
        try:
            request = json.loads(text)
        except (ValueError, RecursionError):
            yield None
            continue
        command = request.get("cmd") if isinstance(request, dict) else None
        yield command if isinstance(command, str) else None


def read_exchange(path):
    data = path.read_bytes()
    command_line, size, rest = data.split(b"\n", 2)
    words = command_line.decode("utf-8", "replace").split()
    # The test program and the test its --gtest_filter names.
    test = " ".join([pathlib.Path(words[0]).name if words else "?"] +
                    [w[len("--gtest_filter="):] for w in words if w.startswith("--gtest_filter=")])
    size = int(size)
    return test, rest[:size], rest[size:]


def main():
    schema = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    folder = pathlib.Path(sys.argv[2])
    definitions = schema["$defs"]

    def validator(name):
        return jsonschema.Draft202012Validator({"$ref": "#/$defs/" + name, "$defs": definitions})

    any_response = validator("response")
    by_command = {name[: -len("Response")]: validator(name)
                  for name in definitions if name.endswith("Response") and name != "response"}
    results = {command: validator(command + "Result") for command in by_command}

    def first_fault(answer, command):
        """The fault that explains best why `answer` breaks the schema, or None."""
        check = by_command.get(command, any_response)
        if check.is_valid(answer):
            return None
        # A success names the member of its result that is wrong, not the envelope's "ok".
        if command in results and isinstance(answer, dict) and answer.get("ok") is True:
            fault = jsonschema.exceptions.best_match(results[command].iter_errors(answer.get("result")))
            if fault is not None:
                return "/result/" + "/".join(str(p) for p in fault.absolute_path), fault.message
        fault = jsonschema.exceptions.best_match(check.iter_errors(answer))
        return "/" + "/".join(str(p) for p in fault.absolute_path), fault.message
    exchanges = sorted(folder.glob("*.exchange")) if folder.is_dir() else []
    faults, answers = [], 0
    for path in exchanges:
        test, sent, received = read_exchange(path)
        lines = received.split(b"\n")
        lines.pop()  # what follows the last line end: nothing, or a line cut short
        commands = list(commands_answered(sent))
        if len(commands) != len(lines):
            commands = [None] * len(lines)  # an agent that ended early: no pairing
        for line, command in zip(lines, commands):
            answers += 1
            try:
                answer = json.loads(line.decode("utf-8"))
            except ValueError as error:
                faults.append(f"{test}: not a JSON line ({error}): {line[:200]!r}")
                continue
            if (command is not None and command not in by_command and isinstance(answer, dict)
                    and answer.get("ok") is True):
                faults.append(f"{test}: the agent answers the command {command}, which the "
                              f"schema does not describe")
                continue
            fault = first_fault(answer, command)
            if fault is not None:
                where, message = fault
                shown = line[:400].decode("utf-8", "replace")
                faults.append(f"{test}: the answer to {command or 'a request'} breaks the schema "
                              f"at {where}: {message}\n    {shown}")
    for fault in faults[:50]:
        print(fault)
    print(f"{answers} answers in {len(exchanges)} exchanges, {len(faults)} against the schema")
    if not exchanges:
        print("no exchanges were kept: did the black-box tests run?")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
