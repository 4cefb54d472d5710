#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real desktop program as a screen reader sees and drives it, through AT-SPI.

    accessibility_test.py VORTAN VORTAN_CLI

Runs on an X server with a window manager (with-openbox.sh) inside its own session bus
(dbus-run-session), so that the accessibility bus is this test's alone. Every action on the
program goes through AT-SPI: names, roles and states are read from the tree, buttons are pressed
through their actions, text is set through the editable text interface.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

VORTAN = ""
VORTAN_CLI = ""

R = pyatspi  # role and state constants

MAIN_NAME = "   VORTAN     © 2026 Les développeurs de Vortan"
MAIN_ROLES = (R.ROLE_FRAME, R.ROLE_WINDOW)  # Qt's bridge has named a main window either way

# Every focusable control of each window, in the order a screen reader lists them: name, role.
MAIN_CONTROLS = [
    ("Lecteurs source", R.ROLE_COMBO_BOX),
    ("Dossiers source", R.ROLE_LIST),
    ("Fichiers source", R.ROLE_LIST),
    ("Fichier source", R.ROLE_TEXT),
    ("Lecteurs de destination", R.ROLE_COMBO_BOX),
    ("Dossiers de destination", R.ROLE_LIST),
    ("Fichiers de destination", R.ROLE_LIST),
    ("Fichier de destination", R.ROLE_TEXT),
    ("Help", R.ROLE_PUSH_BUTTON),  # its name has the text it shows; its description is French
    ("Crypter Simple", R.ROLE_PUSH_BUTTON),
    ("Crypter Codé", R.ROLE_PUSH_BUTTON),
    ("Décrypter", R.ROLE_PUSH_BUTTON),
    ("Quitter", R.ROLE_PUSH_BUTTON),
]
DIALOGS = [
    # opened by, dialog name, controls
    ("Crypter Simple", "Vortan - Cryptage simple", [
        ("Crypter simple mode CS", R.ROLE_RADIO_BUTTON),
        ("Crypter simple mode OM", R.ROLE_RADIO_BUTTON),
        ("Ok", R.ROLE_PUSH_BUTTON),
        ("Quitter", R.ROLE_PUSH_BUTTON),
    ]),
    ("Crypter Codé", "Vortan - Cryptage codé", [
        ("Entrez la clef de Cryptage", R.ROLE_PASSWORD_TEXT),
        ("Ok", R.ROLE_PUSH_BUTTON),
        ("Quitter", R.ROLE_PUSH_BUTTON),
        ("Cryptage codé mode CS", R.ROLE_RADIO_BUTTON),
        ("Cryptage codé mode OM", R.ROLE_RADIO_BUTTON),
    ]),
    ("Décrypter", "Vortan - Décryptage", [
        ("Crypté Simple OM", R.ROLE_RADIO_BUTTON),
        ("Crypté avec Code OM", R.ROLE_RADIO_BUTTON),
        ("Entrez le Code :", R.ROLE_PASSWORD_TEXT),
        ("Ok", R.ROLE_PUSH_BUTTON),
        ("Quitter", R.ROLE_PUSH_BUTTON),
        ("Crypté Simple CS", R.ROLE_RADIO_BUTTON),
        ("Crypté avec Code CS", R.ROLE_RADIO_BUTTON),
    ]),
]
# Menus are walked by a screen reader's own commands, not listed with the controls.
NOT_CONTROLS = {R.ROLE_MENU_BAR, R.ROLE_MENU, R.ROLE_MENU_ITEM}
# What every test listens to, as a screen reader does.
OBSERVED = ("object:", "window:", "focus:")


PUMP_ROUNDS = [0]


