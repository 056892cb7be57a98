#!/usr/bin/python3
"""Reads a running window through AT-SPI, as a screen reader does, and
writes what it found to OUT as records, each "KEY LENGTH\n", then LENGTH
bytes of UTF-8 and "\n".

  read_accessible.py PID OUT tree
      The log (the text object named "Log"): role, name, interfaces, states,
      characters, text, each line ("START END TEXT", by line granularity),
      caret, each selection ("START END"), description; each field of the
      status bar (field-role, field-name, field-text); the input field
      (input-role, input-name: the other text).
  read_accessible.py PID OUT events READY DONE
      Listens to the log, creates READY once listening, and stops once DONE
      exists: each insertion ("insert", "OFFSET LENGTH TEXT"), caret move
      ("caret", "OFFSET") and focus gained ("focused").

Exits 77 when AT-SPI cannot be used from Python here."""

import os
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print("no AT-SPI for Python: %s" % error, file=sys.stderr)
    sys.exit(77)


def application(pid):
    for _ in range(200):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.05)
    raise SystemExit("no application with process %d on the bus" % pid)


def find(node, test):
    if test(node):
        return node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = child is not None and find(child, test)
        if found:
            return found
    return None


def role(node):
    return node.get_role_name()


def states(node):
    state_set = node.get_state_set()
    return sorted(
        Atspi.StateType(s).value_nick
        for s in range(Atspi.StateType.LAST_DEFINED)
        if state_set.contains(Atspi.StateType(s))
    )


def lines(log):
    found, offset, count = [], 0, Atspi.Text.get_character_count(log)
    while offset < count:
        line = Atspi.Text.get_string_at_offset(log, offset, Atspi.TextGranularity.LINE)
        found.append(("line", "%d %d %s" % (line.start_offset, line.end_offset, line.content)))
        if line.end_offset <= offset:
            break
        offset = line.end_offset
    return found


def tree(pid):
    app = application(pid)
    log = find(app, lambda n: role(n) == "text" and n.get_name() == "Log")
    if log is None:
        raise SystemExit("no text named Log")
    bar = find(app, lambda n: role(n) == "status bar")
    found = [
        ("role", role(log)),
        ("name", log.get_name()),
        ("interfaces", " ".join(sorted(log.get_interfaces()))),
        ("states", " ".join(states(log))),
        ("characters", str(Atspi.Text.get_character_count(log))),
        ("text", Atspi.Text.get_text(log, 0, -1)),
    ]
    found += lines(log)
    found.append(("caret", str(Atspi.Text.get_caret_offset(log))))
    for i in range(Atspi.Text.get_n_selections(log)):
        selection = Atspi.Text.get_selection(log, i)
        found.append(("selection", "%d %d" % (selection.start_offset, selection.end_offset)))
    found.append(("description", log.get_description()))
    for i in range(bar.get_child_count() if bar else 0):
        field = bar.get_child_at_index(i)
        found.append(("field-role", role(field)))
        found.append(("field-name", field.get_name()))
        if "Text" in field.get_interfaces():
            found.append(("field-text", Atspi.Text.get_text(field, 0, -1)))
    field = find(app, lambda n: role(n) == "text" and n is not log and n.get_name() != "Log")
    if field is not None:
        found.append(("input-role", role(field)))
        found.append(("input-name", field.get_name()))
    return found


def events(pid, ready, done):
    app = application(pid)
    log = find(app, lambda n: role(n) == "text" and n.get_name() == "Log")
    found, ends, carets = [], [], []

    def heard(event):
        if event.source != log:
            return
        if event.type.startswith("object:text-changed:insert"):
            found.append(("insert", "%d %d %s" % (event.detail1, event.detail2, event.any_data)))
            ends.append(event.detail1 + event.detail2)
        elif event.type.startswith("object:text-caret-moved"):
            found.append(("caret", str(event.detail1)))
            carets.append(event.detail1)
        elif event.detail1:
            found.append(("focused", ""))

    kinds = ["object:text-changed:insert", "object:text-caret-moved",
             "object:state-changed:focused"]
    listener = Atspi.EventListener.new(heard)
    for kind in kinds:
        listener.register(kind)
    # Answered only after the application has heard of the listener.
    Atspi.Text.get_character_count(log)
    open(ready, "w").close()
    loop = GLib.MainLoop()

    def poll():
        if not os.path.exists(done):
            return True
        # Until the insertions reach the end of the text and a caret move
        # the caret, as they do unless some were never sent.
        count = Atspi.Text.get_character_count(log)
        caret = Atspi.Text.get_caret_offset(log)
        context = GLib.MainContext.default()
        deadline = time.time() + 30
        while (not ends or ends[-1] < count or caret not in carets) and time.time() < deadline:
            if not context.iteration(False):
                time.sleep(0.005)
        loop.quit()
        return False

    GLib.timeout_add(10, poll)
    loop.run()
    for kind in kinds:
        listener.deregister(kind)
    return found


def main():
    pid, out, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    found = tree(pid) if mode == "tree" else events(pid, sys.argv[4], sys.argv[5])
    with open(out, "wb") as f:
        for key, value in found:
            data = value.encode("utf-8")
            f.write(b"%s %d\n" % (key.encode(), len(data)) + data + b"\n")


main()
