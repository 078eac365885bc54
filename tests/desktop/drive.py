#!/usr/bin/python3
"""Plays the game from outside, as a player and as a screen reader would: it types with the X
keyboard (xdotool), clicks where the accessibility tree says a control is, and reads the window
through AT-SPI. Run it inside tests/desktop/session.sh.

  drive.py smoke PROGRAM...          the name prompt, the first exercise, one answer, then Exit;
                                     the record is written and the program ends by itself
  drive.py accessibility PROGRAM...  Italian names and descriptions of the controls, and what a
                                     screen reader is told about a new exercise and a verdict
  drive.py screenshot WHAT OUT.png PROGRAM...
                                     a picture for the README: the game after one right answer
                                     (WHAT game), with la lavagna after a wrong one (lavagna),
                                     the settings dialog (impostazioni), the progress window
                                     on a player's chart (progressi)
  drive.py faults PROGRAM...         what a player could once break: the captions the desktop
                                     shows, keys that must not reach the answer box, Enter on
                                     the exit button, and what a screen reader meets before the
                                     window is shown
  drive.py lavagna PROGRAM...        la lavagna opened by Ctrl+L from the answer box: the
                                     invitation before the verdict, the working spoken line by
                                     line after a wrong answer, below it what the child
                                     probably did, and the game keeping the focus
  drive.py signals PROGRAM...        a beaten record, then the session ends (SIGTERM, SIGHUP,
                                     SIGINT) while a box of the leaving is open: the record is
                                     kept as OK would have kept it, and the program ends
  drive.py accanto PROGRAM...        under a real window manager (session.sh --wm openbox), on
                                     any screen from 1024x600 up and at scale 2: la lavagna
                                     opened beside the game, after a wrong answer to a long
                                     exercise; the two frames do not meet, the game has not
                                     moved, and all la lavagna writes, its last line too, lies
                                     inside it on the screen
  drive.py unica PROGRESSI PROGRAM...
                                     under a real window manager: the progress window,
                                     minimised, comes back to the front when it is started a
                                     second time, which opens no second window; a game played
                                     to its end meanwhile appears in its classifica
  drive.py pointer PROGRAM...        the animated pointer over the game: its digits change over
                                     the background and the menu bar, the answer box shows its
                                     own pointer, and the digits come back when the pointer
                                     leaves the answer box for the background
  drive.py hung PROGRAM...           the game on a private sound server that is stopped (or
                                     killed) after the first sound, then left each way a player
                                     or a session leaves it: every end is prompt, clean and
                                     with status 0. Exits 77 where no sound server can start

Exits 0 when every check holds; prints each failed check and exits 1 otherwise."""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

import pyatspi
from gi.repository import GLib

NAME = "Anna"
PROMPT = "Come ti chiami?"
CORRECT = "Esatto, \u00e8 incredibile!!!"
WRONG_PREFIX = "Sbagliato!! "
GOODBYE = "Ciao a presto"
SAVED = "Ok ho registrato il tuo record"
WAIT = 20.0
TITLE = "Gioca con le quorvani"
CAPTION = "Giocare con le quorvani"
# The captions a label holds in the window's description, before the game writes its own.
PLACEHOLDERS = ("Espressione", "Nome del record", "Punti del record", "Sfidante")

failures = []


def check(condition, what):
    if condition:
        print("ok   " + what)
    else:
        print("FAIL " + what)
        failures.append(what)
    return condition


class Failed(Exception):
    pass


def pump(seconds=0.0):
    """Lets AT-SPI events arrive for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, probe, timeout=WAIT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        try:
            found = probe()
        except Exception:  # the tree changes under us while windows come and go
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise Failed("timed out waiting for " + what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


# The process whose windows application() looks at, when two programs named "quorvani" run
# (the game and the progress window); None for the first one found.
APP_PID = None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "quorvani" and (
                APP_PID is None or app.get_process_id() == APP_PID):
            return app
    return None


def find(role, name_test, app_probe=application):
    app = app_probe()
    if app is None:
        return None
    for node in walk(app):
        try:
            if node.getRoleName() == role and name_test(node.name or ""):
                return node
        except Exception:
            continue
    return None


def named(role, prefix):
    return lambda: find(role, lambda n: n == prefix or n.startswith(prefix + ":"))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=15)


# Qt reports places in its own scaled pixels; the X server counts the screen's.
SCALE = float(os.environ.get("QT_SCALE_FACTOR", "1") or "1")


def screen_box(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [round(v * SCALE) for v in (box.x, box.y, box.width, box.height)]


def click(node):
    left, top, width, height = screen_box(node)
    x, y = left + width // 2, top + height // 2
    xdotool("mousemove", "--sync", str(x), str(y), "click", "1")


def type_text(text):
    xdotool("type", "--delay", "40", text)


def key(name):
    xdotool("key", name)


def is_focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def value(label):
    name = label.name or ""
    return name.split(": ", 1)[1] if ": " in name else ""


def evaluate(shown):
    """The value of an exercise as shown ("x", ":", and three kinds of brackets), exactly."""
    if not re.fullmatch(r"[0-9+\-x:()\[\]{}]+", shown):
        raise Failed("the exercise holds an unexpected sign: " + shown)
    text = shown.replace("x", "*").replace(":", "/")
    text = text.translate(str.maketrans("[]{}", "()()"))
    text = re.sub(r"\d+", lambda m: "Fraction(%s)" % m.group(0), text)
    return eval(text, {"__builtins__": {}, "Fraction": Fraction})  # only digits and signs


class Program:
    def __init__(self, argv, env=None, **popen):
        self.process = subprocess.Popen(argv, env=env, start_new_session=True, **popen)

    def stop(self):
        if sys.exc_info()[0] is not None or failures:
            dump()  # what the window showed when a check failed
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)


def answer_name_prompt():
    """The input box of the start-up and the greeting after it."""
    # The first wait is the longest: on a busy machine the program may take a while to start.
    field = wait_for("the name prompt", lambda: find_in_dialog(PROMPT, "text"), 3 * WAIT)
    click(field)
    type_text(NAME)
    key("Return")
    greeting_ok = wait_for("the greeting box", lambda: find_in_dialog(NAME, "push button"))
    click(greeting_ok)


def find_in_dialog(text_in_dialog, role):
    """A control of the open dialog (or box) whose texts mention `text_in_dialog`."""
    app = application()
    if app is None:
        return None
    for node in walk(app):
        if node.getRoleName() not in ("dialog", "alert"):  # an input box, a message box
            continue
        texts = [n.name or "" for n in walk(node)] + [node.name or ""]
        if any(text_in_dialog in t for t in texts):
            for n in walk(node):
                if n.getRoleName() == role and n.getState().contains(pyatspi.STATE_SHOWING):
                    return n
    return None


def first_exercise():
    """Waits for the first exercise and clicks into the answer box, as a player would: with no
    window manager, that is what makes the window active."""
    label2 = wait_for("the first exercise", named("label", "Espressione"))
    wait_for("an exercise in Espressione", lambda: value(label2) != "")
    answer = wait_for("the answer box", named("text", "Risultato"))
    click(answer)
    wait_for("the focus in the answer box", lambda: is_focused(answer))
    return label2


# The controls a player reaches or reads, by role and accessible name. A label that shows a value
# is named "Name: value", or "Name" alone while it is empty.
WANTED = {
    "Label2": ("label", "Espressione"),
    "txtAnswer": ("text", "Risultato"),
    "lblconto": ("label", "Tempo restante"),
    "lblMessage": ("label", "Esito"),
    "lblScore": ("label", "Risposte esatte"),
    "lblScore1": ("label", "Risposte errate"),
    "lblScore2": ("label", "Risposte totali"),
    "cmdNext": ("push button", "Nuovo calcolo"),
    "cmdExit1": ("push button", "Esci"),
    "Image1": ("image", "Cronometro"),
    "lblnome": ("label", "Nome del record"),
    "lblpunti": ("label", "Punti del record"),
    "lblnome1": ("label", "Sfidante"),
}
# These always hold a value, and a fixed caption beside them bears the same words.
ALWAYS_VALUED = {"lblconto", "lblScore", "lblScore1", "lblScore2", "lblnome1"}


def controls():
    nodes = [(node.getRoleName(), node.name or "", node) for node in walk(application())]
    found = {}
    for control, (role, name) in WANTED.items():
        valued = [n for r, text, n in nodes if r == role and text.startswith(name + ": ")]
        bare = [n for r, text, n in nodes if r == role and text == name]
        if control in ALWAYS_VALUED:
            bare = []
        found[control] = (valued + bare + [None])[0]
    return found


def smoke(argv):
    program = Program(argv)
    try:
        answer_name_prompt()
        label2 = first_exercise()
        shown = value(label2)
        check(re.fullmatch(r"[0-9+\-x:()\[\]{}]+", shown) is not None,
              "the first exercise is shown: " + shown)
        type_text(str(evaluate(shown)))
        key("Return")
        message = wait_for("the verdict", lambda: find("label", lambda n: n.startswith("Esito: ")))
        check(message.name == "Esito: " + CORRECT, "the right answer is judged right: " + message.name)
        pump(1.0)  # the sounds are read in the background after the first one is asked for
        exit_button = wait_for("the exit button", named("push button", "Esci"))
        click(exit_button)
        click(wait_for("the goodbye box", lambda: find_in_dialog(GOODBYE, "push button")))
        # No record was kept and the score is 1: a last box says the record was saved.
        click(wait_for("the record box", lambda: find_in_dialog(SAVED, "push button")))
        ends_cleanly(program, "Exit")
    finally:
        program.stop()


def ends_cleanly(program, after):
    """The program ends by itself with status 0 within 15 s of `after` (what ended it)."""
    try:
        program.process.wait(15)
    except subprocess.TimeoutExpired:
        raise Failed("the program did not end after " + after)
    check(program.process.returncode == 0, "the program ends with status 0 after " + after)


def captions(pid):
    """The captions of the program's windows on screen, as a window manager reads them."""
    return [name for _, name in windows(pid)]


