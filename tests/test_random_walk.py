"""A seeded random walk over the Python interface: no sequence of calls may crash.

Each seed drives one walk in a child interpreter. The walk makes objects of every type
(records, operation records, union records through __export__), reads and writes their
attributes with values of the right type taken from other live objects and with wrong ones
(None, huge and negative ints, mixed lists, bytes, texts with NULs and surrogates), sets
counts and switch members to anything, packs in every encoding, unpacks bytes packed from
other objects, mutated or random, prints, copies members between objects and drops objects
in any order with collections at random points. An exception is an answer; a crash, a
sanitizer report, a SystemError or an exception raised while an object is freed is not.

Every step is one line of Python, executed as written and echoed to the child's stdout, so
the echo of a failing walk is a program that replays it:

    PYTHONPATH=build/python /usr/bin/python3 tests/test_random_walk.py SEED STEPS > walk.py
    PYTHONPATH=build/python /usr/bin/python3 walk.py

KELTA_WALK_SEEDS ("1-500" or "3,17,40") and KELTA_WALK_STEPS widen the walk for long runs.
The walks run side by side, as many as this process has CPUs, and each has a time limit that
grows with its steps and with how slow this run is (pace.py), so that only a walk that hangs
meets it.
"""
import gc
import os
import random
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

import pace

MODULES = ["netlogon", "dorvex", "lsa", "samr", "security", "misc", "idmap"]

SEEDS = list(range(1, 21))
STEPS = 1000 if pace.SANITIZED else 3000
# Seconds on an optimised native build: the interpreter's start with every module imported,
# and one step of the slowest seed measured (0.5 ms). A walk may take ten times that.
START, STEP, MARGIN = 0.5, 0.0005, 10

# The program every walk starts with. `ok` swallows what an ordinary call may raise; a
# SystemError means a C function broke the calling convention and ends the walk.
PRELUDE = """\
import faulthandler, gc, sys
faulthandler.enable()
import talloc
from kelta.dcerpc import {imports}
{optional}
gc.disable()
class Ok:
    last = None
    def __enter__(self):
        self.last = None
    def __exit__(self, t, e, tb):
        if t is None:
            return False
        self.last = (t.__name__, str(e)[:300])
        return issubclass(t, Exception) and not issubclass(t, SystemError)
ok = Ok()
def unraisable(u):
    sys.__stderr__.write("unraisable exception while freeing: %r %r\\n" % (u.exc_type, u.exc_value))
    sys.__stderr__.flush()
    import os; os._exit(3)
sys.unraisablehook = unraisable
"""

INTERESTING_INTS = [
    0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 255, 256, 1000, 4096, 65535, 65536, 65537,
    2**31 - 1, 2**31, 2**32 - 1, 2**32, 2**32 + 1, 2**48, 2**63 - 1, 2**63, 2**64 - 1, 2**64,
    10**30, -1, -2, -255, -(2**31), -(2**31) - 1, -(2**63), -(2**64),
]
TEXTS = [
    "", "a", "alice", "DOMAIN\\user", "a\x00b", "\x00", "\ud800", "x\udcffy", "\U0001f600",
    "é" * 3, "x" * 300, "\u20ac\x7f\x01", "S-1-5-21-1-2-3", "%s%n%x", "\n\t\"'",
]
BLOBS = [b"", b"\x00", b"abc", b"\xff" * 17, bytes(range(256)), b"a\x00b"]
LEVELS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 20, 21, 22, 32, 255, 256, 0xFFFF,
          65536, 2**31 - 1, -1, -(2**31), 2**31, 2**32 + 1]
SID_TEXTS = ["S-1-5-21-1-2-3", "S-1-5-32-544", "S-1-0", "S-1-5", "S-1-" + "-".join(["7"] * 15),
             "S-1-5-" + "-".join(["1"] * 20), "not a sid", ""]
GUID_TEXTS = ["01234567-89ab-cdef-0123-456789abcdef", "{01234567-89ab-cdef-0123-456789abcdef}",
              "00000000-0000-0000-0000-000000000000", "nope"]

EXPECTED_RE = re.compile(r"Expected type '([\w.]+)' for '([^']*)'")
FIXED_RE = re.compile(r"Expected list of type list, length (\d+)")


