#!/usr/bin/python3
"""Small X11 helpers for the end-to-end tests, on python3-xlib.

  xwin.py close WINDOW          asks the window to close (WM_DELETE_WINDOW), as a
                                window manager's close button does
  xwin.py rowof WINDOW X RGB    the first y at column X whose pixel is RGB (hex, e.g.
                                c0c0c0), or -1
  xwin.py digest WINDOW X Y W H a digest of the pixels of the rectangle
  xwin.py wm                    exits 0 once a window manager runs (it names itself on
                                the root window)
"""
import hashlib
import sys

from Xlib import X, display, protocol


def window(d, text):
    return d.create_resource_object("window", int(text, 0))


def pixels(win, x, y, w, h):
    image = win.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    return image.data  # 4 bytes a pixel: blue, green, red, pad


def main(argv):
    d = display.Display()
    command = argv[1]
    if command == "wm":
        check = d.screen().root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
        return 0 if check is not None else 1
    win = window(d, argv[2])
    if command == "close":
        wm_protocols = d.intern_atom("WM_PROTOCOLS")
        wm_delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=win, client_type=wm_protocols, data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(event, event_mask=X.NoEventMask)
        d.flush()
        return 0
    if command == "rowof":
        x = int(argv[3])
        want = bytes.fromhex(argv[4])
        height = win.get_geometry().height
        data = pixels(win, x, 0, 1, height)
        for y in range(height):
            b, g, r = data[4 * y], data[4 * y + 1], data[4 * y + 2]
            if bytes([r, g, b]) == want:
                print(y)
                return 0
        print(-1)
        return 0
    if command == "digest":
        x, y, w, h = (int(v) for v in argv[3:7])
        print(hashlib.sha1(pixels(win, x, y, w, h)).hexdigest())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