def answer_text():
    box = wait_for("the answer box", named("text", "Risultato"))
    text = box.queryText()
    return text.getText(0, text.characterCount)


def faults(argv):
    program = Program(argv)
    pid = program.process.pid
    try:
        field = wait_for("the name prompt", lambda: find_in_dialog(PROMPT, "text"), 3 * WAIT)
        shown = captions(pid)
        check(shown == [TITLE], "the name prompt alone is on screen, captioned %r: %r" % (TITLE, shown))
        met = [n.name for n in walk(application()) if (n.name or "").startswith(PLACEHOLDERS)]
        check(met == [], "a screen reader meets no control of the hidden window: %r" % met)
        click(field)
        type_text(NAME)
        key("Return")
        greeting_ok = wait_for("the greeting box", lambda: find_in_dialog(NAME, "push button"))
        check(captions(pid) == [TITLE], "the greeting box is captioned %r: %r" % (TITLE, captions(pid)))
        click(greeting_ok)

        first_exercise()
        check(wait_for("the window's caption", lambda: captions(pid) == [CAPTION] and captions(pid))
              == [CAPTION], "the window is captioned %r" % CAPTION)
        # Alt with letters and signs that are no live access key (Alt+N while "Nuovo calcolo"
        # is disabled), a dead key, a letter and a blank: none reaches the box.
        for keys in (["alt+a", "alt+b", "alt+minus", "alt+n", "alt+comma"], ["dead_acute", "e"],
                     ["dead_grave", "a"], ["a", "space", "minus", "period"]):
            xdotool("key", "--delay", "40", *keys)
        pump(0.5)
        check(answer_text() == "", "no letter or sign reached the answer box: %r" % answer_text())
        type_text("123")
        pump(0.5)
        check(answer_text() == "123", "digits still do: %r" % answer_text())

        key("Tab")
        exit_button = wait_for("the exit button", named("push button", "Esci"))
        wait_for("the focus on the exit button", lambda: is_focused(exit_button))
        key("Return")
        goodbye = wait_for("the goodbye box after Enter on Exit",
                           lambda: find_in_dialog(GOODBYE, "push button"))
        check(True, "Enter on the focused exit button leaves the game")
        boxes = captions(pid)
        check(TITLE in boxes and all(c in (TITLE, CAPTION) for c in boxes),
              "the goodbye box is captioned %r: %r" % (TITLE, boxes))
        click(goodbye)
        ends_cleanly(program, "the goodbye box")
    finally:
        program.stop()