class Walk:
    """One walk: a pool of named live values and the code that drives them."""

    def __init__(self, seed, out):
        self.rng = random.Random(seed)
        self.out = out
        self.ns = {"__name__": "__walk__"}
        self.counter = 0
        self.objects = []  # names of talloc objects in the pool
        self.lists = []  # names of lists read from attributes
        self.blobs = []  # (name, origin) of bytes in the pool
        self.kind_of = {}  # name -> ("obj", cls) / ("union", union cls, level) / ("list", item cls)
        self.observed = {}  # (cls, attr) -> list of value shapes seen or asked for
        self.wanted = {}  # (union cls, level) -> list of value shapes
        self.ints = list(INTERESTING_INTS)
        self.texts = list(TEXTS)
        self.dead_types = []  # classes that refused construction
        self.root = {}  # name -> the name of the object it was read from, at the top
        self.near = None  # root of the object being written: its own members are favoured

    # ---- running one line ----------------------------------------------------------------

    def emit(self, line):
        os.write(self.out, (line + "\n").encode("utf-8", "backslashreplace"))

    def run(self, stmt):
        """Executes one statement through `ok`; returns the (name, message) it raised."""
        line = "with ok: " + stmt
        self.emit(line)
        exec(compile(line, "<walk>", "exec"), self.ns)
        return self.ns["ok"].last

    def fresh(self, prefix="o"):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    # ---- discovering the types -------------------------------------------------------------

    def start(self):
        mods = []
        for name in MODULES:
            try:
                __import__("kelta.dcerpc." + name)
                mods.append(name)
            except ImportError:
                pass
        required = [m for m in mods if m != "dorvex"]
        optional = "from kelta.dcerpc import dorvex" if "dorvex" in mods else ""
        prelude = PRELUDE.format(imports=", ".join(required), optional=optional)
        self.emit(prelude)
        exec(compile(prelude, "<prelude>", "exec"), self.ns)
        self.talloc_base = self.ns["talloc"].BaseObject
        self.records, self.operations, self.unions = [], [], []
        self.class_name = {}
        self.by_base = {}
        seen = []
        for mod in mods:
            module = self.ns[mod]
            for attr in sorted(dir(module)):
                cls = getattr(module, attr)
                if not isinstance(cls, type) or cls in seen or not issubclass(cls, self.talloc_base):
                    continue
                seen.append(cls)
                self.class_name[cls] = "%s.%s" % (mod, attr)
                self.by_base["%s.%s" % (mod, attr)] = cls
                self.by_base.setdefault(attr, cls)
                self.by_base.setdefault("%s_%s" % (mod, attr), cls)
                if "__export__" in dir(cls):
                    self.unions.append(cls)
                elif "__ndr_pack_in__" in dir(cls):
                    self.operations.append(cls)
                else:
                    self.records.append(cls)
        self.attrs = {}
        for cls in self.records + self.operations:
            names = [k for k, v in sorted(vars(cls).items()) if type(v).__name__ == "getset_descriptor"]
            self.attrs[cls] = names
            for k in names:
                doc = getattr(vars(cls)[k], "__doc__", "") or ""
                base = doc.rsplit(" ", 1)[-1]
                if base in self.by_base:
                    self.observe(cls, k, ("obj", self.by_base[base]))
        # A few subclasses: their instances have a __dict__, so they can form cycles.
        subs = []
        for i, cls in enumerate(self.rng.sample(self.records + self.unions, 6)):
            sub = "Sub%d" % i
            line = "class %s(%s): pass" % (sub, self.class_name[cls])
            self.emit(line)
            exec(line, self.ns)
            self.class_name[self.ns[sub]] = sub
            subs.append((self.ns[sub], cls))
        for new, cls in subs:
            if cls in self.unions:
                self.unions.append(new)
            else:
                self.records.append(new)
                self.attrs[new] = self.attrs[cls]

    # ---- the pool --------------------------------------------------------------------------

    def observe(self, cls, attr, shape):
        shapes = self.observed.setdefault((cls, attr), [])
        if shape not in shapes:
            shapes.append(shape)

    def register(self, name, via=None, source=None):
        """Files what a statement bound to `name` (if it did) into the pool; `source` is
        the pooled name it was read from."""
        if name not in self.ns:
            return None
        self.root[name] = self.root.get(source, source) if source else name
        v = self.ns[name]
        if isinstance(v, self.talloc_base):
            self.objects.append(name)
            if via and via[0] == "union":
                self.kind_of[name] = via
            else:
                self.kind_of[name] = ("obj", type(v))
            shape = ("obj", type(v))
        elif type(v) is list:
            item = type(v[0]) if v else None
            if v and all(isinstance(x, self.talloc_base) for x in v):
                self.lists.append(name)
                self.kind_of[name] = ("list", item)
            else:
                for x in v[:4]:
                    self.literal(x)
                self.forget(name)
            shape = ("list", item if item is not None and issubclass(item, self.talloc_base) else
                     (int if v else None))
        elif type(v) is bytes:
            self.blobs.append((name, None))
            shape = ("bytes",)
        else:
            self.literal(v)
            self.forget(name)
            if v is None:
                shape = ("none",)
            elif type(v) is tuple:
                shape = ("status",)
            else:
                shape = (type(v).__name__,)
        return shape

    def literal(self, v):
        """Keeps a plain value read back (as its literal) for later writes."""
        if type(v) is int and v not in self.ints and len(self.ints) < 200:
            self.ints.append(v)
        elif type(v) is str and v not in self.texts and len(self.texts) < 100:
            self.texts.append(v[:500])

    def forget(self, name):
        self.emit("with ok: del " + name)
        del self.ns[name]

    def drop(self, name):
        self.emit("with ok: del " + name)
        del self.ns[name]
        for pool in (self.objects, self.lists):
            if name in pool:
                pool.remove(name)
        self.kind_of.pop(name, None)

    def of_class(self, cls):
        return [n for n in self.objects if self.kind_of[n][0] == "obj" and self.kind_of[n][1] is cls]

    def any_object(self):
        return self.rng.choice(self.objects) if self.objects else None

    # ---- values ----------------------------------------------------------------------------

    def int_expr(self):
        r = self.rng.random()
        if r < 0.5:
            return repr(self.rng.randrange(0, 10))
        if r < 0.8:
            return repr(self.rng.choice(INTERESTING_INTS))
        return repr(self.rng.choice(self.ints))

    def text_expr(self):
        r = self.rng.random()
        if r < 0.1:
            return "None"
        if r < 0.2:
            return repr(self.rng.choice(BLOBS))
        return repr(self.rng.choice(self.texts))

    def blob_expr(self):
        if self.blobs and self.rng.random() < 0.5:
            return self.rng.choice(self.blobs)[0]
        return repr(self.rng.choice(BLOBS))

    def object_expr(self, cls):
        have = self.of_class(cls)
        near = [n for n in have if self.near and self.root.get(n) == self.near]
        if near and self.rng.random() < 0.4:
            return self.rng.choice(near)
        if have and self.rng.random() < 0.8:
            return self.rng.choice(have)
        if cls in self.unions:
            return self.any_object() or "None"
        return self.new_expr(cls)

    def new_expr(self, cls):
        name = self.class_name[cls]
        if "dom_sid" in name and self.rng.random() < 0.7:
            return "%s(%r)" % (name, self.rng.choice(SID_TEXTS))
        if "GUID" in name and self.rng.random() < 0.7:
            return "%s(%r)" % (name, self.rng.choice(GUID_TEXTS))
        return name + "()"

    def list_expr(self, item):
        n = self.rng.choice([0, 0, 1, 1, 2, 3, 4, 6])
        items = []
        for _ in range(n):
            if self.rng.random() < 0.1:
                items.append(self.wrong_expr())
            elif item is int or item is None:
                items.append(self.int_expr())
            else:
                items.append(self.object_expr(item))
        if item not in (int, None) and self.lists and self.rng.random() < 0.2:
            # the items of a list read elsewhere, maybe with the list itself
            return self.rng.choice(self.lists) + self.rng.choice(["", "[::-1]", "[1:]", " * 2", " * 150"])
        many = " * %d" % self.rng.choice([40, 300]) if items and self.rng.random() < 0.03 else ""
        return "[" + ", ".join(items) + "]" + many

    def wrong_expr(self):
        r = self.rng.randrange(12)
        if r == 0:
            return "None"
        if r == 1:
            return repr(self.rng.choice(INTERESTING_INTS[-12:]))
        if r == 2:
            return self.text_expr()
        if r == 3:
            return repr(self.rng.choice(BLOBS))
        if r == 4:
            return "[%s, %s, None]" % (self.int_expr(), self.any_object() or "1")
        if r == 5:
            return self.rng.choice(["1.5", "True", "object()", "{}", "()", "b'x' * 3", "int"])
        if r == 6 and self.lists:
            return self.rng.choice(self.lists)
        if r == 7:
            return self.new_expr(self.rng.choice(self.records))
        return self.any_object() or "None"

    def shape_expr(self, shape):
        k = shape[0]
        if k == "obj":
            return self.object_expr(shape[1])
        if k == "list":
            return self.list_expr(shape[1])
        if k in ("int", "status"):
            return self.int_expr()
        if k == "str":
            return self.text_expr()
        if k == "bytes":
            return self.blob_expr()
        if k == "fixed":
            n = shape[1] + (self.rng.choice([-1, 1]) if self.rng.random() < 0.1 else 0)
            return "[" + ", ".join(self.int_expr() for _ in range(max(n, 0))) + "]"
        return self.wrong_expr()  # none: not known yet

    def value_for(self, cls, attr):
        shapes = self.observed.get((cls, attr))
        if shapes and self.rng.random() < 0.8:
            return self.shape_expr(self.rng.choice(shapes))
        return self.wrong_expr()

    def learn(self, raised, key, table):
        """A type error names the type it wanted: ask for it next time."""
        if not raised or raised[0] != "TypeError":
            return
        text = raised[1]
        m = EXPECTED_RE.search(text)
        fixed = FIXED_RE.search(text)
        if m:
            cls = self.by_base.get(m.group(1))
            if m.group(1) == "list":
                shape = ("list", None)
            elif cls is None:
                return
            elif m.group(2).startswith("PyList_GET_ITEM"):
                shape = ("list", cls)
            else:
                shape = ("obj", cls)
        elif fixed:
            shape = ("fixed", int(fixed.group(1)))
        elif "Expected type int" in text or "cannot be interpreted as an integer" in text:
            shape = ("int",)
        elif "Expected string" in text:
            shape = ("str",)
        elif "Expected bytes" in text:
            shape = ("bytes",)
        else:
            return
        shapes = table.setdefault(key, [])
        if shape not in shapes:
            shapes.append(shape)

    # ---- the steps ---------------------------------------------------------------------------

    def step_new(self):
        pool = self.records + self.operations
        cls = self.rng.choice(pool)
        if cls in self.dead_types and self.rng.random() < 0.9:
            return
        name = self.fresh()
        raised = self.run("%s = %s" % (name, self.new_expr(cls)))
        if raised and raised[0] == "TypeError" and cls not in self.dead_types:
            self.dead_types.append(cls)
        self.register(name)

    def step_export(self):
        u = self.rng.choice(self.unions)
        level = self.rng.choice(LEVELS if self.rng.random() < 0.3 else LEVELS[:14])
        ctx = self.any_object() if self.rng.random() < 0.9 else self.wrong_expr()
        self.near = self.root.get(ctx)
        shapes = self.wanted.get((u, level))
        if shapes and self.rng.random() < 0.8:
            value = self.shape_expr(self.rng.choice(shapes))
        elif self.rng.random() < 0.5:
            value = self.object_expr(self.rng.choice(self.records))
        else:
            value = self.wrong_expr()
        self.near = None
        name = self.fresh()
        raised = self.run("%s = %s.__export__(%s, %d, %s)" % (name, self.class_name[u], ctx or "None", level,
                                                            value))
        self.learn(raised, (u, level), self.wanted)
        self.register(name, ("union", u, level), source=ctx if ctx in self.ns else None)

    def step_import(self):
        recs = [n for n in self.objects if self.kind_of[n][0] == "union"]
        if not recs:
            return
        rec = self.rng.choice(recs)
        _, u, level = self.kind_of[rec]
        if self.rng.random() < 0.2:
            u = self.rng.choice(self.unions)
        if self.rng.random() < 0.3:
            level = self.rng.choice(LEVELS)
        ctx = self.any_object() if self.rng.random() < 0.95 else self.wrong_expr()
        name = self.fresh()
        self.run("%s = %s.__import__(%s, %d, %s)" % (name, self.class_name[u], ctx, level, rec))
        shape = self.register(name, source=rec)
        if shape:
            shapes = self.wanted.setdefault((u, level), [])
            if shape not in shapes and shape[0] != "none":
                shapes.append(shape)

    def pick_attr(self):
        objs = [n for n in self.objects if self.kind_of[n][0] == "obj" and self.kind_of[n][1] in self.attrs]
        if not objs:
            return None, None, None
        obj = self.rng.choice(objs)
        cls = self.kind_of[obj][1]
        if not self.attrs[cls]:
            return None, None, None
        return obj, cls, self.rng.choice(self.attrs[cls])

    def step_get(self):
        obj, cls, attr = self.pick_attr()
        if not obj:
            return
        name = self.fresh()
        self.run("%s = %s.%s" % (name, obj, attr))
        shape = self.register(name, source=obj)
        if shape and shape != ("none",) and shape != ("list", None):
            self.observe(cls, attr, shape)

    def step_set(self, wrong=False):
        obj, cls, attr = self.pick_attr()
        if not obj:
            return
        self.near = self.root.get(obj)
        value = self.wrong_expr() if wrong else self.value_for(cls, attr)
        self.near = None
        raised = self.run("%s.%s = %s" % (obj, attr, value))
        self.learn(raised, (cls, attr), self.observed)

    def step_count(self):
        """Counts, lengths and switch members: any integer member, set to anything."""
        obj, cls, attr = self.pick_attr()
        if not obj:
            return
        shapes = self.observed.get((cls, attr), [])
        if ("int",) not in shapes and self.rng.random() < 0.8:
            return
        self.run("%s.%s = %s" % (obj, attr, self.int_expr()))

    def step_copy(self):
        obj, cls, attr = self.pick_attr()
        if not obj:
            return
        same = self.of_class(cls)
        other = self.rng.choice(same) if same and self.rng.random() < 0.8 else obj
        if self.rng.random() < 0.3:
            # a member of a member: views into the other object
            self.run("%s.%s = %s.%s" % (obj, attr, other, attr))
        else:
            oattr = self.rng.choice(self.attrs.get(self.kind_of[other][1]) or [attr])
            self.run("%s.%s = %s.%s" % (obj, attr, other, oattr))

    def step_item(self):
        if not self.lists:
            return
        lst = self.rng.choice(self.lists)
        n = len(self.ns[lst])
        name = self.fresh()
        self.run("%s = %s[%d]" % (name, lst, self.rng.randrange(n)))
        self.register(name, source=lst)

    def with_method(self, method):
        """A pooled object whose type has `method` (now and then any object)."""
        if self.rng.random() < 0.05:
            return self.any_object()
        have = [n for n in self.objects if hasattr(type(self.ns[n]), method)]
        return self.rng.choice(have) if have else None

    def step_pack(self):
        obj = self.with_method(self.rng.choice(["__ndr_pack__", "__ndr_pack_in__"]))
        if not obj:
            return
        kind = self.kind_of[obj]
        cls = type(self.ns[obj])
        name = self.fresh("b")
        if kind[0] == "obj" and cls in self.operations:
            direction = self.rng.choice(["in", "out"])
            flags = self.flags()
            self.run("%s = %s.__ndr_pack_%s__(%s)" % (name, obj, direction, flags))
            origin = (cls, direction, flags)
        else:
            self.run("%s = %s.__ndr_pack__()" % (name, obj))
            origin = (cls, None, "")
        if name in self.ns:
            self.blobs.append((name, origin))
            if len(self.blobs) > 60:
                old = self.blobs.pop(self.rng.randrange(len(self.blobs)))
                self.emit("with ok: del " + old[0])
                del self.ns[old[0]]

    def flags(self):
        given = []
        for key in ("bigendian", "ndr64"):
            r = self.rng.random()
            if r < 0.35:
                given.append("%s=True" % key)
            elif r < 0.5:
                given.append("%s=%s" % (key, self.rng.choice(["False", "0", "1", "[]", "'x'", "None"])))
        return ", ".join(given)

    def mutated(self, blob):
        """An expression for a variant of the bytes named `blob`."""
        data = self.ns[blob]
        n = len(data)
        r = self.rng.randrange(12)
        if r >= 7 or n == 0:
            return blob
        i = self.rng.randrange(n)
        if r == 1:
            return "%s[:%d]" % (blob, i)
        if r == 2:
            return "%s[:%d] + bytes([%d]) + %s[%d:]" % (blob, i, self.rng.randrange(256), blob, i + 1)
        if r == 3:
            word = self.rng.choice([b"\xff\xff\xff\xff", b"\x00\x00\x01\x00", b"\x00\x00\x00\x80",
                                    b"\x10\x00\x00\x00", b"\x00\x00\x02\x00", b"\xff\xff\xff\x7f"])
            j = i - i % 4
            return "%s[:%d] + %r + %s[%d:]" % (blob, j, word, blob, j + 4)
        if r == 4:
            return "%s + %r" % (blob, bytes(self.rng.randrange(256) for _ in range(self.rng.randrange(1, 9))))
        if r == 5:
            return "%s[%d:]" % (blob, i)
        return "%s[:%d] + b'\\x00' * %d + %s[%d:]" % (blob, i, self.rng.randrange(1, 9), blob, i)

    def blob_for(self, cls, direction):
        r = self.rng.random()
        same = [b for b, o in self.blobs if o and o[0] is cls and o[1] == direction]
        if same and r < 0.6:
            return self.mutated(self.rng.choice(same))
        if self.blobs and r < 0.8:
            return self.mutated(self.rng.choice(self.blobs)[0])
        if self.blobs and r < 0.85:
            return "%s(%s)" % (self.rng.choice(["bytearray", "memoryview"]), self.rng.choice(self.blobs)[0])
        n = self.rng.choice([0, 1, 3, 4, 8, 16, 40, 120])
        return repr(bytes(self.rng.choice([0, 0, 0, 1, 2, 0xFF, self.rng.randrange(256)]) for _ in range(n)))

    def step_unpack(self):
        obj = self.with_method(self.rng.choice(["__ndr_unpack__", "__ndr_unpack_in__"]))
        if not obj:
            return
        cls = type(self.ns[obj])
        extra = []
        if self.rng.random() < 0.3:
            extra.append("allow_remaining=%s" % self.rng.choice(["True", "False", "1"]))
        if cls in self.operations:
            direction = self.rng.choice(["in", "out"])
            flags = self.flags()
            args = ", ".join([self.blob_for(cls, direction)] + ([flags] if flags else []) + extra)
            self.run("%s.__ndr_unpack_%s__(%s)" % (obj, direction, args))
        else:
            args = ", ".join([self.blob_for(cls, None)] + extra)
            self.run("%s.__ndr_unpack__(%s)" % (obj, args))

    def step_print(self):
        obj = self.with_method(self.rng.choice(["__ndr_print__", "__ndr_print_in__"]))
        if not obj:
            return
        cls = type(self.ns[obj])
        r = self.rng.random()
        if cls in self.operations:
            call = self.rng.choice(["__ndr_print_in__()", "__ndr_print_out__()"])
        else:
            call = "__ndr_print__()"
        if r < 0.75:
            self.run("%s.%s" % (obj, call))
        elif r < 0.9:
            self.run("str(%s), repr(%s)" % (obj, obj))
        else:
            other = self.any_object()
            self.run("%s == %s, %s < %s, hash(%s)" % (obj, other, obj, other, obj))

    def step_drop(self):
        pool = self.objects + self.lists
        if not pool:
            return
        self.drop(self.rng.choice(pool))
        if self.rng.random() < 0.2:
            self.run("gc.collect()")

    def step_misc(self):
        r = self.rng.randrange(6)
        obj, cls, attr = self.pick_attr()
        if not obj:
            return
        if r == 0:
            self.run("del %s.%s" % (obj, attr))
        elif r == 1 and issubclass(cls, self.talloc_base) and cls.__module__ == "__walk__":
            # a cycle through the instance dictionary
            self.run("%s.keep = [%s, %s]" % (obj, obj, self.any_object()))
        elif r == 2:
            self.run("setattr(%s, %r, %s)" % (obj, attr, self.value_for(cls, attr)))
        elif r == 3 and self.lists:
            # a list read from one object, written back into another while it is still alive
            self.run("%s.%s = %s" % (obj, attr, self.rng.choice(self.lists)))
        elif r == 4:
            self.run("import copy; copy.copy(%s)" % obj)
        else:
            self.run("gc.collect()")

    STEPS = [
        ("new", 8), ("export", 5), ("import", 4), ("get", 22), ("set", 22), ("wrong", 7),
        ("count", 9), ("copy", 7), ("item", 5), ("pack", 7), ("unpack", 9), ("print", 5),
        ("drop", 7), ("misc", 2),
    ]

    def walk(self, steps):
        self.start()
        names = [n for n, _ in self.STEPS]
        weights = [w for _, w in self.STEPS]
        for i in range(steps):
            self.emit("# step %d" % i)
            what = self.rng.choices(names, weights)[0]
            if what == "wrong":
                self.step_set(wrong=True)
            else:
                getattr(self, "step_" + what)()
            if len(self.objects) + len(self.lists) > 150:
                self.drop(self.rng.choice(self.objects + self.lists))
        # Everything goes, in an order of the seed's choosing.
        rest = self.objects + self.lists
        self.rng.shuffle(rest)
        for name in rest:
            self.drop(name)
        self.emit("gc.collect()")
        gc.collect()
        self.ns.clear()
        gc.collect()


