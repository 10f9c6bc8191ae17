#!/usr/bin/env python3
"""Serves the web edition's static site on one address (127.0.0.1 unless told otherwise).

  serve_site.py [--host H] [--port P] SITE_DIR
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".json": "application/json", ".ogg": "audio/ogg",
                      ".ttf": "font/ttf"}

    def end_headers(self):
        # The service worker is looked for afresh on every visit.
        if self.path.split("?")[0].endswith("sw.js"):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "-q" not in sys.argv:
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8614)
    ap.add_argument("-q", action="store_true", help="no request log")
    ap.add_argument("site")
    a = ap.parse_args()
    server = http.server.ThreadingHTTPServer((a.host, a.port), functools.partial(Handler, directory=a.site))
    host, port = server.server_address[:2]
    print(f"serving {a.site} on http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