def accessibility(argv):
    events = []

    def listen(event):
        try:
            events.append((event.type, event.source.getRoleName(), event.source.name or "",
                           event.source.description or ""))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(
        listen, "object:property-change:accessible-name",
        "object:property-change:accessible-description", "object:state-changed:focused")
    program = Program(argv)
    try:
        answer_name_prompt()
        label2 = first_exercise()
        pump(0.5)
        found = controls()
        for control, node in sorted(found.items()):
            if not check(node is not None, control + " is found by its Italian name"):
                continue
            check(bool(node.description), "%s has a description: %r" % (control, node.description))
        if None in found.values():
            raise Failed("controls are missing")
        check(found["lblnome1"].name == "Sfidante: " + NAME, "the player's name is read: "
              + found["lblnome1"].name)
        check(re.fullmatch(r"Tempo restante: \d\d:\d\d:\d\d", found["lblconto"].name) is not None,
              "the countdown is read: " + found["lblconto"].name)
        for control in ("lblScore", "lblScore1", "lblScore2"):
            check(found[control].name.endswith(": 0"), control + " reads 0: " + found[control].name)

        answer, next_button = found["txtAnswer"], found["cmdNext"]
        wait_for("the focus in the answer box", lambda: is_focused(answer))
        shown = value(label2)
        check(answer.description.startswith("Quanto fa ") and "?" in answer.description,
              "the answer box asks the exercise: " + answer.description)

        # A right answer: the verdict is spoken on the button that takes the focus.
        events.clear()
        right = evaluate(shown)
        type_text(str(right))
        key("Return")
        wait_for("the focus on Nuovo calcolo", lambda: is_focused(next_button))
        pump(0.5)
        check(next_button.description.startswith(CORRECT),
              "Nuovo calcolo tells the verdict: " + next_button.description)
        check(any(t.endswith("accessible-name") and n == "Esito: " + CORRECT for t, _, n, _ in events),
              "the verdict label announces its new name")
        check(any(t.endswith("accessible-description") and r == "push button" and d.startswith(CORRECT)
                  for t, r, _, d in events), "the verdict reaches the focused button as an event")
        check(found["lblScore"].name == "Risposte esatte: 1", "lblScore reads 1: " + found["lblScore"].name)
        check(found["lblScore2"].name == "Risposte totali: 1", "lblScore2 reads 1: " + found["lblScore2"].name)

        # Enter again: a new exercise, announced on the answer box that takes the focus.
        events.clear()
        key("Return")
        wait_for("the focus back in the answer box", lambda: is_focused(answer))
        pump(0.5)
        check(any(t.endswith("accessible-name") and n.startswith("Espressione: ") for t, _, n, _ in events),
              "the new exercise is announced by its label")
        check(any(t.endswith("accessible-description") and r == "text" and d.startswith("Quanto fa ")
                  for t, r, _, d in events), "the new exercise reaches the answer box as an event")
        shown = value(label2)
        words = answer.description
        check(all(w not in words for w in "x:{}[]()"), "the exercise is asked in words: " + words)

        # A wrong answer: the verdict carries the right value.
        right = evaluate(shown)
        wrong = right + 1 if 0 <= right < 9999 else 0
        events.clear()
        type_text(str(wrong))
        key("Return")
        wait_for("the focus on Nuovo calcolo", lambda: is_focused(next_button))
        pump(0.5)
        expected = "Esito: " + WRONG_PREFIX + str(right)
        check(found["lblMessage"].name == expected, "the wrong verdict is read: " + found["lblMessage"].name)
        check(next_button.description.startswith(WRONG_PREFIX + str(right)),
              "Nuovo calcolo tells the wrong verdict: " + next_button.description)
        check(found["lblScore1"].name == "Risposte errate: 1", "lblScore1 reads 1: " + found["lblScore1"].name)
        check(found["lblScore2"].name == "Risposte totali: 2", "lblScore2 reads 2: " + found["lblScore2"].name)
    finally:
        program.stop()


def shoot(out, nodes):
    """A picture of the windows of `nodes`, cut from the screen: one window alone, or several
    laid on a plain grey where the screen between them shows."""
    boxes = [screen_box(node) for node in nodes]
    left = min(b[0] for b in boxes)
    top = min(b[1] for b in boxes)
    right = max(b[0] + b[2] for b in boxes)
    bottom = max(b[1] + b[3] for b in boxes)
    screen = os.path.join(os.environ.get("QUORVANI_SESSION_DIR", "/tmp"), "screen.png")
    subprocess.run(["/usr/bin/import", "-window", "root", screen], check=True, timeout=30)
    command = ["/usr/bin/convert", "-size", "%dx%d" % (right - left, bottom - top), "xc:#d7dbe0"]
    for x, y, w, h in boxes:
        command += ["(", screen, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", ")",
                    "-geometry", "+%d+%d" % (x - left, y - top), "-composite"]
    subprocess.run(command + [out], check=True, timeout=30)


def game_window():
    return wait_for("the window", lambda: find("frame", lambda n: "quorvani" in n))


def answer_exercise(label2, right):
    """Types the right value of the exercise shown, or a wrong one, and waits for the verdict."""
    value_right = evaluate(value(label2))
    given = value_right if right else (value_right + 1 if 0 <= value_right < 9999 else 0)
    type_text(str(given))
    key("Return")
    next_button = wait_for("Nuovo calcolo", named("push button", "Nuovo calcolo"))
    wait_for("the verdict", lambda: is_focused(next_button))


def open_from_menu(access_key, what, probe):
    """Opens an entry of the "Scuola" menu with its access keys, as a teacher at the keyboard."""
    key("alt+s")
    entry = wait_for("the Scuola menu", lambda: find("menu item", lambda n: n.startswith("Impostazioni")))
    wait_for("the Scuola menu open", lambda: entry.getState().contains(pyatspi.STATE_SHOWING))
    key(access_key)
    return wait_for(what, probe)


# The player the progress window is drawn for: the first name of the history that
# storico_esempio writes.
FIRST_PLAYER = "Anna ("


def screenshot(what, out, argv):
    """game: the window after one right answer. lavagna: the window and la lavagna beside it
    after a wrong answer to an exercise with all three brackets. impostazioni: the settings
    dialog. progressi: the progress window on the chart of the first player."""
    if what == "percorso":
        argv = argv + ["--percorso"]
    program = Program(argv)
    try:
        if what == "percorso":
            # The name, then the path: no greeting and no game before a step is chosen.
            field = wait_for("the name prompt", lambda: find_in_dialog(PROMPT, "text"), 3 * WAIT)
            click(field)
            type_text(NAME)
            key("Return")
            window = wait_for("the path", lambda: top_window("Il percorso"))
            pump(1.0)
            shoot(out, [window])
            return
        answer_name_prompt()
        label2 = first_exercise()
        if what == "game":
            answer_exercise(label2, True)
            pump(1.0)
            shoot(out, [game_window()])
        elif what == "lavagna":
            key("ctrl+l")
            window = wait_for("la lavagna", lavagna_window)
            # Right answers until an exercise with curly brackets comes, which shows every
            # colour of the working.
            for _ in range(12):
                if "{" in value(label2):
                    break
                answer_exercise(label2, True)
                key("Return")
                box = wait_for("the answer box", named("text", "Risultato"))
                wait_for("the next exercise", lambda: is_focused(box))
            answer_exercise(label2, False)
            wait_for("the working", lambda: any(t.startswith("uguale ") for t in board(window)))
            pump(1.0)
            shoot(out, [game_window(), window])
        elif what == "scrivi":
            key("ctrl+l")
            window = wait_for("la lavagna", lavagna_window)
            wait_for("la lavagna on screen", lambda: board(window))
            write_lines(window, label2)
            pump(1.0)
            shoot(out, [game_window(), window])
        elif what == "impostazioni":
            dialog = open_from_menu("i", "the settings dialog",
                                    lambda: find("dialog", lambda n: n == "Impostazioni"))
            pump(1.0)
            shoot(out, [dialog])
        elif what == "progressi":
            window = open_from_menu("p", "the progress window",
                                    lambda: top_window("I miei progressi"))
            tab = wait_for("the players' tab", lambda: next(
                (n for n in walk(window) if n.getRoleName() == "page tab"
                 and n.name == "Per ogni giocatore"), None))
            click(tab)
            players = wait_for("the players", lambda: next(
                (n for n in walk(window) if n.getRoleName() == "combo box"
                 and (n.description or "").startswith("Scegli di chi")), None))
            wait_for("the players' page", lambda: players.getState().contains(pyatspi.STATE_SHOWING))
            # The first player of the list, as a teacher picks one: the field by its access
            # key, then the top of the list.
            key("alt+o")
            key("Home")
            wait_for("the first player chosen", lambda: players.name.startswith(FIRST_PLAYER))
            pump(1.0)
            shoot(out, [window])
        else:
            raise Failed("no picture named " + what)
    finally:
        program.stop()