def parse_seeds(text):
    seeds = []
    for item in text.split(","):
        if "-" in item:
            lo, hi = item.split("-")
            seeds.extend(range(int(lo), int(hi) + 1))
        elif item.strip():
            seeds.append(int(item))
    return seeds


def time_limit(steps):
    return pace.seconds(MARGIN * (START + steps * STEP))


def run_seed(seed, steps):
    """Runs one walk in a child; returns None or a report of how it failed."""
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ, PYTHONHASHSEED="0", PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
    cmd = [sys.executable, os.path.abspath(__file__), str(seed), str(steps)]
    limit = time_limit(steps)
    try:
        proc = subprocess.run(cmd, env=env, capture_output=True, timeout=limit)
        rc, out, err = proc.returncode, proc.stdout, proc.stderr
    except subprocess.TimeoutExpired as e:
        rc, out, err = "timeout after %.0f s" % limit, e.stdout or b"", e.stderr or b""
    out = out.decode("utf-8", "replace")
    err = err.decode("utf-8", "replace")
    if rc == 0 and out.endswith("# walk done\n") and "Sanitizer" not in err and "runtime error" not in err:
        return None
    lines = out.splitlines()
    marks = [line for line in lines if line.startswith("# step ")]
    last = marks[-1] if marks else "# before the first step"
    return ("seed %d failed (exit %s) at %s of %d\n--- last statements ---\n%s\n--- stderr ---\n%s\n"
            "replay: %s %s %d %d > walk.py && %s walk.py" %
            (seed, rc, last[2:], steps, "\n".join(lines[-12:]), err[-4000:], sys.executable, __file__, seed, steps,
             sys.executable))


def walk_all(seeds, steps):
    workers = max(1, min(len(seeds), pace.CPUS))
    with ThreadPoolExecutor(workers) as pool:
        return dict(zip(seeds, pool.map(lambda s: run_seed(s, steps), seeds)))


@pytest.fixture(scope="module")
def outcomes(request):
    """Runs the walks of every selected seed at once, each in a child of its own."""
    seeds = [item.callspec.params["seed"] for item in request.session.items
             if getattr(item, "originalname", None) == "test_walk"]
    steps = int(os.environ.get("KELTA_WALK_STEPS", STEPS))
    return walk_all(seeds, steps)


@pytest.mark.parametrize("seed", parse_seeds(os.environ.get("KELTA_WALK_SEEDS", "")) or SEEDS)
def test_walk(seed, outcomes):
    failure = outcomes[seed]
    assert failure is None, failure


def main(argv):
    seed, steps = int(argv[1]), int(argv[2])
    Walk(seed, sys.stdout.fileno()).walk(steps)
    os.write(sys.stdout.fileno(), b"# walk done\n")


if __name__ == "__main__":
    main(sys.argv)