def pump():
    """Lets the events that reached this process be dispatched."""
    PUMP_ROUNDS[0] += 1
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_until(condition, what, timeout=30.0):
    """The first true value of condition(), checked every 50 ms; a busy program's timeouts retry."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = condition()
        except GLib.GError:
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("attendu en vain : " + what)
        time.sleep(0.05)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def showing(node):
    return node.getState().contains(R.STATE_SHOWING)


def focusable_controls(node):
    """The focusable controls under node, depth first; a focusable control is not entered."""
    found = []
    for child in children(node):
        if child is None or child.getRole() in NOT_CONTROLS:
            continue
        if child.getState().contains(R.STATE_FOCUSABLE):
            found.append(child)
        else:
            found.extend(focusable_controls(child))
    return found


def spoken_name(control):
    """What a screen reader says a control is called: its name, or for a combo box (whose name is
    its selected entry) the first object that labels it."""
    if control.getRole() != R.ROLE_COMBO_BOX:
        return control.name
    for relation in control.getRelationSet():
        if relation.getRelationType() == R.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name
    return ""


def find(node, name, role):
    """The first object under node with that name and role, or None."""
    for child in children(node):
        if child is None:
            continue
        if child.name == name and child.getRole() == role:
            return child
        inner = find(child, name, role)
        if inner is not None:
            return inner
    return None


def do_action(node, *names):
    """Runs the first of the named actions the object offers."""
    action = node.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for name in names:
        for index, candidate in enumerate(offered):
            if candidate.lower() == name.lower():
                action.doAction(index)
                return
    raise AssertionError(f"{node.name!r} n'offre pas {names} mais {offered}")


def press(node):
    do_action(node, "Press")


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.program = None
        self.value_events = []  # (pump round, source) of each value change announced
        self.listener = lambda event: self.value_events.append((PUMP_ROUNDS[0], event.source))
        pyatspi.Registry.registerEventListener(self.listener, "object:property-change:accessible-value")
        # Listened to from before the program starts, as a screen reader does: a listener added
        # once the program runs races with the program learning of it, and under load its events
        # (and with them the updates of the client's cached states and children) did not come.
        self.events = []  # (type, detail1, source, any_data as text)
        self.observer = lambda event: self.events.append(
            (event.type, event.detail1, event.source, str(event.any_data)))
        pyatspi.Registry.registerEventListener(self.observer, *OBSERVED)

    def tearDown(self):
        pyatspi.Registry.deregisterEventListener(self.listener, "object:property-change:accessible-value")
        pyatspi.Registry.deregisterEventListener(self.observer, *OBSERVED)
        if self.program is not None and self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(5)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait(5)
        self.work.cleanup()

    def path(self, name):
        return os.path.join(self.work.name, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as file:
            file.write(data)

    # The program's windows are the application's children, shown or not.
    def window(self, name, *roles):
        for child in children(self.app):
            if child is not None and child.name == name and child.getRole() in roles:
                return child
        return None

    def shown_window(self, name, *roles):
        return wait_until(lambda: (lambda w: w if w is not None and showing(w) else None)(self.window(name, *roles)),
                          f"la fenêtre {name!r} à l'écran")

    def acknowledge_boxes(self):
        """Presses the button of every message box on the screen; their texts, in order. A box
        already answered (going away, its button without actions) is left alone."""
        texts = []
        for child in children(self.app):
            if child is None or child.getRole() != R.ROLE_ALERT or not showing(child):
                continue
            buttons = self.all_of(child, R.ROLE_PUSH_BUTTON)
            labels = [label.name for label in self.all_of(child, R.ROLE_LABEL) if label.name]
            try:
                if len(buttons) == 1:
                    press(buttons[0])
                    texts.extend(labels)
            except AssertionError:
                pass  # answered meanwhile: its button has no action left
        return texts

    def all_of(self, node, role):
        found = []
        for child in children(node):
            if child is None:
                continue
            if child.getRole() == role:
                found.append(child)
            found.extend(self.all_of(child, role))
        return found

    def application(self):
        """The program on the accessibility bus, once it is there."""
        for app in children(pyatspi.Registry.getDesktop(0)):
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def start(self):
        """Starts the program in the work folder with accessibility on; boxes shown while it starts
        (no tune, no sound device) are acknowledged. Returns the main window."""
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        environment.pop("QT_QPA_PLATFORM", None)
        self.program = subprocess.Popen([VORTAN], cwd=self.work.name, env=environment)
        self.app = wait_until(self.application, "le programme sur le bus d'accessibilité")

        def main_window():
            self.acknowledge_boxes()
            main = self.window(MAIN_NAME, *MAIN_ROLES)
            return main if main is not None and showing(main) else None

        return wait_until(main_window, "la fenêtre principale")

    def choose_paths(self, main, source, destination):
        """Selects the source in its list and names the destination, as a screen reader does."""
        files = find(main, "Fichiers source", R.ROLE_LIST)
        row = wait_until(lambda: find(files, source, R.ROLE_LIST_ITEM), f"{source} dans la liste")
        do_action(row, "Toggle")
        field = find(main, "Fichier source", R.ROLE_TEXT)
        wait_until(lambda: text_of(field) == self.path(source), "le chemin de la source")
        target = find(main, "Fichier de destination", R.ROLE_TEXT)
        # The program fills in the destination folder once shown: only then is the name set.
        wait_until(lambda: text_of(target) == self.work.name + "/", "le dossier de destination")
        target.queryEditableText().setTextContents(self.path(destination))
        wait_until(lambda: text_of(target) == self.path(destination), "le chemin de la destination")

    def open_dialog(self, main, button, name):
        press(find(main, button, R.ROLE_PUSH_BUTTON))
        return self.shown_window(name, R.ROLE_DIALOG)

    def test_controls_have_french_names_and_their_roles(self):
        main = self.start()
        seen = [(spoken_name(c), c.getRole()) for c in focusable_controls(main)]
        self.assertEqual(seen, MAIN_CONTROLS)

        # The source path can be read but not changed; the destination path can be both.
        source = find(main, "Fichier source", R.ROLE_TEXT)
        self.assertFalse(source.getState().contains(R.STATE_EDITABLE))
        with self.assertRaises(NotImplementedError):
            source.queryEditableText()
        destination = find(main, "Fichier de destination", R.ROLE_TEXT)
        self.assertTrue(destination.getState().contains(R.STATE_EDITABLE))

        for opener, name, controls in DIALOGS:
            with self.subTest(dialog=name):
                dialog = self.open_dialog(main, opener, name)
                seen = [(spoken_name(c), c.getRole()) for c in focusable_controls(dialog)]
                self.assertEqual(seen, controls)
                press(find(dialog, "Quitter", R.ROLE_PUSH_BUTTON))
                main = self.shown_window(MAIN_NAME, *MAIN_ROLES)

        about = self.window("À propos de Vortan", R.ROLE_DIALOG)
        self.assertIsNotNone(about, "la boîte « A propos » est un dialogue")
        progress = self.window("Vortan - Progression", R.ROLE_DIALOG)
        self.assertIsNotNone(progress, "la fenêtre de progression est un dialogue")
        gauge = find(progress, "Progression du travail", R.ROLE_PROGRESS_BAR)
        self.assertIsNotNone(gauge)
        value = gauge.queryValue()
        self.assertEqual((value.minimumValue, value.maximumValue), (0.0, 100.0))

    def test_gauge_tells_its_percentage_during_a_job(self):
        with open(self.path("big.bin"), "wb") as big:
            big.truncate(300 << 20)
        main = self.start()
        # The program makes its other windows a moment after the main one has shown.
        progress = wait_until(lambda: self.window("Vortan - Progression", R.ROLE_DIALOG), "la fenêtre de progression")
        gauge = find(progress, "Progression du travail", R.ROLE_PROGRESS_BAR)
        self.choose_paths(main, "big.bin", "big.vtn")
        dialog = self.open_dialog(main, "Crypter Simple", "Vortan - Cryptage simple")
        self.assertEqual(gauge.queryValue().currentValue, 0.0)
        self.value_events.clear()
        press(find(dialog, "Ok", R.ROLE_PUSH_BUTTON))

        # While the job runs nothing is asked of the program: the gauge's announcements are only
        # listened to, as they come (one per percent).
        def announced():
            return [turn for turn, source in self.value_events if source == gauge]

        end = time.monotonic() + 300
        while len(announced()) < 100 and time.monotonic() < end:
            pump()
            time.sleep(0.005)
        boxes = wait_until(self.acknowledge_boxes, "le message de fin")
        self.assertEqual(boxes, ["Le fichier a été crypté avec succès !"])
        self.assertEqual(len(announced()), 100, "la jauge n'a pas annoncé chaque pourcentage")
        self.assertGreaterEqual(len(set(announced())), 3, "les annonces ne sont pas venues au fil du travail")
        self.assertEqual(gauge.queryValue().currentValue, 100.0)
        self.assertEqual(os.path.getsize(self.path("big.vtn")), (300 << 20) + 1)

    def test_keyed_scramble_through_accessibility_alone(self):
        plain = bytes((i * 7 + 3) % 256 for i in range(200_000))
        self.write("plain.bin", plain)
        key = "Clef_écoute"
        main = self.start()
        self.choose_paths(main, "plain.bin", "secret.vtn")
        dialog = self.open_dialog(main, "Crypter Codé", "Vortan - Cryptage codé")
        do_action(find(dialog, "Cryptage codé mode OM", R.ROLE_RADIO_BUTTON), "Toggle", "Press")
        field = find(dialog, "Entrez la clef de Cryptage", R.ROLE_PASSWORD_TEXT)
        field.queryEditableText().setTextContents(key)
        press(find(dialog, "Ok", R.ROLE_PUSH_BUTTON))
        texts = wait_until(self.acknowledge_boxes, "le message de fin")
        self.assertEqual(texts, ["Le fichier a été crypté avec succès !"])
        self.shown_window(MAIN_NAME, *MAIN_ROLES)

        # The file is the keyed OM scramble of the source with that key.
        self.write("key.txt", key.encode())
        subprocess.run([VORTAN_CLI, "unscramble", "--kind", "keyed-om", "--key-file", self.path("key.txt"),
                        "--quiet", self.path("secret.vtn"), self.path("back.bin")], check=True)
        with open(self.path("secret.vtn"), "rb") as file:
            self.assertNotEqual(file.read(), plain)
        with open(self.path("back.bin"), "rb") as file:
            self.assertEqual(file.read(), plain)

    def test_unusable_key_is_named_before_any_job(self):
        self.write("plain.bin", b"texte clair")
        main = self.start()
        self.choose_paths(main, "plain.bin", "never.vtn")
        dialog = self.open_dialog(main, "Crypter Codé", "Vortan - Cryptage codé")
        field = find(dialog, "Entrez la clef de Cryptage", R.ROLE_PASSWORD_TEXT)
        field.queryEditableText().setTextContents("ключ")
        press(find(dialog, "Ok", R.ROLE_PUSH_BUTTON))
        texts = wait_until(self.acknowledge_boxes, "la boîte d'attention")
        self.assertEqual(len(texts), 1, texts)
        self.assertIn("«\u00a0к\u00a0», «\u00a0л\u00a0», «\u00a0ю\u00a0», «\u00a0ч\u00a0»", texts[0])
        self.assertTrue(showing(dialog))
        self.assertFalse(os.path.exists(self.path("never.vtn")))

    def test_key_fields_never_tell_the_key(self):
        """What a key field announces, typed or set, carries masks, never the key's characters."""
        main = self.start()
        dialog = self.open_dialog(main, "Crypter Codé", "Vortan - Cryptage codé")
        field = find(dialog, "Entrez la clef de Cryptage", R.ROLE_PASSWORD_TEXT)
        self.events.clear()

        def changes():
            return [(kind, text) for kind, _, source, text in self.events
                    if kind.startswith("object:text-changed") and source == field]

        field.queryEditableText().setTextContents("TopSecret")
        wait_until(lambda: len(changes()) >= 1, "l'annonce du texte posé")
        # Typed as a user types them, in the field that has the focus on the first showing.
        for key in "sesame7":
            pyatspi.Registry.generateKeyboardEvent(ord(key), None, pyatspi.KEY_SYM)
        wait_until(lambda: len(changes()) >= 8, "les annonces des touches tapées")
        changes = changes()
        told = "".join(text for _, text in changes)
        self.assertTrue(told, changes)
        self.assertFalse([c for c in told if c != "\u25cf"], changes)
        self.assertEqual(field.queryText().characterCount, len("TopSecret" + "sesame7"))

    def test_drive_selectors_tell_the_selected_drive(self):
        """A drive selector is named by its label, and tells its drive: as its own name, and as the
        one selected entry of its list."""
        main = self.start()
        selectors = [c for c in focusable_controls(main) if c.getRole() == R.ROLE_COMBO_BOX]
        self.assertEqual([spoken_name(c) for c in selectors], ["Lecteurs source", "Lecteurs de destination"])
        for selector in selectors:
            with self.subTest(selector=spoken_name(selector)):
                self.assertTrue(selector.name.endswith("]"), selector.name)  # "name [root]"
                entries = self.all_of(selector, R.ROLE_LIST_ITEM)
                selected = [e.name for e in entries if e.getState().contains(R.STATE_SELECTED)]
                self.assertEqual(selected, [selector.name])

    def test_folder_opens_through_its_action(self):
        """A folder entry opens through its default action, as a double-click opens it; the help
        button and the about box's panel say what they are."""
        os.mkdir(self.path("dossier"))
        self.write("dossier/dedans.txt", b"")
        main = self.start()
        folders = find(main, "Dossiers source", R.ROLE_LIST)
        entry = wait_until(lambda: find(folders, "dossier", R.ROLE_LIST_ITEM), "le dossier dans la liste")
        action = entry.queryAction()
        self.assertEqual((action.getName(0), action.getDescription(0)), ("activate", "Ouvre ce dossier"))
        do_action(entry, "activate")
        files = find(main, "Fichiers source", R.ROLE_LIST)
        wait_until(lambda: find(files, "dedans.txt", R.ROLE_LIST_ITEM), "le contenu du dossier ouvert")

        help_button = find(main, "Help", R.ROLE_PUSH_BUTTON)
        self.assertIn("aide", help_button.description.lower())
        # The program makes its other windows a moment after the main one has shown.
        about = wait_until(lambda: self.window("À propos de Vortan", R.ROLE_DIALOG), "la boîte « A propos »")
        panels = [c for c in children(about) if c is not None and c.getRole() == R.ROLE_PANEL]
        self.assertEqual([p.name for p in panels], ["Présentation de Vortan"])

    def test_a_list_taking_the_focus_tells_its_current_entry(self):
        main = self.start()
        folders = find(main, "Dossiers source", R.ROLE_LIST)
        current = os.path.basename(self.work.name)
        wait_until(lambda: find(folders, current, R.ROLE_LIST_ITEM), "le dossier de travail dans la liste")
        self.events.clear()

        def announced():
            return [(source.getRole(), source.name) for kind, detail, source, _ in self.events
                    if kind == "object:state-changed:focused" and detail == 1]

        do_action(folders, "SetFocus")
        wait_until(lambda: (R.ROLE_LIST_ITEM, current) in announced(), "l'annonce de l'entrée courante")

    def test_keys_typed_while_a_large_folder_is_read(self):
        """Tab Tab End typed as soon as the window has the keyboard, in a folder of 50,000 files that is still
        being read and listed: the keys wait for the lists, and End picks the last file, as if the
        list had been full."""
        for i in range(50_000):
            open(self.path(f"f{i:05d}.txt"), "wb").close()
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        environment.pop("QT_QPA_PLATFORM", None)
        self.program = subprocess.Popen([VORTAN], cwd=self.work.name, env=environment)
        self.app = wait_until(self.application, "le programme sur le bus d'accessibilité")
        main = self.shown_window(MAIN_NAME, *MAIN_ROLES)
        wait_until(lambda: main.getState().contains(R.STATE_ACTIVE), "la fenêtre principale active")
        for keysym in (0xFF09, 0xFF09, 0xFF57):  # Tab, Tab, End
            pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        field = find(main, "Fichier source", R.ROLE_TEXT)
        wait_until(lambda: text_of(field) == self.path("f49999.txt"), "le dernier fichier choisi par Fin", timeout=60)

if __name__ == "__main__":
    VORTAN, VORTAN_CLI = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