# The words a screen reader is given for each sign (see the answer box's question), and back.
SPOKEN_SIGNS = {"+": "pi\u00f9", "-": "meno", "x": "per", ":": "diviso",
                "(": "aperta tonda", ")": "chiusa tonda", "[": "aperta quadra",
                "]": "chiusa quadra", "{": "aperta graffa", "}": "chiusa graffa"}


def spoken(shown):
    """An exercise as shown, in the words a screen reader reads."""
    return " ".join(SPOKEN_SIGNS.get(t, t) for t in re.findall(r"\d+|\D", shown))


def unspoken(words):
    """The exercise that a line read in words stands for, or None for words that are no sign."""
    signs = {w: s for s, w in SPOKEN_SIGNS.items()}
    tokens, rest = [], words.split()
    while rest:
        if rest[0].isdigit():
            tokens.append(rest.pop(0))
        elif " ".join(rest[:2]) in signs:
            tokens.append(signs[" ".join(rest[:2])])
            rest = rest[2:]
        elif rest[0] in signs:
            tokens.append(signs[rest.pop(0)])
        else:
            return None
    return "".join(tokens)


def top_window(name):
    """A top-level window of the program, or of a program it started (the progress window is
    one of its own), by its accessible name, whatever role Qt gives it."""
    desktop = pyatspi.Registry.getDesktop(0)
    for a in range(desktop.childCount):
        app = desktop.getChildAtIndex(a)
        if app is None or app.name != "quorvani":
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == name:
                return window
    return None


# The heading of what the child probably did, below the right working.
FORSE = "Forse hai fatto cos\u00ec:"


def lavagna_window():
    """La lavagna as the accessibility tree shows it: a top-level window of the program."""
    return top_window("La lavagna")


def board(window):
    """What la lavagna shows: its lines in words, and the other texts on it, top to bottom."""
    shown = []
    for node in walk(window):
        if node is window or node.getRoleName() != "label":
            continue
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        shown.append((screen_box(node)[1], screen_box(node)[0], node.name or ""))
    return [name for _, _, name in sorted(shown)]


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(a, b):
    """True when box a lies within box b."""
    return b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2] and \
        a[1] + a[3] <= b[1] + b[3]


def step_line(shown, wrong=False):
    """The next line of working a child may write: the first innermost round group worked out
    (one more than its value when `wrong`), the rest copied."""
    group = re.search(r"\(([0-9]+[+\-x:][0-9]+)\)", shown)
    if group is None:
        raise Failed("no round group of one operation in " + shown)
    worth = evaluate(group.group(1)) + (1 if wrong else 0)
    if worth.denominator != 1:
        raise Failed("a group that is no whole number in " + shown)
    return shown[:group.start()] + str(worth.numerator) + shown[group.end():]


def write_lines(window, label2):
    """F2 from the answer box, then a right line and a wrong one on la lavagna's line box;
    returns the box, with the keys still in it."""
    key("F2")
    box = wait_for("the box of the child's working", lambda: next(
        (n for n in walk(window) if n.getRoleName() == "text"
         and (n.name or "") == "Scrivi tu i passaggi"), None))
    wait_for("the keys in the box", lambda: is_focused(box))
    right = step_line(value(label2))
    type_text(right)
    key("Return")
    wait_for("the right line written", lambda: "uguale " + spoken(right) in board(window))
    wrong = step_line(right, wrong=True)
    type_text(wrong)
    key("Return")
    wait_for("the wrong line written", lambda: "uguale " + spoken(wrong) in board(window))
    return box, right, wrong


def scrivi(argv):
    """The child's own working, heard: F2 puts the keys on la lavagna, each line is spoken in
    words with its verdict, Esc gives the keys back to the answer box."""
    program = Program(argv)
    try:
        answer_name_prompt()
        label2 = first_exercise()
        answer = wait_for("the answer box", named("text", "Risultato"))
        key("ctrl+l")
        window = wait_for("la lavagna", lavagna_window)
        wait_for("la lavagna on screen", lambda: board(window))
        wait_for("the keys with the game", lambda: is_focused(answer))
        box, right, wrong = write_lines(window, label2)
        check(is_focused(box), "the keys stay in the box after a line")
        lines = board(window)
        check("uguale " + spoken(right) in lines, "the right line is spoken in words: %r" % lines)
        check("Questa riga non è giusta" in lines,
              "a wrong line while the clock runs: only that it is not right: %r" % lines)
        check((box.description or "").startswith(spoken(wrong) + ": Questa riga"),
              "the box says the line and its verdict: %r" % box.description)
        check(answer_text() == "", "nothing was typed in the answer box: %r" % answer_text())
        key("Escape")
        wait_for("the keys back in the answer box", lambda: is_focused(answer))
        check(True, "Esc gives the keys back to the answer box")
    finally:
        program.stop()


