"""A static server for the page's files on the loopback address."""
import functools
import http.server
import threading


def serve(directory, missing=None):
    """Serves `directory` on a free port of 127.0.0.1 from a thread of its
    own; each request it cannot answer (4xx, 5xx) is appended to `missing`."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def log_request(self, code="-", size="-"):
            if missing is not None and str(code)[:1] in ("4", "5"):
                missing.append(f"{self.path} {code}")

    handler = functools.partial(Quiet, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
