"""The kinds of controllers and pages, one module of this folder each: how the builder lays a
kind out (`controller` for a controller on a lesson page, `page` for a whole page of a content
kind) and what the checker requires of it in the pack (`check`). A module registers its kinds
with `@kind(NAME)` on a class; every module here is found by itself, so a new kind is one new
module (with its rows in tools/contract.py and its class in the app).
"""
import importlib
import pkgutil

REGISTRY = {}


class Kind:
    """A kind's code. `controller(b, pg, n, name, ctl, y, where)` lays out the controller `name`
    (its content `ctl`) at height y on page n and returns the height below it; `page(b, pg, n,
    y)` lays out a whole page; `check(ctx)` adds the pack's faults of one placed controller or
    page (`ctx`: pack, n, where, name, kids of the controller, page_kids, tracks, ck: the
    checker's helpers)."""

    def controller(self, b, pg, n, name, ctl, y, where):
        raise NotImplementedError

    def page(self, b, pg, n, y):
        raise NotImplementedError

    def check(self, ctx):
        pass


def kind(name):
    def register(cls):
        REGISTRY[name] = cls()
        return cls
    return register


def get(name, where):
    from content_model import ContentError
    if name not in REGISTRY:
        raise ContentError(f"{where}: unknown kind {name!r} (known: {', '.join(sorted(REGISTRY))})")
    return REGISTRY[name]


class Check:
    """What a kind's check sees of one controller placed on a page, or of one page."""

    def __init__(self, pack, ck, n, where, name=None, kids=None, page_kids=None, tracks=None):
        self.pack, self.ck, self.n, self.where, self.name = pack, ck, n, where, name
        self.kids, self.page_kids, self.tracks = kids or {}, page_kids or {}, tracks or {}

    def err(self, what):
        self.pack.err(self.where, what)

    def path(self):
        import contract as C
        return "clip/" if C.scrolls(self.name) else f"{self.name}/"


for _m in pkgutil.iter_modules(__path__):
    importlib.import_module(f"{__name__}.{_m.name}")