def lavagna(argv):
    program = Program(argv)
    try:
        answer_name_prompt()
        label2 = first_exercise()
        answer = wait_for("the answer box", named("text", "Risultato"))
        next_button = wait_for("Nuovo calcolo", named("push button", "Nuovo calcolo"))
        shown = value(label2)
        check(lavagna_window() is None, "la lavagna is closed at the first start")

        # Ctrl+L from inside the answer box: the shortcut, not a letter for the box.
        key("ctrl+l")
        window = wait_for("la lavagna", lavagna_window)
        wait_for("la lavagna on screen",
                 lambda: window.getState().contains(pyatspi.STATE_SHOWING) and board(window))
        pump(0.5)
        game = wait_for("the game's window", lambda: find("frame", lambda n: "quorvani" in n))
        width, height = map(int, subprocess.run(["xdotool", "getdisplaygeometry"], check=True,
                                                capture_output=True, text=True,
                                                timeout=15).stdout.split())
        left, top, w, h = screen_box(window)
        check(left >= 0 and top >= 0 and left + w <= width and top + h <= height,
              "la lavagna lies on the %dx%d screen: %r" % (width, height, screen_box(window)))
        check(not overlap(screen_box(window), screen_box(game)),
              "la lavagna does not cover the game: %r beside %r"
              % (screen_box(window), screen_box(game)))
        lines = board(window)
        check(lines[:1] == [spoken(shown)],
              "before the verdict it reads the exercise in words: %r" % lines[:1])
        invitation = [t for t in lines if t.startswith("Prova a calcolarla tu!")]
        check(len(invitation) == 1, "before the verdict it invites the child to answer first: %r"
              % lines)
        # The exercise, the invitation and the label of the child's own line box: no working.
        check(not any(t.startswith("uguale ") for t in lines) and len(lines) == 3
              and lines[2] == "Scrivi tu i passaggi:",
              "before the verdict it shows no working: %r" % lines)
        pump(0.5)
        check(is_focused(answer), "the answer box keeps the focus with la lavagna open")
        check(answer_text() == "", "Ctrl+L typed nothing into the answer box: %r" % answer_text())

        # A wrong answer: the whole working, and the focus on Nuovo calcolo as ever.
        right = evaluate(shown)
        wrong = right + 1 if 0 <= right < 9999 else 0
        type_text(str(wrong))
        key("Return")
        wait_for("the focus on Nuovo calcolo", lambda: is_focused(next_button))
        lines = wait_for("the working on la lavagna",
                         lambda: [t for t in board(window) if t.startswith("uguale ")]
                         and board(window))
        pump(0.5)
        lines = board(window)
        # The right working comes first; what the child probably did, when a known mistake
        # explains the answer, lies below it under its heading.
        below = lines.index(FORSE) if FORSE in lines else len(lines)
        working = [t for t in lines[:below] if not t.startswith("Tu hai scritto")]
        check(working[:1] == [spoken(shown)], "the working starts with the exercise: %r"
              % working[:1])
        check(len(working) >= 2 and all(t.startswith("uguale ") for t in working[1:]),
              "each line after the first is read with \"uguale\" before it: %r" % working)
        check(working[-1:] == ["uguale " + str(right)], "the last line is the value %s: %r"
              % (right, working[-1:]))
        steps = [unspoken(t[len("uguale "):]) for t in working[1:]]
        check(None not in steps and all(evaluate(s) == right for s in steps),
              "every line is words for signs and numbers, each worth %s: %r" % (right, steps))
        check(len(set(steps)) == len(steps) and shown not in steps,
              "no line repeats one before it: %r" % steps)
        check("Tu hai scritto %d" % wrong in lines, "the wrong answer stands beside the value: %r"
              % lines)
        if FORSE in lines:
            child = lines[below + 1:]
            steps = child[:-1]
            check(steps[:1] == [spoken(shown)] and len(steps) >= 2
                  and all(t.startswith("uguale ") for t in steps[1:])
                  and steps[-1] == "uguale %d" % wrong,
                  "below, the child's working from the exercise to %d: %r" % (wrong, child))
            marked = [n.name for n in walk(window) if n.getRoleName() == "label"
                      and (n.description or "").startswith("Qui \u00e8 diverso")]
            check(len(marked) == 1 and marked[0] in steps[1:],
                  "one line of it is said to differ from the right working: %r" % marked)
            check(len(child) >= 1 and child[-1] and not child[-1].startswith("uguale "),
                  "a sentence to remember ends it: %r" % child[-1:])
        else:
            print("(no known mistake explains %d: the right working alone)" % wrong)
        left, top, w, h = screen_box(window)
        outside = [n.name for n in walk(window)
                   if n.getRoleName() == "label" and n.getState().contains(pyatspi.STATE_SHOWING)
                   and not inside(screen_box(n), screen_box(window))]
        check(not outside, "la lavagna grows to all it writes: %r outside %r"
              % (outside, screen_box(window)))
        check(left >= 0 and top >= 0 and left + w <= width and top + h <= height
              and not overlap(screen_box(window), screen_box(game)),
              "grown, la lavagna still lies on the screen beside the game: %r"
              % (screen_box(window),))
        check(not any(t.startswith("Prova a calcolarla tu!") for t in lines),
              "the invitation is gone after the verdict")
        check(is_focused(next_button) and not is_focused(answer),
              "the focus is on Nuovo calcolo after the verdict")

        exit_button = wait_for("the exit button", named("push button", "Esci"))
        click(exit_button)
        click(wait_for("the goodbye box", lambda: find_in_dialog(GOODBYE, "push button")))
        ends_cleanly(program, "the goodbye box")
    finally:
        program.stop()


def windows(pid):
    """The program's windows on screen, as (X window, caption)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, timeout=15).stdout.split()
    out = []
    for window in found:
        text = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"], capture_output=True,
                              text=True, timeout=15).stdout.strip()
        match = re.fullmatch(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', text)
        if match:
            name = match.group(1).encode().decode("unicode_escape").encode("latin-1").decode()
            out.append((int(window), name))
    return out


def window_named(pid, caption):
    return next((w for w, name in windows(pid) if name == caption), None)


def frame_of(window):
    """A window's frame as the window manager draws it, in the screen's pixels: its own box
    grown by the _NET_FRAME_EXTENTS the manager sets on it (none without a manager)."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          timeout=15).stdout
    number = lambda what: int(re.search(what + r":\s+(-?\d+)", info).group(1))
    x, y = number("Absolute upper-left X"), number("Absolute upper-left Y")
    w, h = number("Width"), number("Height")
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True, timeout=15).stdout
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
    left, right, top, bottom = map(int, match.groups()) if match else (0, 0, 0, 0)
    return [x - left, y - top, w + left + right, h + top + bottom]


def left_to_right(shown):
    """The value of an exercise worked inside each bracket from left to right, the
    multiplications and divisions not first: the known mistake that gives la lavagna its
    longest writing. None where that is no whole number from 0 to 9999."""
    tokens = re.findall(r"\d+|[+\-x:()\[\]{}]", shown)

    def group(at):
        total, sign = None, "+"
        while at < len(tokens) and tokens[at] not in ")]}":
            if tokens[at] in "([{":
                value, at = group(at + 1)
                at += 1
            elif tokens[at].isdigit():
                value, at = Fraction(int(tokens[at])), at + 1
            else:
                sign, at = tokens[at], at + 1
                continue
            if total is None:
                total = value
            elif sign == "+":
                total += value
            elif sign == "-":
                total -= value
            elif sign == "x":
                total *= value
            elif value != 0:
                total /= value
            else:
                raise ZeroDivisionError
        return total, at

    try:
        value, _ = group(0)
    except ZeroDivisionError:
        return None
    return int(value) if value is not None and value.denominator == 1 and 0 <= value < 10000 \
        else None


