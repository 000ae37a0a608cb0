# Asks the accessibility bus for the program's menu bar, as a screen reader finds it: one menu bar
# named "Menüleiste" whose entries are the 14 menus, each a menu item. Waits up to the seconds given
# for the window to come up. Run with Debian's python3 (GObject introspection and AT-SPI).
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MENUS = ["Datei", "Bearbeiten", "Ansicht", "Zeichnen", "Plan", "Konstruieren", "Transformieren",
         "Auswertung", "Begehung", "Anordnen", "Import", "Export", "Fenster", "Hilfe"]


def menu_bars(acc, depth=0):
    if acc is None or depth > 60:
        return
    try:
        if acc.get_role() == Atspi.Role.MENU_BAR:
            yield acc
            return
        count = acc.get_child_count()
    except Exception:
        return
    for i in range(min(count, 500)):
        try:
            yield from menu_bars(acc.get_child_at_index(i), depth + 1)
        except Exception:
            pass


deadline = time.time() + float(sys.argv[1] if len(sys.argv) > 1 else 60)
found = []
while time.time() < deadline:
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    found = [b for a in apps if a is not None and (a.get_name() or "") == "skarvell" for b in menu_bars(a)]
    if found:
        break
    time.sleep(0.5)
if len(found) != 1:
    print(f"{len(found)} menu bars")
    sys.exit(1)
bar = found[0]
items = [bar.get_child_at_index(i) for i in range(bar.get_child_count())]
got = [(x.get_role_name(), x.get_name()) for x in items]
want = [("menu item", m) for m in MENUS]
if bar.get_name() != "Menüleiste" or got != want:
    print(f"menu bar {bar.get_name()!r}: {got}")
    sys.exit(1)
print("menu bar 'Menüleiste' with 14 menu items")
