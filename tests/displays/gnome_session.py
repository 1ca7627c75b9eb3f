#!/usr/bin/python3
"""A GNOME session driven from the test, over its session bus: keys and
pointer moves through Mutter's remote-desktop API, and (under GNOME Shell)
screenshots and the overview. Reads one command a line from standard input,
answers each with "done", and says "ready" once it can take them:
  tap NAME | press NAME | release NAME   a key by its X keysym name or character
  move DX DY                             a relative pointer move
  sleep SECONDS
  shot FILE                              a PNG of the whole screen (GNOME Shell)
  overview on|off                        open or close the overview (GNOME Shell)
  overview?                              prints "overview on" or "overview off"
  grant-shortcuts APP                    what the user's "Allow" in GNOME Shell's
                                         shortcuts-inhibit dialog keeps for the app
                                         (its desktop entry's id) in the permission store
  inhibit-idle on|off                    stands in for GNOME's session manager, whose
                                         IsInhibited says whether something (a video
                                         playing) holds idle back
"""
import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
KEYSYMS = {"Escape": 0xFF1B, "Tab": 0xFF09, "Return": 0xFF0D, "Super_L": 0xFFEB, "Alt_L": 0xFFE9,
           "Shift_L": 0xFFE1, "Control_L": 0xFFE3}

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, args=None, reply=None):
    return bus.call_sync(SERVICE, path, interface, method, args, reply, Gio.DBusCallFlags.NONE, 5000, None)


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1:
        return ord(name)
    raise SystemExit(f"gnome_session: no keysym for {name!r}")


def key(name, down):
    call(session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym(name), down)))


def shell(path, interface, method, args=None, reply=None):
    return bus.call_sync("org.gnome.Shell", path, interface, method, args, reply, Gio.DBusCallFlags.NONE, 10000, None)


def overview(value=None):
    properties = "org.freedesktop.DBus.Properties"
    if value is None:
        active = shell("/org/gnome/Shell", properties, "Get", GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")),
                       GLib.VariantType("(v)"))[0]
        print("overview on" if active else "overview off", flush=True)
        return
    shell("/org/gnome/Shell", properties, "Set",
          GLib.Variant("(ssv)", ("org.gnome.Shell", "OverviewActive", GLib.Variant("b", value))))


def shot(path):
    # The shell takes screenshots only for callers that own this name.
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                  GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), None, Gio.DBusCallFlags.NONE, 5000, None)
    ok = shell("/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot", "Screenshot",
               GLib.Variant("(bbs)", (False, False, path)), GLib.VariantType("(bs)"))[0]
    if not ok:
        raise SystemExit(f"gnome_session: the shell took no screenshot to {path}")


def grant_shortcuts(app):
    bus.call_sync("org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
                  "org.freedesktop.impl.portal.PermissionStore", "SetPermission",
                  GLib.Variant("(sbssas)", ("gnome", True, "shortcuts-inhibitor", app, ["GRANTED"])), None,
                  Gio.DBusCallFlags.NONE, 10000, None)


# The session manager's one call the saver makes: IsInhibited(flags), with
# 8 the flag for idle.
SESSION_MANAGER_XML = """<node><interface name="org.gnome.SessionManager">
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>"""
idle_inhibited = False
session_manager = None


def on_session_manager_call(connection, sender, path, interface, method, args, invocation):
    invocation.return_value(GLib.Variant("(b)", (idle_inhibited and bool(args[0] & 8),)))


def inhibit_idle(on):
    global idle_inhibited, session_manager
    idle_inhibited = on
    if session_manager is None:
        info = Gio.DBusNodeInfo.new_for_xml(SESSION_MANAGER_XML)
        bus.register_object("/org/gnome/SessionManager", info.interfaces[0], on_session_manager_call, None, None)
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", ("org.gnome.SessionManager", 4)), None, Gio.DBusCallFlags.NONE, 5000, None)
        session_manager = True


session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", None,
               GLib.VariantType("(o)"))[0]
call(session, SESSION, "Start")
# The first key after the virtual keyboard appears arrives as already
# pressed: a harmless one goes first.
key("Shift_L", True)
key("Shift_L", False)
time.sleep(0.3)
print("ready", flush=True)


def run(line):
    words = line.split()
    if not words:
        return
    if words[0] == "tap":
        key(words[1], True)
        key(words[1], False)
    elif words[0] == "press":
        key(words[1], True)
    elif words[0] == "release":
        key(words[1], False)
    elif words[0] == "move":
        call(session, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
    elif words[0] == "shot":
        shot(words[1])
    elif words[0] == "overview":
        overview(words[1] == "on")
    elif words[0] == "overview?":
        overview()
    elif words[0] == "grant-shortcuts":
        grant_shortcuts(words[1])
    elif words[0] == "inhibit-idle":
        inhibit_idle(words[1] == "on")
    elif words[0] == "sleep":
        time.sleep(float(words[1]))
    else:
        raise SystemExit(f"gnome_session: unknown command {line.strip()!r}")
    print("done", flush=True)


# Commands come in while the bus is served (the stand-in session manager).
loop = GLib.MainLoop()


def on_input(channel, condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    run(line)
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