def accanto(argv):
    program = Program(argv)
    pid = program.process.pid
    width, height = map(int, subprocess.run(["xdotool", "getdisplaygeometry"], check=True,
                                            capture_output=True, text=True,
                                            timeout=15).stdout.split())
    print("screen %dx%d, scale %s" % (width, height, SCALE))
    try:
        answer_name_prompt()
        label2 = first_exercise()
        answer = wait_for("the answer box", named("text", "Risultato"))
        game = wait_for("the game's window", lambda: window_named(pid, CAPTION))
        pump(1.0)  # the window manager has framed and placed it
        game_before = frame_of(game)
        key("ctrl+l")
        window = wait_for("la lavagna", lavagna_window)
        board_window = wait_for("la lavagna's window", lambda: window_named(pid, "La lavagna"))
        # Right answers until an exercise with curly brackets, the longest working.
        for _ in range(15):
            if "{" in value(label2):
                break
            answer_exercise(label2, True)
            key("Return")
            wait_for("the next exercise", lambda: is_focused(answer))
        shown = value(label2)
        right = evaluate(shown)
        wrong = left_to_right(shown)
        if wrong is None or wrong == right:
            wrong = right + 1 if 0 <= right < 9999 else 0
        type_text(str(wrong))
        key("Return")
        next_button = wait_for("Nuovo calcolo", named("push button", "Nuovo calcolo"))
        wait_for("the verdict", lambda: is_focused(next_button))
        wait_for("the working on la lavagna",
                 lambda: [t for t in board(window) if t.startswith("uguale ")])
        pump(1.5)  # la lavagna fits itself to what it writes, the manager frames it
        lines = board(window)
        print("exercise %s, answered %d (right %s): %d lines on la lavagna%s"
              % (shown, wrong, right, len(lines), ", with the child's working"
                 if FORSE in lines else ""))

        game_frame, board_frame = frame_of(game), frame_of(board_window)
        check(game_frame == game_before, "the game has not moved: %r, before %r"
              % (game_frame, game_before))
        check(not overlap(board_frame, game_frame), "the frames do not meet: la lavagna %r, "
              "the game %r" % (board_frame, game_frame))
        check(inside(board_frame, [0, 0, width, height]), "la lavagna's frame lies on the "
              "%dx%d screen: %r" % (width, height, board_frame))
        box = screen_box(window)
        shown_labels = [(screen_box(n), n.name or "") for n in walk(window)
                        if n is not window and n.getRoleName() == "label"
                        and n.getState().contains(pyatspi.STATE_SHOWING)]
        outside = [name for b, name in shown_labels if not inside(b, box)]
        check(shown_labels and not outside, "all la lavagna writes lies inside it: %r outside %r"
              % (outside, box))
        last = max(shown_labels, key=lambda item: item[0][1] + item[0][3])
        check(inside(last[0], box) and inside(last[0], [0, 0, width, height]),
              "its last line %r lies inside la lavagna %r and on the screen" % (last, box))
        check(is_focused(next_button), "the game keeps the focus")

        exit_button = wait_for("the exit button", named("push button", "Esci"))
        click(exit_button)
        click(wait_for("the goodbye box", lambda: find_in_dialog(GOODBYE, "push button")))
        # A first right answer is a record: a last box says it was saved.
        saved = wait_for("the end or the record box", lambda: program.process.poll() is not None
                         or find_in_dialog(SAVED, "push button"))
        if saved is not True:
            click(saved)
        try:
            program.process.wait(15)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not end after the goodbye box")
    finally:
        program.stop()

    # The next start opens la lavagna again by itself, before the window manager has placed
    # the game: once it has, the two frames do not meet either.
    program = Program(argv)
    pid = program.process.pid
    try:
        answer_name_prompt()
        first_exercise()
        game = wait_for("the game's window", lambda: window_named(pid, CAPTION))
        board_window = wait_for("la lavagna's window at the start",
                                lambda: window_named(pid, "La lavagna"))
        pump(1.5)
        game_frame, board_frame = frame_of(game), frame_of(board_window)
        check(not overlap(board_frame, game_frame), "at the next start too, the frames do not "
              "meet: la lavagna %r, the game %r" % (board_frame, game_frame))
        check(inside(board_frame, [0, 0, width, height]), "at the next start, la lavagna's "
              "frame lies on the screen: %r" % (board_frame,))
    finally:
        program.stop()


def progress_windows():
    """The X windows captioned "I miei progressi", of any program."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^I miei progressi"],
                           capture_output=True, text=True, timeout=15).stdout.split()
    return [int(w) for w in found]


def active_window():
    out = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True,
                         timeout=15).stdout.strip()
    return int(out) if out.isdigit() else None


def minimised(window):
    state = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], capture_output=True,
                           text=True, timeout=15).stdout
    return "_NET_WM_STATE_HIDDEN" in state


def unica(argv):
    progressi, game = argv[0], argv[1:]
    first = Program([progressi])
    second = None
    try:
        window = wait_for("the progress window", lambda: progress_windows(), 3 * WAIT)[0]
        pump(1.0)
        subprocess.run(["xdotool", "windowminimize", "--sync", str(window)], check=True,
                       timeout=15)
        # The window manager marks the window iconic a moment after it is unmapped.
        check(wait_for("the window minimised", lambda: minimised(window), 5),
              "the progress window is minimised")

        second = subprocess.Popen([progressi], start_new_session=True)
        try:
            status = second.wait(15)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "a second start ends by itself with status 0: %r" % status)
        wait_for("the first window back", lambda: not minimised(window))
        check(progress_windows() == [window], "one progress window on screen: %r"
              % progress_windows())
        active = wait_for("the first window in front", lambda: active_window() == window, 5)
        check(active, "the first window is in front, active")
        check(first.process.poll() is None, "the first program goes on")

        # A game played to its end while the window is open: its player shows in the
        # classifica of the standard game.
        global APP_PID
        play = Program(game)
        APP_PID = play.process.pid
        try:
            answer_name_prompt()
            label2 = first_exercise()
            answer_exercise(label2, True)
            click(wait_for("the exit button", named("push button", "Esci")))
            click(wait_for("the goodbye box", lambda: find_in_dialog(GOODBYE, "push button")))
            click(wait_for("the record box", lambda: find_in_dialog(SAVED, "push button")))
            play.process.wait(15)
        finally:
            play.stop()
        cell = wait_for("the player in the classifica", lambda: next(
            (n for n in walk(top_window_of_any("I miei progressi"))
             if n.getRoleName() == "table cell" and n.name == NAME), None), WAIT)
        check(cell is not None, "the game just ended is in the open window's classifica")
    finally:
        first.stop()
        if second is not None and second.poll() is None:
            second.kill()


def top_window_of_any(prefix):
    desktop = pyatspi.Registry.getDesktop(0)
    for a in range(desktop.childCount):
        app = desktop.getChildAtIndex(a)
        if app is None:
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and (window.name or "").startswith(prefix):
                return window
    return None


# The game on a sound server that stops answering. ctest counts this exit status as skipped.
SKIPPED = 77
SINK = "quorvani_sink"
# How long the game may take to end after the last action of a way out.
PROMPT_END = 1.0


class Skipped(Exception):
    pass


class SoundServer:
    """A PulseAudio server of the test's own with one silent sink, reached by its socket only."""

    def __init__(self, folder):
        for tool in ("pulseaudio", "pactl", "parec", "sox"):
            if shutil.which(tool) is None:
                raise Skipped(tool + " is not installed")
        runtime = os.path.join(folder, "run")
        os.makedirs(runtime, mode=0o700)
        self.folder = folder
        self.address = "unix:" + os.path.join(runtime, "native")
        env = dict(os.environ, PULSE_RUNTIME_PATH=runtime, XDG_RUNTIME_DIR=runtime, HOME=folder,
                   PULSE_STATE_PATH=folder)
        env.pop("PULSE_SERVER", None)
        log = os.path.join(folder, "pulseaudio.log")
        # Its log goes to a file: an unread pipe would fill up and stall it.
        with open(log, "w") as out:
            self.process = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                 "--disable-shm=yes", "-L",
                 "module-native-protocol-unix auth-anonymous=1 socket=" + self.address[5:],
                 "-L", "module-null-sink sink_name=" + SINK, "-L", "module-always-sink"],
                env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                start_new_session=True)
        # The socket is there before the server answers on it: wait for a client to be served.
        end = time.monotonic() + 15
        while time.monotonic() < end and self.process.poll() is None:
            if os.path.exists(self.address[5:]) and self.pactl("info").returncode == 0:
                return
            time.sleep(0.1)
        self.end()
        with open(log) as out:
            raise Skipped("no PulseAudio server could start here: " + out.read().strip())

    def pactl(self, *args):
        return subprocess.run(["pactl", "--server=" + self.address, *args], capture_output=True,
                              text=True, timeout=15)

    def signal(self, number):
        if self.process.poll() is None:
            os.kill(self.process.pid, number)

    def end(self):
        """Resumes the server if it was stopped, then kills it."""
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGCONT)
            os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait(5)

    def loudest(self, name, action, after):
        """Records the sink while `action` runs and `after` seconds more; the highest
        amplitude heard, from 0 to 1."""
        out = os.path.join(self.folder, name)
        recorder = subprocess.Popen(["parec", "--server=" + self.address, "-d", SINK + ".monitor",
                                     "--latency-msec=20", "--file-format=wav", out],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The monitor may take a while to deliver its first data: act once it records.
        end = time.monotonic() + 10
        while time.monotonic() < end and (not os.path.exists(out) or os.path.getsize(out) < 4096):
            time.sleep(0.05)
        try:
            action()
            time.sleep(after)
        finally:
            recorder.send_signal(signal.SIGTERM)  # parec closes the file properly on SIGTERM
            recorder.wait(5)
        report = subprocess.run(["sox", out, "-n", "stat"], capture_output=True, text=True,
                                timeout=30).stderr
        match = re.search(r"Maximum amplitude:\s*([0-9.]+)", report)
        return float(match.group(1)) if match else 0.0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def only_window(pid):
    """The one window of the program on screen."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, timeout=15).stdout.split()
    if len(found) != 1:
        raise Failed("one window of the game on screen, not %r" % found)
    return int(found[0])


def close_request(window):
    """What a window manager sends when the close button of the title bar is pressed: a
    WM_DELETE_WINDOW message of the WM_PROTOCOLS, to a window that takes part in them. Returns
    the moment it was sent.
    (xdotool's windowclose destroys the window and windowkill drops the program's connection
    to the X server: neither is a request.)"""
    protocols = subprocess.run(["xprop", "-id", str(window), "WM_PROTOCOLS"], capture_output=True,
                               text=True, timeout=15).stdout
    if "WM_DELETE_WINDOW" not in protocols:
        raise Failed("the window does not take the close request: " + protocols.strip())
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failed("no connection to the X server")
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        sent = time.monotonic()
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise Failed("the close request could not be sent")
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)
    return sent


def reap(process, since, limit):
    """Waits up to `limit` seconds from `since` for the end of `process`; its wait status and
    the seconds from `since` to the end, or (None, None) if it still runs."""
    while True:
        done, status = os.waitpid(process.pid, os.WNOHANG)
        if done == process.pid:
            elapsed = time.monotonic() - since
            process.returncode = os.waitstatus_to_exitcode(status)
            return status, elapsed
        if time.monotonic() - since > limit:
            return None, None
        time.sleep(0.002)


def how_it_ended(status):
    if os.WIFEXITED(status):
        return "status %d" % os.WEXITSTATUS(status)
    number = os.WTERMSIG(status)
    return "killed by %s%s" % (signal.Signals(number).name,
                               " (core dumped)" if os.WCOREDUMP(status) else "")


# Lines of stderr that tell of the sound server's library or of a failed check in the program.
TROUBLE = re.compile(r"pulse|canberra|assert|abort|mutex|terminate", re.IGNORECASE)

# One game each: how the sound server stops answering (after the first sound, or from before
# the game starts), and how the game is left.
HUNG_ROWS = [
    ("close request, server stopped", signal.SIGSTOP, False, "close"),
    ("Ctrl+Q, server stopped", signal.SIGSTOP, False, "ctrl+q"),
    ("Esci, server stopped", signal.SIGSTOP, False, "exit"),
    ("Nuovo gioco then close request, server stopped", signal.SIGSTOP, False, "new"),
    ("SIGTERM, server stopped", signal.SIGSTOP, False, "sigterm"),
    ("close request, server killed", signal.SIGKILL, False, "close"),
    ("close request, server stopped from the start", signal.SIGSTOP, True, "close"),
]


def leave(way, pid):
    """Leaves the game `way`; the moment the last action began (for a key or a click, the
    moment xdotool was started)."""
    if way == "close":
        return close_request(only_window(pid))
    if way == "ctrl+q":
        started = time.monotonic()
        key("ctrl+q")
        return started
    if way == "exit":
        click(wait_for("the exit button", named("push button", "Esci")))
        click(wait_for("the goodbye box", lambda: find_in_dialog(GOODBYE, "push button")))
        # No record was kept and the score is above 0: a last box says the record was saved.
        ok = wait_for("the record box", lambda: find_in_dialog(SAVED, "push button"))
        started = time.monotonic()
        click(ok)
        return started
    if way == "new":
        click(wait_for("Nuovo gioco", lambda: find("menu item", lambda n: n == "Nuovo gioco")))
        answer_name_prompt()
        first_exercise()
        return close_request(only_window(pid))
    if way == "sigterm":
        started = time.monotonic()
        os.kill(pid, signal.SIGTERM)
        return started
    raise Failed("no way out named " + way)


def hung_game(argv, server, name, server_signal, from_start, way):
    """One game on `server`: a sound heard, the server stopped or killed (or stopped before the
    game starts, and no sound heard), one more verdict, then the way out. The seconds from the
    last action to the end, or None."""
    data = os.path.join(server.folder, "data")  # no record kept yet: Esci saves one
    os.makedirs(data)
    errors = os.path.join(server.folder, "stderr.txt")
    env = dict(os.environ, PULSE_SERVER=server.address, XDG_DATA_HOME=data)
    if from_start:
        server.signal(server_signal)
    with open(errors, "w") as err:
        program = Program(argv, env, stderr=err)
    pid = program.process.pid
    elapsed = None
    try:
        answer_name_prompt()
        label2 = first_exercise()
        if from_start:
            answer_exercise(label2, True)
        else:
            peak = server.loudest("first.wav", lambda: answer_exercise(label2, True), 1.0)
            check(peak > 0.1, "%s: the first verdict is heard on the server (peak %.2f)"
                  % (name, peak))
            server.signal(server_signal)
        key("Return")  # Nuovo calcolo: the next exercise
        answer = wait_for("the answer box", named("text", "Risultato"))
        wait_for("the focus back in the answer box", lambda: is_focused(answer))
        # Its sound is asked of a server that does not answer.
        answer_exercise(label2, True)
        pump(0.3)
        last = leave(way, pid)
        status, elapsed = reap(program.process, last, 10.0)
        if check(status is not None, "%s: the game ends (%s)" % (
                name, "%.3f s after the last action" % elapsed if status is not None
                else "still running 10 s after the last action")):
            check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0,
                  "%s: the game ends with status 0: %s" % (name, how_it_ended(status)))
            check(elapsed < PROMPT_END, "%s: the game ends within %.1f s: %.3f s"
                  % (name, PROMPT_END, elapsed))
    finally:
        program.stop()
        with open(errors) as err:
            written = err.read()
        if written:
            print("     stderr of the game (%s):\n%s" % (name, written.rstrip()))
        trouble = [line for line in written.splitlines() if TROUBLE.search(line)]
        check(trouble == [], "%s: nothing on stderr about the sound server or a failed check: %r"
              % (name, trouble))
    return elapsed


def hung(argv):
    base = tempfile.mkdtemp(prefix="hung-", dir=os.environ.get("QUORVANI_SESSION_DIR"))
    measured = []
    for number, (name, server_signal, from_start, way) in enumerate(HUNG_ROWS):
        folder = os.path.join(base, str(number))
        os.makedirs(folder)
        try:
            server = SoundServer(folder)
        except Skipped as e:
            if number == 0:
                raise
            check(False, "%s: the sound server starts again: %s" % (name, e))
            continue
        try:
            measured.append((name, hung_game(argv, server, name, server_signal, from_start, way)))
        except Failed as e:
            check(False, "%s: %s" % (name, e))
            measured.append((name, None))
        finally:
            server.end()
    print("From the last action to the end of the game:")
    for name, elapsed in measured:
        print("  %-50s %s" % (name, "%.3f s" % elapsed if elapsed is not None else "-"))


def dump():
    """The accessibility tree as it stands, to see what a failed wait was looking at."""
    app = application()
    if app is None:
        print("(the program is not in the accessibility tree)")
        return

    def show(node, depth):
        try:
            print("%s%s %r %r" % ("  " * depth, node.getRoleName(), node.name, node.description))
            for i in range(node.childCount):
                show(node.getChildAtIndex(i), depth + 1)
        except Exception as e:
            print("%s(gone: %s)" % ("  " * depth, e))

    show(app, 0)


# A session that ends (a shutdown, a logout, Ctrl+C in a terminal) while a box of the leaving is
# open: each signal at each box.
SIGNAL_ROWS = [(number, box) for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
               for box in (GOODBYE, SAVED)]


def signals(argv):
    for number, box in SIGNAL_ROWS:
        label = "%s at the box \"%s\"" % (number.name, box)
        data = tempfile.mkdtemp(prefix="segnali-", dir=os.environ.get("QUORVANI_SESSION_DIR"))
        program = Program(argv, env=dict(os.environ, XDG_DATA_HOME=data))
        try:
            answer_name_prompt()
            label2 = first_exercise()
            type_text(str(evaluate(value(label2))))
            key("Return")
            wait_for("the verdict", lambda: find("label", lambda n: n.startswith("Esito: ")))
            click(wait_for("the exit button", named("push button", "Esci")))
            if box == SAVED:
                click(wait_for("the goodbye box", lambda: find_in_dialog(GOODBYE, "push button")))
            wait_for("the box \"%s\"" % box, lambda: find_in_dialog(box, "push button"))
            since = time.monotonic()
            os.kill(program.process.pid, number)
            status, elapsed = reap(program.process, since, 5.0)
            check(status is not None, label + ": the program ends")
            folder = os.path.join(data, "quorvani")
            kept = {}
            for name in ("qorv.txt", "nomqorv.txt"):
                try:
                    with open(os.path.join(folder, name), "rb") as f:
                        kept[name] = f.read()
                except OSError:
                    kept[name] = None
            check(kept["qorv.txt"] == b"1\r\n" and kept["nomqorv.txt"] == NAME.encode() + b"\r\n",
                  label + ": the beaten record is kept: %r" % kept)
        finally:
            program.stop()
            shutil.rmtree(data, ignore_errors=True)


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def shown_pointers(seconds):
    """The distinct pictures the X server shows as the pointer over `seconds`, looked at five
    times a second (XFixes tells what the screen shows, whoever runs the steps)."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failed("no X display to read the pointer from")
    seen = set()
    try:
        for _ in range(int(seconds * 5)):
            image = xfixes.XFixesGetCursorImage(display)
            if image:
                c = image.contents
                seen.add(tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)))
                x11.XFree(image)
            time.sleep(0.2)
    finally:
        x11.XCloseDisplay(ctypes.c_void_p(display))
    return len(seen)


def pointer(argv):
    program = Program(argv)
    try:
        answer_name_prompt()
        first_exercise()
        left, top, width, height = screen_box(game_window())
        answer = wait_for("the answer box", named("text", "Risultato"))
        stopwatch = wait_for("the stopwatch", named("image", "Cronometro"))
        # The empty background right of the stopwatch (72, 64 in the window's client area),
        # under no control: from the answer box the pointer only leaves a control to get there.
        sx, sy, sw, sh = screen_box(stopwatch)
        background = (sx + round(228 * SCALE), sy + round(36 * SCALE))
        xdotool("mousemove", "--sync", str(background[0]), str(background[1]))
        pump(1.0)  # the pointer is installed after the first frame
        check(shown_pointers(2.0) >= 3, "the pointer's digits change over the background")
        xdotool("mousemove", "--sync", str(left + width // 4), str(top + 8))
        check(shown_pointers(2.0) >= 3, "and over the menu bar")
        ax, ay, aw, ah = screen_box(answer)
        xdotool("mousemove", "--sync", str(ax + aw // 2), str(ay + ah // 2))
        pump(0.5)
        check(shown_pointers(1.6) == 1, "the answer box shows its own pointer, still")
        xdotool("mousemove", "--sync", str(background[0]), str(background[1]))
        pump(0.5)
        check(shown_pointers(2.0) >= 3, "the digits come back over the background")
    finally:
        program.stop()


def main():
    mode, rest = sys.argv[1], sys.argv[2:]
    try:
        if mode == "smoke":
            smoke(rest)
        elif mode == "accessibility":
            accessibility(rest)
        elif mode == "faults":
            faults(rest)
        elif mode == "lavagna":
            lavagna(rest)
        elif mode == "scrivi":
            scrivi(rest)
        elif mode == "unica":
            unica(rest)
        elif mode == "accanto":
            accanto(rest)
        elif mode == "hung":
            hung(rest)
        elif mode == "signals":
            signals(rest)
        elif mode == "pointer":
            pointer(rest)
        elif mode == "screenshot":
            screenshot(rest[0], rest[1], rest[2:])
        else:
            raise Failed("unknown mode " + mode)
    except Failed as e:
        check(False, str(e))
    except Skipped as e:
        print("drive %s: skipped: %s" % (mode, e))
        return SKIPPED
    print("drive %s: %s" % (mode, "%d check(s) failed" % len(failures) if failures else "all checks held"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
